// The vehicle form against bare QSqlQuery on the statements it sends: on SQLite, on PostgreSQL,
// and on PostgreSQL over a slow network (the loopback proxy, 5 ms added each way), at 30,000
// vehicles and, with VELTRIS_BENCH_SCALE set, at 300,000 (3,000,000 equipment rows).
#include "BenchMain.h"
#include "BenchServer.h"
#include "PeakMemory.h"
#include "PgFaultProxy.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/Equipment.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"
#include "storage/Amount.h"
#include "storage/DbAdmin.h"
#include "storage/OpenTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <map>
#include <memory>

namespace {

// Number of equipment catalogue entries inserted into EQUIPAG. The filled fittings only use IDs 1
// to Ticks of them.
constexpr int Catalogue = 30;
// Also drives saveStatementsRaw, which inserts Ticks rows with IDs 2 to Ticks + 1 in place of the
// filled ones.
constexpr int Ticks = 10; // equipment rows of each vehicle
constexpr std::chrono::milliseconds NetworkDelay{5};

// Where the database is: SQLite, a PostgreSQL server on loopback, or the same server over a
// slow network.
enum class Site { Sqlite, Postgres, Network };

// Network maps to the PostgreSQL backend because it reaches the same databases, only through the
// proxy.
DbBackend backendOf(Site site)
{
    return site == Site::Sqlite ? DbBackend::Sqlite : DbBackend::Postgres;
}

// Name suffix for each site. registerAll and pairsOf must produce identical names from it.
std::string suffixOf(Site site)
{
    return site == Site::Sqlite ? "" : site == Site::Postgres ? "/postgres" : "/network";
}

// A filled database of one size.
struct Fixture {
    // Connection to the database filled for one backend and size.
    DbConnection db;
    // Plates in insertion order. plates[k] belongs to the vehicle inserted k-th.
    QStringList plates;
};

// Holds one server per backend in a function-local static. main assigns the entries before
// registration, and lookups of a missing backend insert an empty server.
DbServer& server(DbBackend backend)
{
    static std::map<DbBackend, DbServer> servers;
    return servers[backend];
}

// Same scheme as the storage benchmark. For example, i = 12345 gives "AM345VV", and plates stay
// distinct up to 676,000 vehicles, which covers both sizes.
QString plateOf(int i)
{
    auto letter = [](int n) { return QChar(u'A' + n % 26); };
    return QString(letter(i / 26000)) + letter(i / 1000) + QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0')) +
           letter(i / 7) + letter(i);
}

// Every statement names its table through Schema::tableReference for the connection's backend
// instead of writing the bare name.
QString table(const DbConnection& db, const char* name)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(name));
}

