// Recording a sale with its XML and its courtesy copy at 30,000 vehicles and 20,000 clients,
// against the bare statements of the same sale and a bare write of the same XML and PDF.
#include "BenchMain.h"
#include "BenchServer.h"
#include "RawPdf.h"
#include "TestClock.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/sales/CourtesyCopy.h"
#include "core/sales/Sale.h"
#include "core/shell/SessionState.h"
#include "storage/DbAdmin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>

namespace {

// Benchmarks one margin-scheme sale per round: the program's RecordSale followed by
// PrintCourtesyCopy, against a hand-written run. The hand-written run sends similar statements in
// one transaction, writes the same XML bytes atomically and draws the courtesy copy straight with
// libharu. session() builds each backend's Fixture lazily and resets the global Session to point
// at that fixture's connection and document folder. Every round sells the next vehicle by
// incrementing Fixture::sold, so no vehicle is sold twice and the number of rounds is bounded by
// Vehicles. After each round, the folder is emptied with timing paused.
constexpr int Vehicles = 30000;
constexpr int Clients = 20000;
// The TestClock in session is fixed at noon of this day, and vehicles are loaded up to 699 days
// before it.
const QDate SaleDay(2026, 12, 13);

// Open accepts any path and reports success without doing anything.
class NoViewer final : public PdfViewer {
public:
    bool Open(const QString&) override { return true; }
};

// Holds one backend's state: the server, the connection, the archive folder the sales write into,
// and the counter of sold vehicles.
struct Fixture {
    DbServer server;
    DbConnection db;
    // Created with the fixture and removed with it when fixtures() is cleared.
    QTemporaryDir folder;
    int sold = 0; // the vehicles sold so far are those with ID_CNT up to this
};

std::map<DbBackend, Fixture>& fixtures()
{
    static std::map<DbBackend, Fixture> all;
    return all;
}

QString table(const DbConnection& db, const char* name)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(name));
}

// Prepared and forward-only, with binds in order; a failing exec goes to db.fail with its
// statement. The query comes back before its first row, so callers call next().
QSqlQuery run(const DbConnection& db, const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        db.fail(query, statement);
    return query;
}

