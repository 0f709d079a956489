// The vehicle technical sheet against the same drawing made straight on libharu, and the
// client register opened on 20,000 clients against a bare walk of the same rows.
#include "BenchMain.h"
#include "RawPdf.h"

#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/VehicleSheet.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/ui/Theme.h"
#include "storage/DbAdmin.h"
#include "storage/OpenTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

constexpr int Clients = 20000;

class NoViewer final : public PdfViewer {
public:
    bool Open(const QString&) override { return true; }
};

struct Fixture {
    QTemporaryDir folder;
    NoViewer viewer;
    DbConnection db;
};

Fixture& Setup()
{
    static Fixture fixture;
    return fixture;
}

const char* const kHeader[][2] = {
    {"Intesta", "AUTO ROSSI SRL"},
    {"Titol", "Mario Rossi"},
    {"Indiriz", "Via Roma 1"},
    {"Cap", "00184"},
    {"Citta", "ROMA"},
    {"Prov", "RM"},
    {"Tel", "06 1234567"},
    {"Fax", "06 7654321"},
    {"Piva", "12345678903"},
    {"CodFisc", "RSSMRA70A01H501S"},
    {"DocFisc", "Sede di Roma"},
    {"Sito", "www.autorossi.it"},
    {"Mail", "info@autorossi.it"},
};

VehicleSheetValues Vehicle()
{
    VehicleSheetValues v;
    v.plate = QStringLiteral("AB123CD");
    v.description = QStringLiteral("FIAT PANDA 1.2 EASY CINQUE PORTE, UNICO PROPRIETARIO, TAGLIANDI REGOLARI PRESSO "
                                   "LA CASA MADRE, MAI INCIDENTATA");
    v.notes = QStringLiteral("GOMME NUOVE, CLIMATIZZATORE AUTOMATICO, NAVIGATORE, SENSORI DI PARCHEGGIO POSTERIORI, "
                             "GARANZIA DODICI MESI, PASSAGGIO DI PROPRIETA' COMPRESO");
    v.displacement = QStringLiteral("1242");
    v.horsePower = QStringLiteral("69");
    v.kilowatts = QStringLiteral("51");
    v.priceQuality = QStringLiteral("7");
    v.rating = QStringLiteral("8");
    v.mileage = QStringLiteral("125000");
    v.registration = QDate(2019, 3, 5);
    v.inspection = QDate(2027, 11, 20);
    v.brand = QStringLiteral("FIAT");
    v.model = QStringLiteral("PANDA");
    v.fuel = QStringLiteral("BENZINA");
    v.colour = QStringLiteral("BIANCO");
    v.category = QStringLiteral("BERLINA");
    v.type = QStringLiteral("CITYCAR");
    v.companyCar = true;
    v.price = QStringLiteral("15000");
    for (int i = 1; i <= 12; ++i)
        v.equipment << QStringLiteral("%1 = ACCESSORIO NUMERO %2").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    return v;
}