// Fills one database inside a single transaction. It writes 20 rows to each code table, the
// equipment catalogue, the vehicles through one prepared insert, and then Ticks fittings per
// vehicle generated inside the server.
void fill(Fixture& f, int vehicles)
{
    const DbConnection& db = f.db;
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    DbTransaction transaction(db);
    const char* const codeTables[][2] = {{"MARCHE", "MARCA"},  {"MODELLI", "MODELLO"},
                                         {"TIPI", "TIPO"},     {"CATEGORIE", "CATEGORIA"},
                                         {"COLORI", "COLORE"}, {"ALIMENTAZIONI", "ALIMENTAZIONE"}};
    // Code texts look like "MARCA 7". BareFill relies on this, reading the number after the last
    // space as the code.
    for (const auto& code : codeTables)
        for (int i = 1; i <= 20; ++i)
            db.exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table(db, code[0]), QString::fromLatin1(code[1])),
                {QStringLiteral("%1 %2").arg(QString::fromLatin1(code[1])).arg(i)});
    for (int i = 1; i <= Catalogue; ++i)
        db.exec(QStringLiteral("INSERT INTO %1 (DESCRIZIONE) VALUES (?)").arg(table(db, "EQUIPAG")),
                {QStringLiteral("DOTAZIONE %1").arg(i, 2, 10, QChar(u'0'))});
    QSqlQuery insert(db.database());
    insert.prepare(QStringLiteral("INSERT INTO %1 (TARGA, DESCRIZIONE, KM, TELAIO, MOTORE, PREZZO, RAPPORTO, "
                                  "VALUTAZIONE, MARCA, MODELLO, TIPO, CATEGORIA, COLORE, ALIMENTAZIONE, NUOVO, "
                                  "GARANZIA, IMMATRICOLAZIONE, DCARICO, DSCARICO) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                       .arg(table(db, "VEICOLI")));
    // Amounts are whole units scaled by Amount::Scale. They are bound as integers on SQLite and as
    // decimals on PostgreSQL.
    auto amount = [sqlite](qint64 whole) {
        const Amount a{whole * Amount::Scale};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    auto date = [sqlite](QDate d) { return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); };
    // Codes cycle through 1 + i % 20, so every vehicle refers to a code row inserted above.
    for (int i = 0; i < vehicles; ++i) {
        const QDate registered = QDate(2010, 1, 1).addDays(i % 5000);
        const QVariantList values{plateOf(i),
                                  QStringLiteral("VETTURA %1, UNICO PROPRIETARIO, TAGLIANDI REGOLARI").arg(i),
                                  amount(5000 + (i * 37) % 180000),
                                  QStringLiteral("ZFA31200000%1").arg(i, 6, 10, QChar(u'0')),
                                  QStringLiteral("1.2 BENZINA EURO 6"),
                                  amount(4900 + (i * 113) % 40000),
                                  amount(1 + i % 10),
                                  amount(1 + (i / 10) % 10),
                                  1 + i % 20,
                                  1 + i % 20,
                                  1 + i % 20,
                                  1 + i % 20,
                                  1 + i % 20,
                                  1 + i % 20,
                                  i % 2,
                                  i % 3 == 0 ? 1 : 0,
                                  registered.toString(QStringLiteral("dd/MM/yyyy")),
                                  date(registered.addYears(3)),
                                  date(registered.addYears(5))};
        for (const QVariant& v : values)
            insert.addBindValue(v);
        if (!insert.exec())
            db.fail(insert, QStringLiteral("filling VEICOLI"));
        // The plate is appended in step with the insert, so index k also matches the vehicle ID k
        // + 1 that saveStatementsRaw computes.
        f.plates << plateOf(i);
    }
    // Ten fittings for each vehicle.
    db.exec((sqlite ? QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                     "INSERT INTO %2 (ID_CNT, ID_EQUIPAG) SELECT n / %3 + 1, n % %3 + 1 FROM s")
                    : QStringLiteral("INSERT INTO %2 (ID_CNT, ID_EQUIPAG) SELECT n / %3 + 1, n % %3 + 1 "
                                     "FROM generate_series(0, %1) n"))
                .arg(vehicles * Ticks - 1)
                .arg(table(db, "ACCESSORI"))
                .arg(Ticks));
    // Both generators count n from 0 to vehicles * Ticks - 1. ID_CNT becomes n / Ticks + 1 and
    // ID_EQUIPAG becomes n % Ticks + 1, so 30,000 vehicles give 300,000 rows with vehicles 1 to
    // 30,000 each holding equipment 1 to 10.
    transaction.Commit();
}

// Filled databases keyed by backend and vehicle count, kept for the whole run so each size is
// filled only once.
std::map<std::pair<DbBackend, int>, Fixture>& fixtures()
{
    static std::map<std::pair<DbBackend, int>, Fixture> all;
    return all;
}

// The slow line to the PostgreSQL database of each size.
struct Line {
    // The proxy must outlive the connection routed through it. Both live in the same entry and are
    // released together by lines().clear().
    std::unique_ptr<PgFaultProxy> proxy;
    DbConnection db;
};

// One slow line per size, created on the first Network session for that size and reused
// afterwards.
std::map<int, Line>& lines()
{
    static std::map<int, Line> all;
    return all;
}

