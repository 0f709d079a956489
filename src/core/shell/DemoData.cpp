/*
 * Fills a new database with a fixed demo stock: code tables, an equipment catalogue, forty
 * vehicles with their purchases, costs and fitted equipment, clients, appointments and, when its
 * table is empty, the company header. Every row goes in through a TableWriter, whose add returns
 * the key the server gave the row, so later rows can refer to it. The code tables are written
 * first, and their keys are kept in hashes that addVehicles looks up by text. All randomness comes
 * from Dice objects seeded alike, so the same calls in the same order always give the same data.
 */
#include "core/shell/DemoData.h"

#include "core/clients/TaxNumber.h"
#include "storage/Amount.h"
#include "storage/OpenTable.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <random>
#include <utility>

namespace {

// Several literals below carry accented letters, so they are decoded as UTF-8; Latin-1 would turn
// each such letter into two wrong characters.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A whole number as an amount (prices, mileage, ratings, postal codes).
QVariant amount(qint64 value)
{
    // The value is multiplied by Amount::Scale, so amount(16900) is the Amount that reads as
    // 16900, not 16900 raw units.
    return QVariant::fromValue(Amount{value * Amount::Scale});
}

// Adds rows to one table through a recordset opened only for appending.
class TableWriter final {
public:
    // The key column is looked up in the schema by table name and dereferenced at once, so every
    // table passed here has to be one Schema::findTable knows.
    TableWriter(const DbConnection& connection, const char* table)
        : m_key(QLatin1String(Schema::findTable(QString::fromLatin1(table))->key))
    {
        OpenTable(m_rs, connection, QLatin1String(table));
    }