void PrintVehicleSheetRaw(const QString& path, const VehicleSheetValues& v)
{
    Raw raw = Raw::Begin();

    const double steps[] = {0, 0.45, 0.4, 0.38, 0.38, 0.38, 0.38, 0.32};
    const double sizes[] = {14, 11, 9, 9, 9, 9, 9, 6};
    const QString block[] = {QStringLiteral("AUTO ROSSI SRL"),
                             QStringLiteral("Mario Rossi"),
                             QStringLiteral("Via Roma 1"),
                             QStringLiteral("00184 ROMA RM"),
                             QStringLiteral("Tel: 06 1234567 - Fax: 06 7654321"),
                             QStringLiteral("Partita Iva: 12345678903"),
                             QStringLiteral("Codice Fisc: RSSMRA70A01H501S"),
                             QStringLiteral("LCDF: Sede di Roma")};
    double y = 1;
    for (int i = 0; i < 8; ++i) {
        y += steps[i];
        raw.Fill(160, 0, 0);
        raw.Text(20, y, block[i], sizes[i], true);
        raw.Fill(0, 0, 0);
    }

    raw.FieldBox(1, 4, 3.3, 5.8, 12, "TARGA", v.plate, false);
    raw.FieldBox(3.5, 4, 20, 5.8, 12, "DESCRIZIONE", QString(), false);
    int lastLine = 4;
    raw.Fill(160, 0, 0);
    double lineY = 4.6;
    for (const QString& line : WrapLines(v.description, 90, lastLine)) {
        raw.Text(3.6, lineY, line, 12, false);
        lineY += 0.5;
    }
    raw.Fill(0, 0, 0);
    raw.FieldBox(1, 6, 20, 7.8, 12, "NOTE", QString(), false);
    lastLine = 4;
    raw.Fill(160, 0, 0);
    lineY = 6.6;
    for (const QString& line : WrapLines(v.notes, 100, lastLine)) {
        raw.Text(1.4, lineY, line, 12, false);
        lineY += 0.5;
    }
    raw.Fill(0, 0, 0);
    raw.FieldBox(1, 8, 8, 19, 11, "ACCESSORI", QString(), false);
    y = 8.2;
    for (const QString& item : v.equipment) {
        y += 0.6;
        raw.Fill(160, 0, 0);
        raw.Text(1.3, y, item.mid(6), 12, false);
        raw.Fill(0, 0, 0);
    }
    const QString date = QStringLiteral("20/11/2027");
    raw.FieldBox(8.4, 8, 11, 9, 12, "NUOVO", QStringLiteral("NO"), true);
    raw.FieldBox(11.4, 8, 14, 9, 12, "AZIENDALE", QStringLiteral("SI"), true);
    raw.FieldBox(14.4, 8, 17, 9, 12, "GARANZIA", QStringLiteral("NO"), true);
    raw.FieldBox(17.4, 8, 20, 9, 12, "CILINDRATA", v.displacement, true);
    raw.FieldBox(8.4, 9.2, 11, 10.2, 12, "HP", v.horsePower, true);
    raw.FieldBox(11.4, 9.2, 14, 10.2, 12, "KW", v.kilowatts, true);
    raw.FieldBox(14.4, 9.2, 17, 10.2, 12, "QUALITA'", QStringLiteral("*******"), false);
    raw.FieldBox(17.4, 9.2, 20, 10.2, 12, "VALUTAZIONE", QStringLiteral("********"), false);
    raw.FieldBox(8.4, 10.4, 20, 11.4, 12, "KM", QStringLiteral("125.000"), true);
    raw.FieldBox(8.4, 11.6, 14, 12.6, 12, "IMMATRICOLAZIONE", QStringLiteral("05/03/2019"), true);
    raw.FieldBox(14.4, 11.6, 20, 12.6, 12, "REVISIONE", date, true);
    raw.FieldBox(8.4, 12.8, 20, 13.8, 12, "MARCA", v.brand, false);
    raw.FieldBox(8.4, 14, 20, 15, 12, "MODELLO", v.model, false);
    raw.FieldBox(8.4, 15.2, 20, 16.2, 12, "ALIMENTAZIONE", v.fuel, false);
    raw.FieldBox(8.4, 16.4, 20, 17.4, 12, "COLORE", v.colour, false);
    raw.FieldBox(8.4, 17.6, 20, 18.6, 12, "CATEGORIA", v.category, false);
    raw.FieldBox(8.4, 18.8, 20, 19.8, 12, "TIPO", v.type, false);
    raw.FieldBox(15, 20, 20, 21.6, 18, "PREZZO", QStringLiteral("\u20AC. 15.000,00"), true);

    const HPDF_UINT16 pattern[2] = {14, 9};
    HPDF_Page_SetDash(raw.page, pattern, 2, 0);
    HPDF_Page_MoveTo(raw.page, Raw::X(1), Raw::Y(27));
    HPDF_Page_LineTo(raw.page, Raw::X(20), Raw::Y(27));
    HPDF_Page_Stroke(raw.page);
    for (int i = 0; i < 4; ++i) {
        raw.Fill(160, 0, 0);
        raw.Text(1, 27.2 + 0.3 * i,
                 QStringLiteral("Nota a pie' di pagina numero %1 della scheda tecnica, con il testo che il "
                                "concessionario consegna al cliente insieme alla scheda")
                     .arg(i + 1),
                 6, false);
        raw.Fill(0, 0, 0);
    }
    HPDF_Page_MoveTo(raw.page, Raw::X(1), Raw::Y(28.5));
    HPDF_Page_LineTo(raw.page, Raw::X(20), Raw::Y(28.5));
    HPDF_Page_Stroke(raw.page);
    raw.Text(1, 29.6 - 0.5, QStringLiteral("www.autorossi.it"), 8, false);
    raw.Text(20, 29.6 - 0.5, QStringLiteral("info@autorossi.it"), 8, true);
    raw.Save(path);
}