// Creates, connects and fills the database for a backend and size the first time it is asked for,
// while its connection is still in ErrorState(). The name carries the process id and the size.
Fixture& filled(DbBackend backend, int vehicles)
{
    Fixture& f = fixtures()[{backend, vehicles}];
    if (f.db.ErrorState()) {
        const QString name = QStringLiteral("BENCHV%1_%2").arg(QCoreApplication::applicationPid()).arg(vehicles);
        createDatabase(server(backend), name, DatabaseKind::Dealer);
        f.db = connectTo(server(backend), name);
        fill(f, vehicles);
    }
    return f;
}

// The session on the filled database of the site, with its shared state reset as a new session
// has it; over the network, through the delaying proxy.
struct Session_ {
    DbConnection db;
    // Refers to the plates held in the fixtures map, so it stays valid until main clears that map.
    const QStringList& plates;
    PgFaultProxy* proxy = nullptr;
};

// Fills the database if needed before any timing starts, because every benchmark calls this ahead
// of its loop.
Session_ session(Site site, int vehicles)
{
    Fixture& f = filled(backendOf(site), vehicles);
    Session_ s{f.db, f.plates};
    if (site == Site::Network) {
        Line& line = lines()[vehicles];
        if (!line.proxy) {
            const DbServer& pg = server(DbBackend::Postgres);
            // The proxy forwards to the real server with NetworkDelay added each way. The
            // connection then opens to the proxy's local port under the same database name.
            line.proxy = std::make_unique<PgFaultProxy>(pg.host, quint16(pg.port));
            line.proxy->setDelay(NetworkDelay);
            DbServer proxied = pg;
            proxied.host = QStringLiteral("127.0.0.1");
            proxied.port = line.proxy->port();
            line.db = connectTo(proxied, f.db.database().databaseName());
        }
        s.db = line.db;
        s.proxy = line.proxy.get();
    }
    // A default SessionState replaces the global one before the connection is set, so nothing from
    // the previous benchmark's session survives.
    Session() = SessionState();
    Session().Connection = s.db;
    return s;
}

// Round trips counted over a benchmark's iterations, on the slow line only.
class RoundTrips final {
public:
    // The starting count is read at construction, so round trips made before it, such as opening
    // the form, are not counted.
    explicit RoundTrips(PgFaultProxy* proxy) : m_proxy(proxy), m_start(proxy ? proxy->roundTrips() : 0) {}
    void pause() { m_paused = m_proxy ? m_proxy->roundTrips() : 0; }
    // Drops the round trips made while paused. For example, with a start of 100, a pause at 130
    // and a resume at 135, the start becomes 105 and the 5 untimed trips are excluded.
    void resume() { m_start += (m_proxy ? m_proxy->roundTrips() : 0) - m_paused; }
    void report(benchmark::State& state) const
    {
        // Only the slow line reports round trips. kAvgIterations divides the total by the number
        // of iterations.
        if (m_proxy)
            state.counters["round_trips"] =
                benchmark::Counter(double(m_proxy->roundTrips() - m_start), benchmark::Counter::kAvgIterations);
    }

private:
    PgFaultProxy* m_proxy;
    int m_start;
    int m_paused = 0;
};

// Reads every vehicle in plate order, with column positions looked up once. This is the bare
// counterpart of opening the form.
void walkRaw(const DbConnection& db)
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY TARGA ASC").arg(table(db, "VEICOLI")));
    const int plate = query.record().indexOf(QStringLiteral("TARGA"));
    const int description = query.record().indexOf(QStringLiteral("DESCRIZIONE"));
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(plate));
        benchmark::DoNotOptimize(query.value(description));
    }
}