void fill(const DbConnection& db)
{
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    const auto amount = [sqlite](qint64 whole) {
        const Amount a{whole * Amount::Scale};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    // All inserts run under one DbTransaction, committed at the end.
    DbTransaction transaction(db);
    // Writes one intesta row with the company data, the same texts the raw courtesy copy draws.
    run(db,
        QStringLiteral("INSERT INTO %1 (Intesta, Indiriz, Cap, Citta, Prov, Piva, CodFisc, Tel, Sito, Mail) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?)")
            .arg(table(db, "intesta")),
        {QStringLiteral("AUTOSALONE DAUNIA S.R.L."), QStringLiteral("VIALE MICHELANGELO 120"), QStringLiteral("71121"),
         QStringLiteral("FOGGIA"), QStringLiteral("FG"), QStringLiteral("02456780713"), QStringLiteral("02456780713"),
         QStringLiteral("0881 712345"), QStringLiteral("info@daunia.example"), QStringLiteral("www.daunia.example")});
    QSqlQuery client(db.database());
    client.prepare(QStringLiteral("INSERT INTO %1 (Cognome, Nome, Indirizzo, Citta, Cap, Provincia, CodiceFiscale, "
                                  "Telefono) VALUES (?,?,?,?,?,?,?,?)")
                       .arg(table(db, "CLIENTI")));
    // Inserts twenty thousand clients, with street numbers cycling over 300.
    for (int i = 0; i < Clients; ++i) {
        for (const QVariant& v :
             QVariantList{QStringLiteral("ROSSI%1").arg(i), QStringLiteral("MARIO"),
                          QStringLiteral("VIA ROMA %1").arg(i % 300), QStringLiteral("ROMA"), amount(184 + i % 100),
                          QStringLiteral("RM"), QStringLiteral("RSSMRA70A01H501S"), QStringLiteral("06 %1").arg(i)})
            client.addBindValue(v);
        if (!client.exec())
            db.fail(client, QStringLiteral("filling CLIENTI"));
    }
    QSqlQuery vehicle(db.database());
    vehicle.prepare(QStringLiteral("INSERT INTO %1 (TARGA, DESCRIZIONE, TELAIO, PREZZO, DCARICO) VALUES (?,?,?,?,?)")
                        .arg(table(db, "VEICOLI")));
    for (int i = 0; i < Vehicles; ++i) {
        // Loads step back one day per vehicle over 700 days, e.g. i = 701 is loaded one day before
        // SaleDay, so no vehicle is loaded after it.
        const QDate loaded = SaleDay.addDays(-(i % 700));
        // Plates and chassis numbers end in i zero-padded to six digits, e.g. ZZ000042 for i = 42.
        // Prices are 4900 + (i * 113) % 40000 euros, so i = 1 costs 5013.
        for (const QVariant& v :
             QVariantList{QStringLiteral("ZZ%1").arg(i, 6, 10, QChar(u'0')),
                          QStringLiteral("VETTURA %1, UNICO PROPRIETARIO, TAGLIANDI REGOLARI").arg(i),
                          QStringLiteral("ZFA31200000%1").arg(i, 6, 10, QChar(u'0')), amount(4900 + (i * 113) % 40000),
                          sqlite ? QVariant(loaded.toString(Qt::ISODate)) : QVariant(loaded)})
            vehicle.addBindValue(v);
        if (!vehicle.exec())
            db.fail(vehicle, QStringLiteral("filling VEICOLI"));
    }
    transaction.Commit();
}

Fixture& session(DbBackend backend)
{
    Fixture& f = fixtures()[backend];
    // The database is created and filled only while the stored connection reports ErrorState. The
    // process id in the name keeps runs on one server apart.
    if (f.db.ErrorState()) {
        const QString name = QStringLiteral("BENCHS%1").arg(QCoreApplication::applicationPid());
        createDatabase(f.server, name, DatabaseKind::Dealer);
        f.db = connectTo(f.server, name);
        fill(f.db);
    }
    // The documents are dated on the day the clock shows.
    static TestClock clock(QDateTime(SaleDay, QTime(12, 0)));
    SessionState& s = Session();
    // Session is reset on every call, so nothing left by an earlier benchmark carries over;
    // ArchivePath then ends with a slash.
    s = SessionState();
    s.Connection = f.db;
    s.ArchivePath = f.folder.path() + u'/';
    s.BaseFontName = QStringLiteral("Times New Roman");
    s.BaseFontSize = 8;
    return f;
}

// Keeps the document folder from filling up: what a round wrote goes, outside the timing.
void clearFolder(Fixture& f)
{
    // Removes only the plain files of the folder.
    for (const QString& name : QDir(f.folder.path()).entryList(QDir::Files))
        QFile::remove(f.folder.filePath(name));
    // temporaryFiles is emptied too, so it keeps no names of files just removed.
    Printing().temporaryFiles.clear();
}

void recordSale(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    for (auto _ : state) {
        SaleRequest request;
        // The pre-increment gives each round an unsold vehicle. The client cycles over 1..Clients,
        // e.g. sold 20000 gives client 1.
        request.vehicle = ++f.sold;
        request.client = f.sold % Clients + 1;
        request.date = SaleDay;
        request.price = Amount{8500 * Amount::Scale};
        request.treatment = VatTreatment::Margin;
        request.payment = QStringLiteral("MP05");
        // A refused sale ends the benchmark, reporting the outcome's problems.
        const SaleOutcome outcome = RecordSale(f.db, request, Session().ArchivePath);
        if (outcome.kind != SaleOutcome::Done) {
            state.SkipWithError(qPrintable(outcome.problems.join(u' ')));
            break;
        }
        // The copy is printed from the outcome's document, under the name of the XML file the
        // outcome gives.
        PrintCourtesyCopy(outcome.document, QFileInfo(outcome.file).fileName());
        // Emptying the folder is kept out of the timing.
        state.PauseTiming();
        clearFolder(f);
        state.ResumeTiming();
    }
}

// The courtesy copy drawn straight with libharu: the same texts and boxes.
void courtesyCopyRaw(const QString& path, const QStringList& seller, const QStringList& buyer)
{
    Raw raw = Raw::Begin();
    // Each text is drawn with fill colour 160, 0, 0 and then the fill goes back to black, so the
    // boxes and plain texts stay black.
    const auto text = [&](double x, double y, const QString& line, double size, bool right) {
        raw.Fill(160, 0, 0);
        raw.Text(x, y, line, size, right);
        raw.Fill(0, 0, 0);
    };
    // y is raised before each line, so the six header lines stand right-aligned at x 20, from 1.4
    // to 3.4.
    double y = 1;
    for (const QString& line : {QStringLiteral("AUTOSALONE DAUNIA S.R.L."), QStringLiteral("VIALE MICHELANGELO 120"),
                                QStringLiteral("71121 FOGGIA FG"), QStringLiteral("Tel: 0881 712345 - Fax: "),
                                QStringLiteral("Partita Iva: 02456780713"), QStringLiteral("Codice Fisc: 02456780713")})
        text(20, y += 0.4, line, 9, true);
    text(1, 4.8, QStringLiteral("FATTURA N. 1 DEL 13/12/2026"), 15, false);
    text(20, 4.8, QStringLiteral("COPIA DI CORTESIA"), 11, true);
    raw.FieldBox(1, 5.4, 10.3, 8.8, 11, "CEDENTE", QString(), false);
    raw.FieldBox(10.7, 5.4, 20, 8.8, 11, "CESSIONARIO", QString(), false);
    // Seller and buyer lines step down 0.42 from 6.15 inside their boxes.
    for (int i = 0; i < seller.size(); ++i)
        text(1.2, 6.15 + 0.42 * i, seller[i], 10, false);
    for (int i = 0; i < buyer.size(); ++i)
        text(10.9, 6.15 + 0.42 * i, buyer[i], 10, false);
    raw.FieldBox(1, 9.3, 15.3, 11.3, 11, "DESCRIZIONE", QString(), false);
    text(1.15, 10.1, QStringLiteral("VETTURA 1, UNICO PROPRIETARIO, TAGLIANDI REGOLARI - TARGA ZZ000000 - TELAIO"), 11,
         false);
    text(1.15, 10.55, QStringLiteral("ZFA31200000000000"), 11, false);
    raw.FieldBox(15.7, 9.3, 20, 11.3, 11, "IMPORTO", QStringLiteral("8.500,00"), true);
    raw.FieldBox(1, 11.8, 6.3, 13, 11, "ALIQUOTA IVA", QStringLiteral("N5 - ART. 36 D.L. 41/95"), true);
    raw.FieldBox(6.7, 11.8, 11.2, 13, 11, "IMPONIBILE", QStringLiteral("8.500,00"), true);
    raw.FieldBox(11.6, 11.8, 15.3, 13, 11, "IMPOSTA", QStringLiteral("0,00"), true);
    raw.FieldBox(15.7, 11.8, 20, 13, 12, "TOTALE DOCUMENTO", QStringLiteral("EUR 8.500,00"), true);
    raw.FieldBox(1, 13.5, 20, 14.7, 11, "PAGAMENTO", QStringLiteral("BONIFICO (MP05) - PAGAMENTO COMPLETO, 8.500,00"),
                 true);
    // After the pre-increment, the three notes sit at 15.92, 16.34 and 16.76.
    y = 15.5;
    for (const QString& line :
         {QStringLiteral("Operazione soggetta al regime del margine (art. 36 D.L. 41/1995): l'IVA non e' esposta in "
                         "fattura e non e' detraibile."),
          QStringLiteral(
              "Copia di cortesia, priva di valore fiscale (art. 21 D.P.R. 633/1972): il documento e' il file "
              "XML IT02456780713_00001.xml"),
          QStringLiteral("trasmesso al Sistema di Interscambio, consultabile nell'area riservata del sito "
                         "dell'Agenzia delle Entrate.")})
        text(1, y += 0.42, line, 10, false);
    // The separator line at 28.5 is dashed 14 on, 9 off.
    const HPDF_UINT16 pattern[2] = {14, 9};
    HPDF_Page_SetDash(raw.page, pattern, 2, 0);
    HPDF_Page_MoveTo(raw.page, Raw::X(1), Raw::Y(28.5));
    HPDF_Page_LineTo(raw.page, Raw::X(20), Raw::Y(28.5));
    HPDF_Page_Stroke(raw.page);
    // The footer texts sit at 29.0, one left-aligned and one right-aligned.
    raw.Text(1, 29.6 - 0.6, QStringLiteral("info@daunia.example"), 8, false);
    raw.Text(20, 29.6 - 0.6, QStringLiteral("www.daunia.example"), 8, true);
    raw.Save(path);
}

// The statements a sale sends, sent bare, then the same XML written to disk and the same
// courtesy copy drawn straight.
void recordSaleRaw(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    const DbConnection& db = f.db;
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    // The documents of one sale as the program writes them, for their bytes and texts.
    SaleRequest request;
    // The sample sale runs once through RecordSale before the loop, untimed, on a vehicle of its
    // own. Its XML file gives the bytes every round writes.
    request.vehicle = ++f.sold;
    request.client = 1;
    request.date = SaleDay;
    request.price = Amount{8500 * Amount::Scale};
    request.treatment = VatTreatment::Margin;
    request.payment = QStringLiteral("MP05");
    const SaleOutcome sample = RecordSale(db, request, Session().ArchivePath);
    if (sample.kind != SaleOutcome::Done) {
        state.SkipWithError("the sample sale was refused");
        return;
    }
    // Read once; the same bytes and text are reused in every round, whatever progressive names the
    // file.
    QFile sampleFile(sample.file);
    sampleFile.open(QIODevice::ReadOnly);
    const QByteArray xml = sampleFile.readAll();
    const QString xmlText = QString::fromUtf8(xml);
    // Seller and buyer lines as the courtesy copy shows them, drawn unchanged every round.
    const QStringList seller{
        QStringLiteral("AUTOSALONE DAUNIA S.R.L."), QStringLiteral("VIALE MICHELANGELO 120"),
        QStringLiteral("71121 FOGGIA (FG)"),        QStringLiteral("P.IVA IT02456780713"),
        QStringLiteral("C.F. 02456780713"),         QStringLiteral("Regime fiscale RF01 - ORDINARIO")};
    const QStringList buyer{QStringLiteral("MARIO ROSSI1"), QStringLiteral("VIA ROMA 1"),
                            QStringLiteral("00185 ROMA (RM)"), QStringLiteral("C.F. RSSMRA70A01H501S"),
                            QStringLiteral("Codice destinatario 0000000")};
    const auto amount = [sqlite](qint64 whole) {
        const Amount a{whole * Amount::Scale};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    for (auto _ : state) {
        // Chooses the vehicle and client the same way as recordSale.
        const int vehicle = ++f.sold;
        const int client = vehicle % Clients + 1;
        // The transaction is opened by hand. On SQLite, BEGIN IMMEDIATE takes the write lock at
        // once.
        db.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        QSqlQuery car =
            run(db, QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ?").arg(table(db, "VEICOLI")), {vehicle});
        car.next();
        // The UPDATE below changes the vehicle only while VER_RIGA still holds the version read
        // here, and bumps it.
        const QVariant version = car.value(car.record().indexOf(QStringLiteral("VER_RIGA")));
        QSqlQuery header = run(db, QStringLiteral("SELECT * FROM %1 ORDER BY ID_RIGA").arg(table(db, "intesta")));
        header.next();
        QSqlQuery buyerRow =
            run(db, QStringLiteral("SELECT * FROM %1 WHERE ID_RIGA = ?").arg(table(db, "CLIENTI")), {client});
        buyerRow.next();
        QSqlQuery last = run(db,
                             QStringLiteral("SELECT * FROM %1 WHERE TIPO = ? AND ANNO = ? ORDER BY NUMERO DESC LIMIT 1")
                                 .arg(table(db, "FATTURE")),
                             {QStringLiteral("TD01"), 2026});
        // One more than the highest number of that type and year, or 1 when none is stored; after
        // invoice 41 comes 42.
        const qint64 number =
            last.next() ? last.value(last.record().indexOf(QStringLiteral("NUMERO"))).toLongLong() + 1 : 1;
        // Every progressive used: stored, rejected, set for the year, and the files of the folder.
        QSqlQuery highest = run(db, QStringLiteral("SELECT MAX(PROGRESSIVO) FROM %1").arg(table(db, "FATTURE")));
        highest.next();
        QSqlQuery rejected = run(db, QStringLiteral("SELECT MAX(PROGRESSIVO) FROM %1").arg(table(db, "SCARTI")));
        rejected.next();
        QSqlQuery yearStart =
            run(db, QStringLiteral("SELECT * FROM %1 WHERE ANNO = ?").arg(table(db, "INIZIOANNO")), {2026});
        yearStart.next();
        // The listing is only passed to DoNotOptimize, so the scan of the folder is timed.
        const QStringList files = QDir(f.folder.path()).entryList({QStringLiteral("IT*_?????.xml")}, QDir::Files);
        benchmark::DoNotOptimize(files.size());
        // One above the higher of the stored and rejected maxima: 17 stored and 20 rejected give
        // 21. A NULL MAX reads as 0, so the first progressive is 1.
        const qint64 progressive = std::max(highest.value(0).toLongLong(), rejected.value(0).toLongLong()) + 1;
        QSqlQuery insert = run(
            db,
            QStringLiteral("INSERT INTO %1 (TIPO, ANNO, NUMERO, DATA, PROGRESSIVO, NOMEFILE, ID_CNT, ID_CLIENTE, "
                           "CLIENTE, REGIMEIVA, PAGAMENTO, TOTALE, IMPONIBILE, IMPOSTA, XML) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(table(db, "FATTURE")),
            {QStringLiteral("TD01"), 2026, number, sqlite ? QVariant(SaleDay.toString(Qt::ISODate)) : QVariant(SaleDay),
             progressive, InvoiceFileName(QStringLiteral("02456780713"), ProgressiveCode(progressive)), vehicle, client,
             QStringLiteral("ROSSI MARIO"), QStringLiteral("MARGINE"), QStringLiteral("MP05"), amount(8500),
             amount(8500), amount(0), xmlText});
        const QVariant key = sqlite ? insert.lastInsertId() : QVariant(number);
        run(db,
            QStringLiteral("UPDATE %1 SET DVENDITA = ?, ID_FATTURA = ?, VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ? AND "
                           "VER_RIGA = ?")
                .arg(table(db, "VEICOLI")),
            {sqlite ? QVariant(SaleDay.toString(Qt::ISODate)) : QVariant(SaleDay), key, vehicle, version});
        // A legal document is written whole and on the disk before the sale is stored, and takes
        // its name after, as any program must write it: beside its name, flushed, then renamed.
        QSaveFile file(f.folder.filePath(InvoiceFileName(QStringLiteral("02456780713"), ProgressiveCode(progressive))));
        file.open(QIODevice::WriteOnly);
        file.write(xml);
        file.flush();
        db.exec(QStringLiteral("COMMIT"));
        file.commit();
        // The copy always goes to the same name, and clearFolder removes it along with the XML.
        courtesyCopyRaw(f.folder.filePath(QStringLiteral("copy.pdf")), seller, buyer);
        state.PauseTiming();
        clearFolder(f);
        state.ResumeTiming();
    }
}

void registerAll(DbBackend backend)
{
    const std::string suffix = backend == DbBackend::Sqlite ? "" : "/postgres";
    using Run = void (*)(benchmark::State&, DbBackend);
    // Both runs receive the backend as an extra RegisterBenchmark argument.
    const std::pair<const char*, Run> runs[] = {{"BM_RecordSale", recordSale}, {"BM_RecordSaleRaw", recordSaleRaw}};
    // Arg(Vehicles) adds /30000 to each name. 300 fixed iterations per run, plus the sample sale,
    // use 601 of the 30,000 vehicles per backend.
    for (const auto& [name, fn] : runs)
        benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, backend)
            ->Unit(benchmark::kMillisecond)
            ->Arg(Vehicles)
            ->Iterations(300);
}

std::vector<BenchPair> pairsOf(DbBackend backend)
{
    const std::string s = backend == DbBackend::Sqlite ? "" : "/postgres";
    // Names as Google Benchmark prints them with the argument and the fixed iterations.
    const std::string n = "/30000/iterations:300";
    return {{"BM_RecordSale" + s + n, "BM_RecordSaleRaw" + s + n, 1.5}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NoViewer viewer;
    Seam<PdfViewer>::install(&viewer);
    // The SQLite database files live in folder, which stays alive until main returns.
    QTemporaryDir folder;
    fixtures()[DbBackend::Sqlite].server = DbServer{DbBackend::Sqlite, folder.path(), 0, {}, {}};
    std::vector<BenchPair> pairs = pairsOf(DbBackend::Sqlite);
    registerAll(DbBackend::Sqlite);

    if (const std::optional<DbServer> pg = BenchPostgresServer()) {
        fixtures()[DbBackend::Postgres].server = *pg;
        registerAll(DbBackend::Postgres);
        const auto more = pairsOf(DbBackend::Postgres);
        pairs.insert(pairs.end(), more.begin(), more.end());
    }
    const int status = RunBenchmarks(argc, argv, pairs);
    Seam<PdfViewer>::install(nullptr);
    // Session holds a copy of the connection, so it is reset before the PostgreSQL connection is
    // closed and its database dropped.
    Session() = SessionState();
    if (fixtures().count(DbBackend::Postgres) && !fixtures()[DbBackend::Postgres].db.ErrorState()) {
        Fixture& f = fixtures()[DbBackend::Postgres];
        const QString name = f.db.database().databaseName();
        f.db.CloseConnection();
        f.db = DbConnection();
        connectToServer(f.server).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }
    // Clearing also removes each fixture's document folder.
    fixtures().clear();
    return status;
}