    // Returns the key the server gave the new row.
    int add(std::initializer_list<std::pair<QStringView, QVariant>> values)
    {
        m_rs.AddNew();
        // The key is read after AddNew and before any column is set or Update runs. That value is
        // what add returns, and later rows store it to point at this one.
        const int key = m_rs.Fields(m_key).Value().toInt();
        for (const auto& [column, value] : values)
            m_rs.Fields(column).setValue(value);
        m_rs.Update();
        return key;
    }

private:
    DbRecordset m_rs;
    QString m_key;
};

// Adds a code row for a text not seen yet; ids maps each text to its row's ID_CNT.
void addCode(QHash<QString, int>& ids, TableWriter& writer, QStringView column, const char* value)
{
    // The text is the hash key, so a brand shared by several models adds one row only and keeps
    // the key of its first row.
    if (!ids.contains(text(value)))
        ids.insert(text(value), writer.add({{column, text(value)}}));
}

// One demo model. Engine size and power stay strings because they are written to their columns as
// text; newPrice is the base from which addVehicles derives the asking price.
struct ModelSpec {
    const char* brand;
    const char* model;
    const char* version;
    const char* type;
    const char* category;
    const char* fuel;
    const char* engine;
    const char* cc;
    const char* hp;
    const char* kw;
    int newPrice;    // euros
    const char* wmi; // first three characters of the chassis number
};

// Vehicle i takes models[i % 30], so with the forty vehicles seeded the first ten models appear
// twice and the rest once. Every brand, model, type, category and fuel named here also becomes a
// code row.
constexpr ModelSpec models[] = {
    {"FIAT", "PANDA", "0.9 TWINAIR NATURAL POWER", "BERLINA", "UTILITARIA", "METANO", "0.9 TWINAIR TURBO", "875", "80",
     "59", 16900, "ZFA"},
    {"FIAT", "500", "1.0 HYBRID DOLCEVITA", "BERLINA", "UTILITARIA", "IBRIDA BENZINA", "1.0 FIREFLY HYBRID", "999",
     "70", "51", 17900, "ZFA"},
    {"FIAT", "TIPO", "1.6 MULTIJET STATION WAGON", "STATION WAGON", "MEDIA", "GASOLIO", "1.6 MULTIJET II 16V", "1598",
     "130", "96", 24500, "ZFA"},
    {"FIAT", "DOBLÒ", "1.6 MULTIJET CARGO", "FURGONE", "COMMERCIALE", "GASOLIO", "1.6 MULTIJET 16V", "1598", "105",
     "77", 21000, "ZFA"},
    {"LANCIA", "YPSILON", "1.0 HYBRID GOLD", "BERLINA", "UTILITARIA", "IBRIDA BENZINA", "1.0 FIREFLY HYBRID", "999",
     "70", "51", 17500, "ZLA"},
    {"ALFA ROMEO", "GIULIETTA", "1.6 JTDM SUPER", "BERLINA", "COMPATTA", "GASOLIO", "1.6 JTDM 16V", "1598", "120", "88",
     27900, "ZAR"},
    {"ALFA ROMEO", "STELVIO", "2.2 TURBO DIESEL Q4 EXECUTIVE", "SUV", "SUPERIORE", "GASOLIO", "2.2 JTD 16V Q4", "2143",
     "190", "140", 56000, "ZAR"},
    {"VOLKSWAGEN", "GOLF", "2.0 TDI LIFE", "BERLINA", "COMPATTA", "GASOLIO", "2.0 TDI SCR", "1968", "115", "85", 31500,
     "WVW"},
    {"VOLKSWAGEN", "POLO", "1.0 TSI COMFORTLINE", "BERLINA", "UTILITARIA", "BENZINA", "1.0 TSI", "999", "95", "70",
     21000, "WVW"},
    {"VOLKSWAGEN", "T-ROC", "1.5 TSI STYLE", "SUV", "COMPATTA", "BENZINA", "1.5 TSI ACT", "1498", "150", "110", 32000,
     "WVG"},
    {"FORD", "FIESTA", "1.1 TITANIUM", "BERLINA", "UTILITARIA", "BENZINA", "1.1 TI-VCT", "1084", "75", "55", 17500,
     "WF0"},
    {"FORD", "FOCUS", "1.5 ECOBLUE STATION WAGON", "STATION WAGON", "MEDIA", "GASOLIO", "1.5 ECOBLUE", "1499", "120",
     "88", 27000, "WF0"},
    {"FORD", "PUMA", "1.0 ECOBOOST HYBRID ST-LINE", "SUV", "COMPATTA", "IBRIDA BENZINA", "1.0 ECOBOOST MHEV", "999",
     "125", "92", 28500, "WF0"},
    {"RENAULT", "ZOE", "R110 ZEN", "BERLINA", "UTILITARIA", "ELETTRICA", "ELETTRICO SINCRONO 80 KW", "", "108", "80",
     29900, "VF1"},
    {"RENAULT", "CAPTUR", "1.3 TCE INTENS", "SUV", "COMPATTA", "BENZINA", "1.3 TCE", "1333", "140", "103", 26000,
     "VF1"},
    {"PEUGEOT", "208", "1.2 PURETECH ALLURE", "BERLINA", "UTILITARIA", "BENZINA", "1.2 PURETECH", "1199", "100", "74",
     20500, "VF3"},
    {"PEUGEOT", "3008", "1.5 BLUEHDI GT LINE", "SUV", "MEDIA", "GASOLIO", "1.5 BLUEHDI", "1499", "130", "96", 36000,
     "VF3"},
    {"TOYOTA", "YARIS", "1.5 HYBRID TREND", "BERLINA", "UTILITARIA", "IBRIDA BENZINA", "1.5 VVT-I HYBRID", "1490",
     "116", "85", 23500, "VNK"},
    {"TOYOTA", "C-HR", "1.8 HYBRID TREND", "SUV", "COMPATTA", "IBRIDA BENZINA", "1.8 VVT-I HYBRID", "1798", "122", "90",
     31000, "NMT"},
    {"OPEL", "CORSA", "1.2 EDITION", "BERLINA", "UTILITARIA", "GPL", "1.2 BIFUEL GPL", "1199", "75", "55", 17500,
     "W0L"},
    {"OPEL", "ASTRA", "1.6 CDTI SPORTS TOURER", "STATION WAGON", "MEDIA", "GASOLIO", "1.6 CDTI", "1598", "110", "81",
     25000, "W0L"},
    {"BMW", "SERIE 1", "118D SPORT", "BERLINA", "COMPATTA", "GASOLIO", "2.0 DIESEL 4 CILINDRI", "1995", "150", "110",
     35500, "WBA"},
    {"BMW", "X1", "SDRIVE18D XLINE", "SUV", "MEDIA", "GASOLIO", "2.0 DIESEL 4 CILINDRI", "1995", "150", "110", 41000,
     "WBA"},
    {"AUDI", "A3", "SPORTBACK 30 TDI BUSINESS", "BERLINA", "COMPATTA", "GASOLIO", "2.0 TDI", "1968", "116", "85", 33000,
     "WAU"},
    {"AUDI", "Q3", "35 TFSI S TRONIC", "SUV", "MEDIA", "BENZINA", "1.5 TFSI", "1498", "150", "110", 42000, "WAU"},
    {"MERCEDES-BENZ", "CLASSE A", "180 D AUTOMATIC SPORT", "BERLINA", "COMPATTA", "GASOLIO", "1.5 DIESEL", "1461",
     "116", "85", 34000, "WDD"},
    {"CITROEN", "C3", "1.2 PURETECH SHINE", "BERLINA", "UTILITARIA", "BENZINA", "1.2 PURETECH", "1199", "83", "61",
     18000, "VF7"},
    {"DACIA", "SANDERO", "1.0 TCE ECO-G STREETWAY", "BERLINA", "UTILITARIA", "GPL", "1.0 TCE ECO-G", "999", "100", "74",
     14500, "UU1"},
    {"DACIA", "DUSTER", "1.5 BLUE DCI 4X4 PRESTIGE", "SUV", "FUORISTRADA", "GASOLIO", "1.5 BLUE DCI", "1461", "115",
     "85", 23000, "UU1"},
    {"JEEP", "RENEGADE", "1.6 MULTIJET LIMITED", "SUV", "COMPATTA", "GASOLIO", "1.6 MULTIJET II", "1598", "130", "96",
     29000, "1C4"},
};

// Every colour becomes a code row, and each vehicle picks one by a roll over the whole list, so an
// added colour needs no other change.
constexpr const char* colours[] = {
    "BIANCO", "NERO", "GRIGIO METALLIZZATO", "ARGENTO", "BLU NOTTE", "ROSSO PASSIONE", "VERDE", "AZZURRO", "BEIGE"};

// The catalogue; the first five entries are fitted to every car.
constexpr const char* equipment[] = {
    "ABS",
    "AIRBAG FRONTALI",
    "SERVOSTERZO",
    "CHIUSURA CENTRALIZZATA",
    "ALZACRISTALLI ELETTRICI",
    "AIRBAG LATERALI",
    "CLIMATIZZATORE MANUALE",
    "CLIMATIZZATORE AUTOMATICO BIZONA",
    "CERCHI IN LEGA",
    "FENDINEBBIA",
    "NAVIGATORE SATELLITARE",
    "BLUETOOTH VIVAVOCE",
    "CRUISE CONTROL",
    "SENSORI DI PARCHEGGIO POSTERIORI",
    "TELECAMERA POSTERIORE",
    "SEDILI RISCALDATI",
    "INTERNI IN PELLE",
    "TETTO APRIBILE",
    "FARI FULL LED",
    "FARI XENON",
    "VOLANTE MULTIFUNZIONE",
    "CONTROLLO DI STABILITÀ ESP",
    "AVVIAMENTO SENZA CHIAVE",
    "SPECCHIETTI ELETTRICI RIPIEGABILI",
    "RADIO DAB",
    "APPLE CARPLAY / ANDROID AUTO",
    "GANCIO TRAINO",
    "BARRE PORTATUTTO",
    "VETRI POSTERIORI OSCURATI",
    "ATTACCHI ISOFIX",
};
// The first standardEquipment catalogue keys are fitted to every vehicle, and extras are drawn
// only from the entries after them.
constexpr int standardEquipment = 5;

// Picked by dice.roll(0, 7), so the list must keep exactly eight entries for all of them to be
// reachable and none to lie past the end.
constexpr const char* descriptionTails[] = {
    "UNICO PROPRIETARIO", "TAGLIANDI CERTIFICATI", "PARI AL NUOVO",   "OTTIME CONDIZIONI",
    "NON FUMATORE",       "KM CERTIFICATI",        "PRONTA CONSEGNA", "IDEALE NEOPATENTATI",
};
// Also picked by roll(0, 7). The two empty entries leave a vehicle without a note, about a quarter
// of the time.
constexpr const char* vehicleNotes[] = {
    "",
    "GOMME NUOVE",
    "DISTRIBUZIONE ESEGUITA",
    "FINANZIAMENTO POSSIBILE CON ANTICIPO ZERO",
    "PERMUTA VALUTATA",
    "",
    "TAGLIANDO APPENA ESEGUITO PRESSO LA CASA MADRE",
    "DUE CHIAVI, LIBRETTO SERVICE COMPLETO",
};

// The first two letters of the plates issued in a given year, roughly as they ran.
QString platePrefix(int year)
{
    // Sorted by year, which the loop below needs: it keeps the letters of the last entry whose
    // year has been reached.
    static const std::pair<int, const char*> issued[] = {
        {2010, "ED"}, {2011, "EH"}, {2012, "EM"}, {2013, "ES"}, {2014, "EX"}, {2015, "FA"},
        {2016, "FG"}, {2017, "FL"}, {2018, "FS"}, {2019, "FX"}, {2020, "GA"}, {2021, "GG"},
        {2022, "GL"}, {2023, "GR"}, {2024, "GW"}, {2025, "GZ"}, {2026, "HB"},
    };
    // A year before the first entry keeps the first prefix, and a year past the last takes the
    // last; a year between two entries takes the earlier one's letters.
    const char* prefix = issued[0].second;
    for (const auto& [from, letters] : issued)
        if (year >= from)
            prefix = letters;
    return QLatin1String(prefix);
}

// Plates leave out I, O, Q and U; chassis numbers I, O and Q.
constexpr char plateLetters[] = "ABCDEFGHJKLMNPRSTVWXYZ";
// sizeof for each array counts the terminating zero, which the picks in Dice leave out by rolling
// up to sizeof - 2.
constexpr char vinCharacters[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";

// roll returns low + raw % (high - low + 1), so both ends are included: roll(1, 100) gives 1 to
// 100. high must not be below low.
class Dice final {
public:
    // A fixed seed: every demo database gets the same stock. mt19937's output is fixed by the
    // standard, unlike the distributions, so the numbers are taken from it directly.
    int roll(int low, int high) { return low + int(m_engine() % std::uint32_t(high - low + 1)); }
    // chance(15) is true when a roll from 1 to 100 is at most 15, so about 15 times in 100.
    bool chance(int percent) { return roll(1, 100) <= percent; }
    QChar letter() { return QLatin1Char(plateLetters[roll(0, int(sizeof plateLetters) - 2)]); }
    QChar vinCharacter() { return QLatin1Char(vinCharacters[roll(0, int(sizeof vinCharacters) - 2)]); }

private:
    // Every Dice starts from this same seed, so a new instance replays the sequence from its
    // start. This is what lets addVehicles keep a second one for purchases.
    std::mt19937 m_engine{19940101};
};

// The next periodic inspection: four years after registration, then every two.
QDate nextInspection(QDate registered, QDate today)
{
    // The date counts forward from four years after registration, in steps of two, until it is
    // today or later. For example, a car registered seven years ago has passed the 4- and 6-year
    // dates, so it is next due one year from today.
    QDate due = registered.addYears(4);
    while (due < today)
        due = due.addYears(2);
    return due;
}

constexpr const char* privateSellers[] = {"CARUSO GIUSEPPE", "DE SANTIS ANNA", "LOMBARDI FRANCESCO", "GALLO MICHELE",
                                          "FERRARA ROSA"};
constexpr const char* vatSellers[] = {"RENT PUGLIA S.P.A.", "CONCESSIONARIA DAUNIA S.R.L."};
constexpr char marginDealer[] = "AUTO ADRIATICA S.R.L.";
constexpr const char* demoCosts[] = {"TAGLIANDO", "CARROZZERIA",  "PNEUMATICI",
                                     "TRASPORTO", "PREPARAZIONE", "SOSTITUZIONE PARABREZZA"};
constexpr const char* demoSuppliers[] = {"OFFICINA MERCURIO", "CARROZZERIA SAN MICHELE", "GOMME SUD", "TRASPORTI FG"};

// The purchase of a used demo vehicle, at about three quarters of its price, and a few costs.
// Its own dice, so that the vehicles stay what they were before purchases were kept.
void addPurchase(Dice& dice, TableWriter& purchases, TableWriter& costs, int vehicleId, qint64 price, QDate loaded,
                 bool companyCar, QDate today)
{
    // Company cars are always bought with VAT, and the rest are 15 times in 100. Only a purchase
    // without VAT can come from the margin dealer, which gives three kinds.
    const bool withVat = companyCar || dice.chance(15);
    const bool fromDealer = !withVat && dice.chance(15);
    const char* kind = withVat ? "IVA" : fromDealer ? "MARGINE" : "PRIVATO";
    const char* seller = withVat      ? vatSellers[dice.roll(0, 1)]
                         : fromDealer ? marginDealer
                                      : privateSellers[dice.roll(0, int(std::size(privateSellers)) - 1)];
    // Integer division both scales and rounds down. For example, a price of 12300 with a roll of
    // 71 gives 12300 * 71 / 100 = 8733, and / 50 * 50 gives 8700. Only VAT purchases get a
    // document number; the others store Null.
    purchases.add({
        {u"ID_CNT", vehicleId},
        {u"DATA", loaded},
        {u"VENDITORE", text(seller)},
        {u"TIPO", text(kind)},
        {u"PREZZO", amount(price * dice.roll(68, 82) / 100 / 50 * 50)},
        {u"NUMERODOC", withVat ? QStringLiteral("FT %1").arg(dice.roll(100, 999)) : QVariant()},
        {u"DATADOC", loaded},
    });
    // From none to two costs are added, each dated 1 to 20 days after loading but never after
    // today, with an amount from 80 to 900 in steps of ten.
    for (int i = dice.roll(0, 2); i > 0; --i)
        costs.add({
            {u"ID_CNT", vehicleId},
            {u"DATA", std::min(today, loaded.addDays(dice.roll(1, 20)))},
            {u"DESCRIZIONE", text(demoCosts[dice.roll(0, int(std::size(demoCosts)) - 1)])},
            {u"FORNITORE", text(demoSuppliers[dice.roll(0, int(std::size(demoSuppliers)) - 1)])},
            {u"IMPORTO", amount(dice.roll(8, 90) * 10)},
            {u"IVADETRATTA", dice.chance(40) ? 1 : 0},
        });
}

// Writes vehicles one by one, each followed by its purchase and its equipment. The hashes map each
// code text to its row's key; a text missing from a hash gives 0.
void addVehicles(const DbConnection& connection, QDate today, int count, const QList<int>& equipmentIds,
                 const QHash<QString, int>& brands, const QHash<QString, int>& modelIds,
                 const QHash<QString, int>& types, const QHash<QString, int>& categories,
                 const QHash<QString, int>& colourIds, const QHash<QString, int>& fuels)
{
    Dice dice;
    Dice purchaseDice;
    TableWriter vehicles(connection, "VEICOLI");
    TableWriter accessories(connection, "ACCESSORI");
    TableWriter purchases(connection, "ACQUISTI");
    TableWriter costs(connection, "COSTI");
    // Holds the plates rolled so far in this run; a plate already in it is rolled again.
    QSet<QString> plates;
    constexpr int modelCount = int(std::size(models));
    for (int i = 0; i < count; ++i) {
        const ModelSpec& m = models[i % modelCount];
        // About 15 in 100 vehicles are new (age 0) and registered within the last 60 days; the
        // others are 1 to 10 years old, less up to 300 more days.
        const int age = dice.chance(15) ? 0 : dice.roll(1, 10);
        const QDate registered =
            age == 0 ? today.addDays(-dice.roll(0, 60)) : today.addYears(-age).addDays(-dice.roll(0, 300));
        QString plate;
        // The same prefix, three digits and two letters can come up twice, so the plate is rolled
        // until no other demo vehicle has it.
        do {
            plate = platePrefix(registered.year()) + QString::number(dice.roll(0, 999)).rightJustified(3, u'0') +
                    dice.letter() + dice.letter();
        } while (plates.contains(plate));
        plates.insert(plate);

        // The chassis number is the model's three-character prefix, padded with random characters
        // to 11 and ended with six digits, 17 characters in all.
        QString chassis = QLatin1String(m.wmi);
        while (chassis.size() < 11)
            chassis += dice.vinCharacter();
        chassis += QString::number(dice.roll(0, 999999)).rightJustified(6, u'0');

        // New cars get 0 to 50 km, and used ones 8,000 to 20,000 km per year of age; for example,
        // 3 years with a roll of 120 gives 36,000 km.
        const int km = age == 0 ? dice.roll(0, 50) : age * dice.roll(80, 200) * 100;
        double value = m.newPrice;
        // The value loses 14% per year of age.
        for (int year = 0; year < age; ++year)
            value *= 0.86;
        // Two cents come off for each km, the result is truncated to hundreds, and it never goes
        // below 2500. For example, a 20000 model aged 2 is worth 14792, and 20,000 km take off
        // 400, giving 14392 and so 14300.
        const qint64 price = std::max<qint64>(2500, qint64(value - km * 0.02) / 100 * 100);

        const QString description =
            QStringLiteral("%1 %2 %3, %4")
                .arg(text(m.brand), text(m.model), text(m.version),
                     age == 0 ? QStringLiteral("KM ZERO") : text(descriptionTails[dice.roll(0, 7)]));
        // Set inside the list, whose rolls of the dice keep their order.
        QDate loaded;
        bool companyCar = false;
        // The elements of a braced list are evaluated in the order written, which keeps the dice
        // rolls in sequence and sets companyCar and loaded before addPurchase reads them. The key
        // returned is the new vehicle's, and its purchase, costs and accessories refer to it.
        const int vehicleId = vehicles.add({
            {u"TARGA", plate},
            {u"DESCRIZIONE", description},
            {u"KM", amount(km)},
            {u"TELAIO", chassis},
            {u"MOTORE", text(m.engine)},
            {u"CILINDRATA", text(m.cc)},
            {u"POTENZAHP", text(m.hp)},
            {u"POTENZAKW", text(m.kw)},
            {u"PREZZO", amount(price)},
            {u"RAPPORTO", amount(dice.roll(5, 10))},
            {u"VALUTAZIONE", amount(dice.roll(5, 10))},
            {u"NOTEE", text(vehicleNotes[dice.roll(0, 7)])},
            {u"MARCA", brands.value(text(m.brand))},
            {u"MODELLO", modelIds.value(text(m.model))},
            {u"TIPO", types.value(text(m.type))},
            {u"CATEGORIA", categories.value(text(m.category))},
            {u"COLORE", colourIds.value(text(colours[dice.roll(0, int(std::size(colours)) - 1)]))},
            {u"ALIMENTAZIONE", fuels.value(text(m.fuel))},
            {u"NUOVO", age == 0 ? 1 : 0},
            {u"AZIENDALE", (companyCar = age > 0 && age <= 2 && dice.chance(35)) ? 1 : 0},
            {u"INVETRINA", dice.chance(75) ? 1 : 0},
            {u"NOLEGGIO", dice.chance(10) ? 1 : 0},
            {u"GARANZIA", age <= 4 || dice.chance(50) ? 1 : 0},
            {u"IMMATRICOLAZIONE", registered.toString(QStringLiteral("dd/MM/yyyy"))},
            {u"DCARICO", loaded = std::max(registered, today.addDays(-dice.roll(3, 240)))},
            {u"DSCARICO", nextInspection(registered, today)},
        });

        // Most used vehicles have their purchase recorded; some are left for the dealer to fill.
        if (age > 0 && purchaseDice.chance(70))
            addPurchase(purchaseDice, purchases, costs, vehicleId, price, loaded, companyCar, today);

        // The standard keys go first, then 2 to 7 distinct extras drawn from the rest and rerolled
        // when already fitted. The loop needs at least seven entries beyond the standard five, and
        // the catalogue has twenty-five.
        QList<int> fitted = equipmentIds.mid(0, standardEquipment);
        const int extras = dice.roll(2, 7);
        while (fitted.size() < standardEquipment + extras) {
            const int id = equipmentIds[dice.roll(standardEquipment, int(equipmentIds.size()) - 1)];
            if (!fitted.contains(id))
                fitted << id;
        }
        // Each fitted key becomes one ACCESSORI row for the vehicle, so every vehicle has 7 to 12
        // rows.
        for (int id : std::as_const(fitted))
            accessories.add({{u"ID_CNT", vehicleId}, {u"ID_EQUIPAG", double(id)}});
    }
}

// The fields go straight into FiscalCodeOf; birthTown enters the code unchanged.
struct Person {
    const char* surname;
    const char* name;
    bool female;
    int year, month, day;
    const char* birthTown; // code of the town of birth
};

struct Place {
    const char* town;
    int cap;
    const char* province;
    const char* phonePrefix;
};

// Entries are taken by index modulo seven, so people and companies cycle through them.
constexpr Place places[] = {
    {"FOGGIA", 71121, "FG", "0881"},      {"SAN SEVERO", 71016, "FG", "0882"}, {"LUCERA", 71036, "FG", "0881"},
    {"MANFREDONIA", 71043, "FG", "0884"}, {"CERIGNOLA", 71042, "FG", "0885"},  {"BARI", 70121, "BA", "080"},
    {"BARLETTA", 76121, "BT", "0883"},
};

constexpr const char* streets[] = {
    "VIA ROMA",      "CORSO GARIBALDI", "VIA DANTE ALIGHIERI", "VIALE XXIV MAGGIO", "VIA DELLA REPUBBLICA",
    "PIAZZA CAVOUR", "VIA GRAMSCI",     "VIA TRIESTE",         "VIA MAZZINI",       "VIALE MICHELANGELO",
};

// Fifteen people, each written as a private client; companies point into this list by index for
// their named owner.
constexpr Person people[] = {
    {"ROSSI", "MARIO", false, 1968, 3, 14, "D643"},        {"RUSSO", "GIUSEPPE", false, 1975, 11, 2, "A662"},
    {"ESPOSITO", "FRANCESCA", true, 1982, 7, 25, "F839"},  {"BIANCHI", "LUCA", false, 1990, 1, 9, "F205"},
    {"ROMANO", "ANNA", true, 1959, 5, 30, "H501"},         {"COLOMBO", "PAOLO", false, 1971, 9, 18, "L219"},
    {"RICCI", "LAURA", true, 1987, 12, 6, "D643"},         {"MARINO", "ANTONIO", false, 1964, 4, 21, "I158"},
    {"GRECO", "MARIA", true, 1993, 2, 11, "E885"},         {"DE SANTIS", "MICHELE", false, 1979, 8, 3, "E716"},
    {"CONTE", "CHIARA", true, 1998, 10, 27, "C514"},       {"LOMBARDI", "NICOLA", false, 1956, 6, 15, "D643"},
    {"D'AMICO", "GIOVANNI", false, 1984, 5, 8, "A662"},    {"FERRARA", "ELENA", true, 1973, 1, 29, "D643"},
    {"PUGLIESE", "VINCENZO", false, 1966, 12, 24, "D643"},
};

struct Company {
    const char* name;
    const char* vatStart; // first ten digits of the VAT number
    int owner;            // index in people of the person the register names for the company
};

constexpr Company companies[] = {
    {"TRASPORTI DAUNI S.R.L.", "0321456071", 7},      {"EDILIZIA GARGANO S.P.A.", "0287713071", 11},
    {"STUDIO LEGALE RUSSO", "0456123072", 1},         {"AGRITURISMO LE QUERCE", "0398877071", 14},
    {"FARMACIA SAN MICHELE S.N.C.", "0512340071", 9},
};

QString phone(const Place& place, Dice& dice)
{
    // The place's area prefix, a space and a number from 200000 to 799999.
    return QLatin1String(place.phonePrefix) + u' ' + QString::number(dice.roll(200000, 799999));
}

QString mobile(Dice& dice)
{
    static constexpr const char* prefixes[] = {"320", "328", "333", "339", "347", "349", "366", "380"};
    // One of eight prefixes picked by roll(0, 7), then a seven-digit number.
    return QLatin1String(prefixes[dice.roll(0, 7)]) + u' ' + QString::number(dice.roll(1000000, 9999999));
}

QString mailbox(const QString& local)
{
    // The name is lower-cased, apostrophes are dropped and spaces become dots before the fixed
    // domain; for example, "amministrazione 3" gives "amministrazione.3".
    QString name = local.toLower();
    name.remove(u'\'');
    name.replace(u' ', u'.');
    return name + QStringLiteral("@posta.example");
}

int addClients(const DbConnection& connection)
{
    Dice dice;
    TableWriter clients(connection, "CLIENTI");
    int count = 0;
    // Places and streets cycle by index, so client i is in places[i % 7] on streets[i % 10], while
    // each call to address rolls a new house number from 1 to 180.
    auto place = [&](int i) -> const Place& { return places[i % int(std::size(places))]; };
    auto address = [&](int i) {
        return text(streets[i % int(std::size(streets))]) + u' ' + QString::number(dice.roll(1, 180));
    };

    for (int i = 0; i < int(std::size(people)); ++i) {
        const Person& p = people[i];
        const Place& where = place(i);
        // Computed from the row's own surname, name, birth date, sex and town code, check
        // character included, so each demo person has a well-formed code.
        const QString fiscalCode = FiscalCodeOf(text(p.surname), text(p.name), QDate(p.year, p.month, p.day), p.female,
                                                QLatin1String(p.birthTown));
        clients.add({
            {u"Cognome", text(p.surname)},
            {u"Nome", text(p.name)},
            {u"Indirizzo", address(i)},
            {u"Citta", text(where.town)},
            {u"Cap", amount(where.cap)},
            {u"Provincia", text(where.province)},
            {u"CodiceFiscale", fiscalCode},
            {u"Telefono", phone(where, dice)},
            {u"Cellulare", mobile(dice)},
            {u"EMail", mailbox(text(p.name) + u' ' + text(p.surname))},
            {u"Notee", i % 4 == 0 ? QStringLiteral("CLIENTE DAL %1").arg(2005 + i) : QStringLiteral("")},
        });
        ++count;
    }
    for (int i = 0; i < int(std::size(companies)); ++i) {
        const Company& c = companies[i];
        const Person& owner = people[c.owner];
        // Companies start at place 3 and street 5, so the first company does not share the first
        // person's address.
        const Place& where = place(i + 3);
        // The ten given digits plus their computed check digit.
        const QString vat = VatNumberOf(QLatin1String(c.vatStart));
        clients.add({
            {u"RagioneSociale", text(c.name)},
            {u"Cognome", text(owner.surname)},
            {u"Nome", text(owner.name)},
            {u"Indirizzo", address(i + 5)},
            {u"Citta", text(where.town)},
            {u"Cap", amount(where.cap)},
            {u"Provincia", text(where.province)},
            {u"PIVA", vat},
            {u"CodiceFiscale", vat}, // a company's fiscal code is its VAT number
            {u"Telefono", phone(where, dice)},
            {u"Cellulare", mobile(dice)},
            {u"Fax", phone(where, dice)},
            {u"EMail", mailbox(QStringLiteral("amministrazione %1").arg(i + 1))},
            {u"Notee", QStringLiteral("FATTURAZIONE A 30 GIORNI")},
            // A recipient code of the exchange system's form, invented for the demo.
            {u"CodiceDestinatario", QStringLiteral("DEMO%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
        });
        ++count;
    }
    // One row per person plus one per company, 15 + 5 = 20.
    return count;
}

int addAppointments(const DbConnection& connection, QDate today)
{
    struct Appointment {
        int day;
        const char* time;
        const char* name;
        const char* reason;
    };
    // day is an offset from today, from 5 days before to 10 after, so the agenda always surrounds
    // the day it is seeded on.
    static constexpr Appointment appointments[] = {
        {-5, "09:30", "ROSSI MARIO", "CONSEGNA FIAT PANDA, FIRMA CONTRATTO"},
        {-3, "16:00", "GRECO MARIA", "PREVENTIVO PERMUTA"},
        {-1, "11:00", "TRASPORTI DAUNI S.R.L.", "RITIRO DOCUMENTI FURGONE"},
        {0, "10:30", "BIANCHI LUCA", "PROVA SU STRADA VOLKSWAGEN GOLF"},
        {0, "15:30", "CONTE CHIARA", "FINANZIAMENTO: FIRMA PRATICA"},
        {1, "09:00", "ESPOSITO FRANCESCA", "PERIZIA USATO IN PERMUTA"},
        {1, "17:30", "DE SANTIS MICHELE", "PROVA SU STRADA JEEP RENEGADE"},
        {2, "12:00", "RUSSO GIUSEPPE", "PASSAGGIO DI PROPRIETÀ"},
        {4, "10:00", "COLOMBO PAOLO", "CONSEGNA TOYOTA YARIS"},
        {6, "18:00", "LOMBARDI NICOLA", "RINNOVO ASSICURAZIONE"},
        {8, "09:30", "EDILIZIA GARGANO S.P.A.", "OFFERTA FLOTTA AZIENDALE"},
        {10, "11:30", "RICCI LAURA", "TAGLIANDO E REVISIONE"},
    };
    TableWriter agenda(connection, "AGENDA");
    for (const Appointment& a : appointments)
        agenda.add({{u"DATA", today.addDays(a.day)},
                    {u"ORARIO", QLatin1String(a.time)},
                    {u"NOME", text(a.name)},
                    {u"MOTIVO", text(a.reason)}});
    // The size of the table above, since each entry added one AGENDA row.
    return int(std::size(appointments));
}

void addCompanyHeader(const DbConnection& connection)
{
    const QString vat = VatNumberOf(QStringLiteral("0245678071"));
    const QString empty = QStringLiteral(""); // as the header form stores an empty box, not Null
    // A temporary writer is enough here: there is one row, and the key add returns is not needed.
    TableWriter(connection, "intesta")
        .add({
            {u"Intesta", QStringLiteral("AUTOSALONE DAUNIA S.R.L.")},
            {u"Titol", QStringLiteral("LOMBARDI NICOLA")},
            {u"Indiriz", QStringLiteral("VIALE MICHELANGELO 120")},
            {u"Cap", QStringLiteral("71121")},
            {u"Citta", QStringLiteral("FOGGIA")},
            {u"Prov", QStringLiteral("FG")},
            {u"Piva", vat},
            {u"CodFisc", vat},
            {u"Tel", QStringLiteral("0881 712345")},
            {u"Tel2", QStringLiteral("0881 712346")},
            {u"Tel3", empty},
            {u"Cell1", QStringLiteral("333 4455667")},
            {u"Cell2", empty},
            {u"Fax", QStringLiteral("0881 712399")},
            {u"Sito", QStringLiteral("info@autosalonedaunia.example")},
            {u"Mail", QStringLiteral("www.autosalonedaunia.example")},
            {u"NomeMitt", QStringLiteral("AUTOSALONE DAUNIA")},
            {u"MailMitt", QStringLiteral("info@autosalonedaunia.example")},
            {u"SMTP", empty},
            {u"NoteG", empty},
            {u"DocFisc", QStringLiteral("SEDE DI FOGGIA, VIALE MICHELANGELO 120")},
            {u"Privacy", QStringLiteral("LOMBARDI NICOLA")},
            {u"ArcPath", empty}, // the program's own folder until the dealer sets one
            {u"RegimeFiscale", QStringLiteral("RF01")},
            {u"PrivacyGDPR", qint16(1)},
        });
}

} // namespace

// Builds three letters from the surname, three from the name, the last two digits of the year, a
// month letter, the day and the town code; with a four-character town code that makes fifteen
// characters, to which FiscalCodeCheck appends the last one.
QString FiscalCodeOf(const QString& surname, const QString& name, QDate birth, bool female, const QString& townCode)
{
    auto letters = [](const QString& text) {
        QString consonants, vowels;
        // NFD splits an accented letter into its base letter and the accent, so È counts as E, and
        // the range check below drops the accent.
        for (QChar c : text.normalized(QString::NormalizationForm_D).toUpper()) {
            if (c < u'A' || c > u'Z')
                continue; // blanks, apostrophes and the accents split off above
            (QStringView(u"AEIOU").contains(c) ? vowels : consonants) += c;
        }
        return std::pair{consonants, vowels};
    };
    const auto [surnameConsonants, surnameVowels] = letters(surname);
    auto [nameConsonants, nameVowels] = letters(name);
    // For example, name consonants BCDF become BDF, whose first three letters are then used.
    if (nameConsonants.size() >= 4) // a first name with four consonants or more skips the second
        nameConsonants.remove(1, 1);

    const QString code = (surnameConsonants + surnameVowels + QStringLiteral("XXX")).left(3) +
                         (nameConsonants + nameVowels + QStringLiteral("XXX")).left(3) +
                         QString::number(birth.year() % 100).rightJustified(2, u'0') +
                         QLatin1Char("ABCDEHLMPRST"[birth.month() - 1]) +
                         QString::number(birth.day() + (female ? 40 : 0)).rightJustified(2, u'0') + townCode.toUpper();
    return code + FiscalCodeCheck(code);
}

bool TableIsEmpty(const DbConnection& connection, const char* table)
{
    QSqlQuery query = connection.exec(QStringLiteral("SELECT COUNT(*) FROM ") +
                                      Schema::tableReference(connection.backend(), QLatin1String(table)));
    // The result is also false when the query fails or returns no row, so the caller then adds
    // nothing.
    return query.next() && query.value(0).toLongLong() == 0;
}

QString VatNumberOf(const QString& firstTenDigits)
{
    // The ten digits plus VatCheckDigit's digit make eleven, the length the VAT checks require.
    return firstTenDigits + QString::number(VatCheckDigit(firstTenDigits));
}

DemoCounts SeedDemoData(const DbConnection& connection, QDate today)
{
    QHash<QString, int> brands, modelIds, types, categories, colourIds, fuels;
    {
        // Inside a block, so these six writers end before the catalogue and vehicle writers are
        // opened.
        TableWriter brandWriter(connection, "MARCHE"), modelWriter(connection, "MODELLI");
        TableWriter typeWriter(connection, "TIPI"), categoryWriter(connection, "CATEGORIE");
        TableWriter colourWriter(connection, "COLORI"), fuelWriter(connection, "ALIMENTAZIONI");
        for (const ModelSpec& m : models) {
            addCode(brands, brandWriter, u"MARCA", m.brand);
            addCode(modelIds, modelWriter, u"MODELLO", m.model);
            addCode(types, typeWriter, u"TIPO", m.type);
            addCode(categories, categoryWriter, u"CATEGORIA", m.category);
            addCode(fuels, fuelWriter, u"ALIMENTAZIONE", m.fuel);
        }
        // Entries no demo vehicle uses yet, as a real catalogue has them.
        addCode(types, typeWriter, u"TIPO", "MONOVOLUME");
        addCode(types, typeWriter, u"TIPO", "CABRIO");
        addCode(fuels, fuelWriter, u"ALIMENTAZIONE", "IBRIDA PLUG-IN");
        for (const char* colour : colours)
            addCode(colourIds, colourWriter, u"COLORE", colour);
    }

    QList<int> equipmentIds;
    TableWriter catalogue(connection, "EQUIPAG");
    // Catalogue keys are kept in list order, so the first five are those of the standard equipment
    // that addVehicles fits to every car.
    for (const char* item : equipment)
        equipmentIds << catalogue.add({{u"DESCRIZIONE", text(item)}});

    constexpr int vehicleCount = 40;
    addVehicles(connection, today, vehicleCount, equipmentIds, brands, modelIds, types, categories, colourIds, fuels);
    // A braced initialiser runs its elements in order, so clients are written before appointments.
    // The vehicle figure is the constant, not a count read back.
    DemoCounts counts{vehicleCount, addClients(connection), addAppointments(connection, today)};
    // The header is added only when its table has no row, so a header the dealer already saved is
    // kept.
    if (TableIsEmpty(connection, "intesta"))
        addCompanyHeader(connection);
    return counts;
}