// A statement sent bare: SQLite binds its values; to PostgreSQL it goes with the values written
// in by the driver, as one simple query, the one round trip any client needs.
QSqlQuery bare(const DbConnection& db, const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (db.backend() == DbBackend::Sqlite) {
        query.prepare(statement);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        query.exec();
        return query;
    }
    // Replaces each ? in turn with the driver's formatted literal for the next value. For example,
    // "WHERE ID_CNT = ?" with {42} becomes "WHERE ID_CNT = 42", and a string is sent quoted. This
    // keeps the statement to one exec.
    QString sql;
    qsizetype next = 0;
    for (const QChar c : statement) {
        if (c != u'?') {
            sql += c;
            continue;
        }
        QSqlField field(QString(), binds[next].metaType());
        field.setValue(binds[next++]);
        sql += db.database().driver()->formatValue(field);
    }
    query.exec(sql);
    return query;
}

const QString FindPlate = QStringLiteral("SELECT ALL * FROM %1 WHERE upper(TARGA) = upper(?) ORDER BY TARGA");
const QString FittedEquipment = QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ? ORDER BY ID");

// The vehicle row and the equipment IDs of its fittings, as read by the bare statements.
struct FoundRaw {
    QSqlRecord vehicle;
    QList<int> equipment;
};

// The statements a search for an exact plate needs: the vehicle's row and its equipment.
FoundRaw findPlateRaw(const DbConnection& db, const QString& plate)
{
    FoundRaw found;
    QSqlQuery vehicle = bare(db, FindPlate.arg(table(db, "VEICOLI")), {plate});
    // Moves to the first row found. Its ID_CNT becomes the key of the equipment query below.
    vehicle.next();
    found.vehicle = vehicle.record();
    QSqlQuery fitted =
        bare(db, FittedEquipment.arg(table(db, "ACCESSORI")), {found.vehicle.value(QStringLiteral("ID_CNT"))});
    // Column 2 of each ACCESSORI row is read as an equipment ID.
    while (fitted.next())
        found.equipment << fitted.value(2).toInt();
    return found;
}

void enter(QWidget* box)
{
    // The key event is delivered synchronously, and processEvents then runs whatever it queued
    // before the next search.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::processEvents();
}

void findInForm(VehicleForm& form, const QString& plate)
{
    // Focus is set before the text so the Return key reaches the search box as a user would send
    // it.
    form.searchBox->setFocus();
    form.searchBox->setText(plate);
    enter(form.searchBox);
}

// What any window must do to show a vehicle it read, with nothing of the form's own: each value
// set on the widget that shows it, once.
class BareFill final {
public:
    BareFill(VehicleForm& form, DbBackend backend) : m_form(form), m_sqlite(backend == DbBackend::Sqlite)
    {
        // Maps each equipment ID, taken from the node text through EquipmentIdOfNode, to its tree
        // node, so show() can tick nodes without searching the tree.
        for (int i = 0; i < form.equipmentTree->topLevelItemCount(); ++i)
            m_nodes[EquipmentIdOfNode(form.equipmentTree->topLevelItem(i)->text(0))] =
                form.equipmentTree->topLevelItem(i);
        const std::pair<QComboBox*, const char*> combos[] = {
            {form.brandCombo, "MARCA"}, {form.categoryCombo, "CATEGORIA"}, {form.colourCombo, "COLORE"},
            {form.typeCombo, "TIPO"},   {form.fuelCombo, "ALIMENTAZIONE"}, {form.modelCombo, "MODELLO"}};
        for (const auto& [combo, column] : combos) {
            std::map<int, int> indexOf;
            // For example, "MARCA 7" yields code 7 mapped to its list position. This relies on the
            // texts written by fill.
            for (int i = 0; i < combo->count(); ++i) // the texts are "<column> <code>"
                indexOf[combo->itemText(i).section(u' ', -1).toInt()] = i;
            m_combos.push_back({combo, QString::fromLatin1(column), std::move(indexOf)});
        }
    }