void BM_PrintVehicleSheet(benchmark::State& state)
{
    Fixture& fixture = Setup();
    const VehicleSheetValues vehicle = Vehicle();
    QString path;
    for (auto _ : state) {
        PrintVehicleSheet(vehicle);
        state.PauseTiming();
        // Each sheet gets a new temporary name; keep the folder from filling up.
        for (const QString& name : QDir(fixture.folder.path()).entryList({QStringLiteral("~*.pdf")})) {
            path = fixture.folder.filePath(name);
            state.counters["file_bytes"] = double(QFileInfo(path).size());
            QFile::remove(path);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintVehicleSheet)->Unit(benchmark::kMillisecond);

void BM_PrintVehicleSheetRaw(benchmark::State& state)
{
    Fixture& fixture = Setup();
    const VehicleSheetValues vehicle = Vehicle();
    const QString path = fixture.folder.filePath(QStringLiteral("raw.pdf"));
    for (auto _ : state)
        PrintVehicleSheetRaw(path, vehicle);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_PrintVehicleSheetRaw)->Unit(benchmark::kMillisecond);

// Opening the register and stepping to the last client reads every client once.
void BM_OpenClients(benchmark::State& state)
{
    for (auto _ : state) {
        ClientRegisterForm form;
        form.navigationButtons[4]->click();
        benchmark::DoNotOptimize(form.searchBox->text());
    }
}
BENCHMARK(BM_OpenClients)->Arg(Clients)->Unit(benchmark::kMillisecond);

void BM_OpenClientsRaw(benchmark::State& state)
{
    const DbConnection& db = Setup().db;
    for (auto _ : state) {
        QSqlQuery query(db.database());
        query.exec(QStringLiteral("SELECT * FROM CLIENTI ORDER BY Cognome, Nome"));
        const int columns = query.record().count();
        QString last;
        while (query.next())
            for (int column = 0; column < columns; ++column)
                last = query.value(column).toString();
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_OpenClientsRaw)->Arg(Clients)->Unit(benchmark::kMillisecond);

void FillClients(const DbConnection& db)
{
    static const char* const surnames[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GALLI", "CONTI", "RICCI", "MARINO"};
    DbTransaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare(QStringLiteral("INSERT INTO CLIENTI (RagioneSociale, Cognome, Nome, Indirizzo, Citta, Cap, "
                                  "Provincia, PIVA, CodiceFiscale, Telefono, Cellulare, Fax, EMail, Notee) VALUES "
                                  "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < Clients; ++i) {
        const QVariantList values{QStringLiteral("DITTA %1 SRL").arg(i),
                                  QStringLiteral("%1%2").arg(QLatin1String(surnames[i % 8])).arg(i % 997),
                                  QStringLiteral("NOME %1").arg(i),
                                  QStringLiteral("Via Roma %1").arg(i % 300),
                                  QStringLiteral("ROMA"),
                                  qint64(184 + i % 100) * 10000,
                                  QStringLiteral("RM"),
                                  QStringLiteral("12345678903"),
                                  QStringLiteral("RSSMRA70A01H501S"),
                                  QStringLiteral("06 %1").arg(1000000 + i),
                                  QStringLiteral("333 %1").arg(1000000 + i),
                                  QString(),
                                  QStringLiteral("cliente%1@example.it").arg(i),
                                  QStringLiteral("Cliente dal %1").arg(1990 + i % 30)};
        for (const QVariant& value : values)
            insert.addBindValue(value);
        insert.exec();
    }
    transaction.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    Fixture& fixture = Setup();
    const DbServer server{DbBackend::Sqlite, fixture.folder.path(), 0, {}, {}};
    createDatabase(server, QStringLiteral("BENCH"), DatabaseKind::Dealer);
    fixture.db = connectTo(server, QStringLiteral("BENCH"));
    FillClients(fixture.db);

    SessionState& s = Session();
    s.Connection = fixture.db;
    s.ArchivePath = fixture.folder.path() + QLatin1Char('/');
    s.BaseFontName = QStringLiteral("Times New Roman");
    s.BaseFontSize = 8;
    DbRecordset header;
    OpenTable(header, fixture.db, QStringLiteral("intesta"));
    header.AddNew();
    for (const auto& [column, value] : kHeader)
        header.Fields(QString::fromLatin1(column)).setValue(QString::fromUtf8(value));
    header.Update();
    Seam<PdfViewer>::install(&fixture.viewer);

    const int status = RunBenchmarks(argc, argv,
                                     {{"BM_PrintVehicleSheet", "BM_PrintVehicleSheetRaw", 1.3},
                                      {"BM_OpenClients/20000", "BM_OpenClientsRaw/20000", 2}});
    Seam<PdfViewer>::install(nullptr);
    s = SessionState();
    return status;
}