    // Sets every field once from the row and the equipment list, then processes events so the
    // widgets finish updating inside the timed call.
    void show(const FoundRaw& found)
    {
        const QSqlRecord& row = found.vehicle;
        const std::pair<QWidget*, const char*> texts[] = {
            {m_form.txtFields[1], "TARGA"},       {m_form.txtFields[2], "DESCRIZIONE"},
            {m_form.txtFields[0], "KM"},          {m_form.txtFields[3], "TELAIO"},
            {m_form.txtFields[7], "CILINDRATA"},  {m_form.horsePowerBox, "POTENZAHP"},
            {m_form.kilowattsBox, "POTENZAKW"},   {m_form.priceBox, "PREZZO"},
            {m_form.txtFields[4], "MOTORE"},      {m_form.txtFields[8], "RAPPORTO"},
            {m_form.txtFields[9], "VALUTAZIONE"}, {m_form.txtFields[5], "ID_CNT"},
            {m_form.txtFields[6], "NOTEE"}};
        static const QStringList amounts{QStringLiteral("KM"), QStringLiteral("PREZZO"), QStringLiteral("RAPPORTO"),
                                         QStringLiteral("VALUTAZIONE")};
        for (const auto& [box, column] : texts) {
            const QVariant value = row.value(QLatin1String(column));
            // Amount columns are converted from their stored form through amount(). Every other
            // text column is shown as its plain string.
            Controls::setTextOf(box, amounts.contains(QLatin1String(column)) ? QString::number(amount(value))
                                                                             : value.toString());
        }
        for (const Combo& combo : m_combos) {
            const auto index = combo.indexOf.find(row.value(combo.column).toInt());
            // A code missing from the list clears the selection with index -1.
            combo.box->setCurrentIndex(index == combo.indexOf.end() ? -1 : index->second);
        }
        const std::pair<QCheckBox*, const char*> flags[] = {{m_form.rentalCheck, "NOLEGGIO"},
                                                            {m_form.showcaseCheck, "INVETRINA"},
                                                            {m_form.companyCarCheck, "AZIENDALE"},
                                                            {m_form.newCheck, "NUOVO"},
                                                            {m_form.warrantyCheck, "GARANZIA"}};
        for (const auto& [box, column] : flags)
            box->setChecked(row.value(QLatin1String(column)).toInt() != 0);
        // IMMATRICOLAZIONE is stored as dd/MM/yyyy text on both backends, so it is parsed with
        // that format. The other two dates are converted directly.
        m_form.registrationDateBox->setValue(
            QDate::fromString(row.value(QStringLiteral("IMMATRICOLAZIONE")).toString(), QStringLiteral("dd/MM/yyyy")));
        m_form.loadDateBox->setValue(row.value(QStringLiteral("DCARICO")).toDate());
        m_form.inspectionDateBox->setValue(row.value(QStringLiteral("DSCARICO")).toDate());
        m_form.priceQualityBar->setValue(int(amount(row.value(QStringLiteral("RAPPORTO")))));
        m_form.ratingBar->setValue(int(amount(row.value(QStringLiteral("VALUTAZIONE")))));
        // Every node is set either checked or unchecked, so ticks left from the previous vehicle
        // are cleared.
        for (const auto& [id, node] : m_nodes)
            node->setCheckState(0, found.equipment.contains(id) ? Qt::Checked : Qt::Unchecked);
        QCoreApplication::processEvents();
    }

private:
    // An amount as stored: ten-thousandths on SQLite, a decimal text on PostgreSQL.
    double amount(const QVariant& stored) const
    {
        // On SQLite the integer units are divided by Amount::Scale, while on PostgreSQL the
        // decimal converts directly.
        return m_sqlite ? double(stored.toLongLong()) / Amount::Scale : stored.toDouble();
    }

    struct Combo {
        QComboBox* box;
        QString column;
        std::map<int, int> indexOf; // code to list position
    };
    VehicleForm& m_form;
    bool m_sqlite;
    std::map<int, QTreeWidgetItem*> m_nodes;
    std::vector<Combo> m_combos;
};

void openForm(benchmark::State& state, Site site)
{
    // The session is set up before the loop, so filling and connecting are not timed. Each
    // iteration builds and shows a new form.
    session(site, int(state.range(0)));
    for (auto _ : state) {
        VehicleForm form;
        form.show();
        QCoreApplication::processEvents();
    }
}

void walkVehiclesRaw(benchmark::State& state, Site site)
{
    const DbConnection db = session(site, int(state.range(0))).db;
    for (auto _ : state)
        walkRaw(db);
}

void findPlateInForm(benchmark::State& state, Site site)
{
    const int vehicles = int(state.range(0));
    Session_ s = session(site, vehicles);
    VehicleForm form;
    form.show();
    int i = 0;
    // The counter starts after the form is shown, so only the searches are counted.
    RoundTrips trips(s.proxy);
    for (auto _ : state)
        findInForm(form, s.plates[(i += 7919) % vehicles]);
    trips.report(state);
}

void findPlateStatementsRaw(benchmark::State& state, Site site)
{
    const int vehicles = int(state.range(0));
    Session_ s = session(site, vehicles);
    int i = 0;
    RoundTrips trips(s.proxy);
    for (auto _ : state)
        benchmark::DoNotOptimize(findPlateRaw(s.db, s.plates[(i += 7919) % vehicles]));
    trips.report(state);
}

void findPlateFillRaw(benchmark::State& state, Site site)
{
    const int vehicles = int(state.range(0));
    Session_ s = session(site, vehicles);
    VehicleForm form;
    form.show();
    QCoreApplication::processEvents();
    // Built after the form is shown and events are processed, because it reads the combo items and
    // tree nodes present at that point.
    BareFill fill(form, s.db.backend());
    int i = 0;
    RoundTrips trips(s.proxy);
    for (auto _ : state)
        fill.show(findPlateRaw(s.db, s.plates[(i += 7919) % vehicles]));
    trips.report(state);
}

// The vehicle found, one tick moved and the price changed, then "SALVA".
void saveClick(benchmark::State& state, Site site)
{
    const int vehicles = int(state.range(0));
    Session_ s = session(site, vehicles);
    VehicleForm form;
    form.show();
    int i = 0;
    RoundTrips trips(s.proxy);
    for (auto _ : state) {
        // Finding the vehicle and editing it are untimed and their round trips uncounted. Only the
        // click on the save button is measured.
        state.PauseTiming();
        trips.pause();
        findInForm(form, s.plates[(i += 7919) % vehicles]);
        // Flips nodes from the first one until a node ends up unchecked. For example, with the
        // first two unchecked and the third checked, it checks the first two, unchecks the third,
        // and stops.
        for (int node = 0; node < form.equipmentTree->topLevelItemCount(); ++node) {
            QTreeWidgetItem* item = form.equipmentTree->topLevelItem(node);
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            if (item->checkState(0) == Qt::Unchecked) // one tick moved to the next node
                break;
        }
        Controls::setTextOf(form.priceBox, QString::number(5000 + i % 1000));
        trips.resume();
        state.ResumeTiming();
        form.saveButton->click();
    }
    trips.report(state);
}

// The statements of that save sent bare, and the list read again as the form reads it: only what
// changed.
void saveStatementsRaw(benchmark::State& state, Site site)
{
    const int vehicles = int(state.range(0));
    Session_ s = session(site, vehicles);
    const DbConnection& db = s.db;
    const QString into = QStringLiteral("INSERT INTO %1 (ID_CNT, ID_EQUIPAG) VALUES ").arg(table(db, "ACCESSORI")) +
                         QStringList(Ticks, QStringLiteral("(?,?)")).join(u',');
    int i = 0;
    RoundTrips trips(s.proxy);
    for (auto _ : state) {
        // Vehicle IDs run from 1 to vehicles in plate order, so plate index k corresponds to ID k
        // + 1.
        const int id = (i += 7919) % vehicles + 1;
        state.PauseTiming();
        trips.pause();
        // The row version is read while timing is paused. The UPDATE below only matches when
        // VER_RIGA still equals this value.
        QSqlQuery read =
            bare(db, QStringLiteral("SELECT VER_RIGA FROM %1 WHERE ID_CNT = ?").arg(table(db, "VEICOLI")), {id});
        read.next();
        const int version = read.value(0).toInt();
        trips.resume();
        state.ResumeTiming();
        // One transaction covers the delete of the old fittings, the insert of Ticks new rows and
        // the price update. That is five bare statements counting BEGIN and COMMIT.
        bare(db, QStringLiteral("BEGIN"));
        bare(db, QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(table(db, "ACCESSORI")), {id});
        QVariantList rows;
        // Equipment IDs 2 to Ticks + 1 differ from the 1 to Ticks written by fill, so the rows
        // really change. The 20 values fill the ten "(?,?)" groups of into.
        for (int tick = 2; tick <= Ticks + 1; ++tick)
            rows << id << tick;
        bare(db, into, rows);
        bare(db,
             QStringLiteral("UPDATE %1 SET PREZZO = ?, VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ? AND VER_RIGA = ?")
                 .arg(table(db, "VEICOLI")),
             {5000 + i % 1000, id, version});
        bare(db, QStringLiteral("COMMIT"));
        // The list again: the keys and versions, and the one vehicle that changed.
        QSqlQuery keys =
            bare(db, QStringLiteral("SELECT ID_CNT, VER_RIGA FROM %1 ORDER BY TARGA").arg(table(db, "VEICOLI")));
        while (keys.next()) {
            benchmark::DoNotOptimize(keys.value(0));
            benchmark::DoNotOptimize(keys.value(1));
        }
        QSqlQuery changed =
            bare(db,
                 QStringLiteral("SELECT ID_CNT, VER_RIGA, TARGA, DESCRIZIONE FROM %1 WHERE ID_CNT IN (?)")
                     .arg(table(db, "VEICOLI")),
                 {id});
        while (changed.next())
            benchmark::DoNotOptimize(changed.value(2));
    }
    trips.report(state);
}

// Peak heap above the start while the form is open, next to the recordset of all vehicles alone.
void formMemory(benchmark::State& state, Site site)
{
    // Only prepares the session. The form built inside the block is destroyed before stop() reads
    // the peak.
    session(site, int(state.range(0)));
    for (auto _ : state) {
        PeakMemory::start();
        {
            VehicleForm form;
            form.show();
            QCoreApplication::processEvents();
        }
        state.counters["peak_bytes"] = double(PeakMemory::stop());
    }
}

void recordsetMemory(benchmark::State& state, Site site)
{
    const DbConnection db = session(site, int(state.range(0))).db;
    for (auto _ : state) {
        PeakMemory::start();
        {
            DbRecordset rs;
            // Opens the vehicle recordset and reads its record count, to compare its heap peak
            // with that of the whole form.
            OpenTable(rs, db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
            benchmark::DoNotOptimize(rs.RecordCount());
        }
        state.counters["peak_bytes"] = double(PeakMemory::stop());
    }
}

std::vector<int> sizes()
{
    // Any non-empty value of the variable adds the 300,000-vehicle size. Both registerAll and
    // pairsOf read it, so their names agree.
    if (qEnvironmentVariableIsEmpty("VELTRIS_BENCH_SCALE"))
        return {30000};
    return {30000, 300000};
}

void registerAll(Site site)
{
    auto add = [&](const char* name, void (*fn)(benchmark::State&, Site)) {
        // One argument per size, so each benchmark appears once per size with "/30000" or
        // "/300000" in its name.
        auto* bench = benchmark::RegisterBenchmark((std::string(name) + suffixOf(site)).c_str(), fn, site)
                          ->Unit(benchmark::kMillisecond);
        for (int vehicles : sizes())
            bench->Arg(vehicles);
        return bench;
    };
    // Opening the form, the bare walk and the memory peaks run only on SQLite and loopback
    // PostgreSQL, not over the slow line.
    if (site != Site::Network) {
        add("BM_OpenVehicleForm", openForm);
        add("BM_WalkVehiclesRaw", walkVehiclesRaw);
    }
    add("BM_SaveVehicleClick", saveClick);
    add("BM_SaveVehicleClickRaw", saveStatementsRaw);
    add("BM_FindPlateInForm", findPlateInForm);
    add("BM_FindPlateFillRaw", findPlateFillRaw);
    add("BM_FindPlateRaw", findPlateStatementsRaw);
    if (site != Site::Network) {
        add("BM_VehicleFormMemory", formMemory)->Iterations(1);
        add("BM_VehicleRecordsetMemory", recordsetMemory)->Iterations(1);
    }
}

std::vector<BenchPair> pairsOf(Site site)
{
    const std::string s = suffixOf(site);
    std::vector<BenchPair> pairs;
    for (int vehicles : sizes()) {
        const std::string n = "/" + std::to_string(vehicles);
        const std::string once = n + "/iterations:1";
        if (site != Site::Network)
            pairs.push_back({"BM_OpenVehicleForm" + s + n, "BM_WalkVehiclesRaw" + s + n, 2.0});
        pairs.push_back({"BM_SaveVehicleClick" + s + n, "BM_SaveVehicleClickRaw" + s + n, 1.5});
        if (site == Site::Network)
            pairs.push_back({"BM_SaveVehicleClick" + s + n, "BM_SaveVehicleClickRaw" + s + n, 1.0, "round_trips"});
        pairs.push_back({"BM_FindPlateInForm" + s + n, "BM_FindPlateFillRaw" + s + n, 1.5});
        pairs.push_back({"BM_FindPlateInForm" + s + n, "BM_FindPlateRaw" + s + n, 0});
        if (site == Site::Network)
            pairs.push_back({"BM_FindPlateInForm" + s + n, "BM_FindPlateRaw" + s + n, 1.0, "round_trips"});
        if (site != Site::Network)
            pairs.push_back(
                {"BM_VehicleFormMemory" + s + once, "BM_VehicleRecordsetMemory" + s + once, 2.0, "peak_bytes"});
    }
    return pairs;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is constructed, so the forms can be shown
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    QTemporaryDir folder;
    // SQLite databases are created in the temporary folder, which lives until main returns.
    server(DbBackend::Sqlite) = DbServer{DbBackend::Sqlite, folder.path(), 0, {}, {}};
    std::vector<BenchPair> pairs = pairsOf(Site::Sqlite);
    registerAll(Site::Sqlite);

    // PostgreSQL registers two sites: loopback and the slow line through the proxy.
    if (const std::optional<DbServer> pg = BenchPostgresServer()) {
        server(DbBackend::Postgres) = *pg;
        for (Site site : {Site::Postgres, Site::Network}) {
            registerAll(site);
            const auto more = pairsOf(site);
            pairs.insert(pairs.end(), more.begin(), more.end());
        }
    }
    const int status = RunBenchmarks(argc, argv, pairs);
    // The reset releases the global session's copy of a benchmark connection before the databases
    // are closed.
    Session() = SessionState();
    // Closes the proxied connections and destroys their proxies before the databases are dropped.
    lines().clear();
    QStringList dropped;
    // PostgreSQL names are collected before closing, because they are read from the open
    // connections.
    for (auto& [key, f] : fixtures()) {
        if (key.first == DbBackend::Postgres && !f.db.ErrorState())
            dropped << f.db.database().databaseName();
        f.db.CloseConnection();
    }
    fixtures().clear();
    if (!dropped.isEmpty()) {
        // PostgreSQL refuses to drop a database with open sessions, so the drops run from a
        // separate connection after every benchmark connection has closed.
        const DbConnection maintenance = connectToServer(server(DbBackend::Postgres));
        for (const QString& name : std::as_const(dropped))
            maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }
    return status;
}
