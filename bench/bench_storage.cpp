// The database component against bare QSqlQuery on the same statements and data.
#include "BenchMain.h"
#include "BenchServer.h"
#include "PeakMemory.h"
#include "storage/Amount.h"
#include "storage/DbAdmin.h"
#include "storage/OpenTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVector>
#include <map>

namespace {

// Number of rows in the vehicle table. The benchmarks are also registered with it as their
// argument, so it shows up as "/30000" in the names that pairsOf builds and compares.
constexpr int Vehicles = 30000;
const QString walkStatement = QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA");
// As the vehicle form looks a plate up: in any letter case, through the index on upper(TARGA).
const QString plateStatement = QStringLiteral("SELECT ALL * FROM VEICOLI WHERE upper(TARGA) = upper(?)");
// Each placeholder receives the same pattern, which carries its own % wildcards. In the filled
// data it matches the descriptions built from the fourth model, which is one vehicle in ten (3,000
// of 30,000 rows).
const QString textStatement = QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA LIKE ? OR DESCRIZIONE LIKE ?");

// Benchmark data for one backend: the server, a database with the filled vehicle table, and two
// accessory databases.
struct Fixture {
    DbServer server;
    DbConnection vehicles;
    std::map<int, DbConnection> accessories; // by the number of rows the table starts with
    // Plates in insertion order, so plates[k] equals plateOf(k). The plate benchmarks pick their
    // search keys from here.
    QStringList plates;
};

// Builds a distinct plate for every index below 676,000. The first two letters encode i / 1000 and
// the digits encode i % 1000. For example, i = 12345 gives A, M (12), 345, V (1763 % 26 = 21) and
// V (12345 % 26 = 21), which reads "AM345VV".
QString plateOf(int i)
{
    auto letter = [](int n) { return QChar(u'A' + n % 26); };
    return QString(letter(i / 26000)) + letter(i / 1000) + QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0')) +
           letter(i / 7) + letter(i);
}

// Amounts are bound as the integer units of Amount on SQLite and as its decimal form on
// PostgreSQL.
QVariant amount(DbBackend backend, double value)
{
    const Amount a = Amount::fromDouble(value);
    return backend == DbBackend::Sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
}

// Dates are bound as ISO text on SQLite and as QDate on PostgreSQL.
QVariant date(DbBackend backend, QDate d)
{
    return backend == DbBackend::Sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
}

// Inserts Vehicles rows through one prepared statement with 26 placeholders, and appends each
// plate to the list in the same order.
void fillVehicles(const DbConnection& db, QStringList& plates)
{
    static const char* const models[] = {"FIAT PANDA 1.2 EASY",
                                         "FIAT 500 1.0 HYBRID DOLCEVITA",
                                         "LANCIA YPSILON 1.0 GOLD",
                                         "ALFA ROMEO GIULIA 2.2 SUPER",
                                         "VOLKSWAGEN GOLF 2.0 TDI STYLE",
                                         "RENAULT CLIO 1.0 TCE ZEN",
                                         "TOYOTA YARIS 1.5 HYBRID ACTIVE",
                                         "PEUGEOT 208 1.2 PURETECH ALLURE",
                                         "JEEP RENEGADE 1.6 MJT LIMITED",
                                         "FORD FIESTA 1.1 TITANIUM"};
    const DbBackend backend = db.backend();
    // Keeps all 30,000 inserts inside one transaction, which is committed at the end.
    DbTransaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare(QStringLiteral("INSERT INTO VEICOLI (TARGA, DESCRIZIONE, KM, TELAIO, MOTORE, CILINDRATA, POTENZAHP, "
                                  "POTENZAKW, PREZZO, RAPPORTO, VALUTAZIONE, NOTEE, MARCA, MODELLO, TIPO, CATEGORIA, "
                                  "COLORE, ALIMENTAZIONE, NUOVO, AZIENDALE, INVETRINA, NOLEGGIO, GARANZIA, "
                                  "IMMATRICOLAZIONE, DCARICO, DSCARICO) VALUES "
                                  "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < Vehicles; ++i) {
        // Registration dates cycle through 5,000 days from 2010-01-01, so index 5000 gets the same
        // date as index 0.
        const QDate registered = QDate(2010, 1, 1).addDays(i % 5000);
        // Values appear in the order of the column list above. IMMATRICOLAZIONE is dd/MM/yyyy text
        // on both backends, while DCARICO and DSCARICO go through date(). For i = 12, KM is 5000 +
        // 444 = 5444.
        const QVariantList values{
            plateOf(i),
            QStringLiteral("%1, %2 porte, unico proprietario, tagliandi regolari")
                .arg(QLatin1String(models[i % 10]))
                .arg(3 + i % 3),
            amount(backend, 5000 + (i * 37) % 180000),
            QStringLiteral("ZFA31200000%1").arg(i, 6, 10, QChar(u'0')),
            QStringLiteral("%1 cc benzina euro 6").arg(999 + i % 1200),
            QString::number(999 + i % 1200),
            QString::number(69 + i % 150),
            QString::number(51 + i % 110),
            amount(backend, 4900 + (i * 113) % 40000 + 0.5),
            amount(backend, 1 + i % 10),
            amount(backend, 1 + (i / 10) % 10),
            QStringLiteral("Vettura in ottime condizioni"),
            1 + i % 10,
            1 + i % 40,
            1 + i % 5,
            1 + i % 6,
            1 + i % 12,
            1 + i % 5,
            i % 7 == 0 ? 1 : 0,
            i % 11 == 0 ? 1 : 0,
            i % 3 == 0 ? 1 : 0,
            0,
            i % 2,
            registered.toString(QStringLiteral("dd/MM/yyyy")),
            date(backend, registered.addYears(3)),
            date(backend, registered.addYears(5)),
        };
        // The bound values are used by the exec below. The next pass of the loop binds a full new
        // set of 26.
        for (const QVariant& v : values)
            insert.addBindValue(v);
        if (!insert.exec())
            db.fail(insert, QStringLiteral("filling VEICOLI"));
        // Appended only after a successful exec path, so each index in plates lines up with the
        // row inserted for it.
        plates << plateOf(i);
    }
    transaction.Commit();
}

// Generates rows numbered 1 to rows inside the server itself: generate_series on PostgreSQL and a
// recursive CTE on SQLite. Each row n gets ID_CNT n / 8 and ID_EQUIPAG n % 30, so rows = 100 gives
// ID_CNT 0 to 12.
void fillAccessories(const DbConnection& db, int rows)
{
    const QString generate =
        db.backend() == DbBackend::Postgres
            ? QStringLiteral(
                  "INSERT INTO ACCESSORI (ID_CNT, ID_EQUIPAG) SELECT n / 8, n % 30 FROM generate_series(1, %1) n")
            : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                             "INSERT INTO ACCESSORI (ID_CNT, ID_EQUIPAG) SELECT n / 8, n % 30 FROM s");
    db.exec(generate.arg(rows));
}

// Creates a dealer database under the given name and returns a connection to it.
DbConnection freshDatabase(const DbServer& server, const QString& name)
{
    createDatabase(server, name, DatabaseKind::Dealer);
    return connectTo(server, name);
}

// Holds the fixtures of both backends in a function-local static. main sets each server here
// before any benchmark runs, and clears the map before returning.
std::map<DbBackend, Fixture>& fixtures()
{
    static std::map<DbBackend, Fixture> all;
    return all;
}

// Builds the fixture lazily on first use. Until vehicles leaves ErrorState(), it creates and fills
// every database; after that, later calls return the same filled databases.
Fixture& fixture(DbBackend backend)
{
    Fixture& f = fixtures()[backend];
    if (!f.vehicles.ErrorState())
        return f;
    // The process id in the name keeps these databases apart from those of other runs on the same
    // PostgreSQL server.
    const QString prefix = QStringLiteral("BENCH%1_").arg(QCoreApplication::applicationPid());
    f.vehicles = freshDatabase(f.server, prefix + QStringLiteral("VEICOLI"));
    fillVehicles(f.vehicles, f.plates);
    // These two sizes must match the arguments of BM_AppendAccessories. appendAccessories looks
    // its database up with accessories.at, which throws on any other size.
    for (int rows : {100, 300000}) {
        f.accessories[rows] = freshDatabase(f.server, prefix + QStringLiteral("ACC%1").arg(rows));
        fillAccessories(f.accessories[rows], rows);
    }
    return f;
}

// Every row of a statement, reading the plate and the description: through the recordset, and
// through a bare forward-only QSqlQuery with the column positions looked up once.
void readRows(const DbConnection& db, const QString& statement, const QVariantList& binds)
{
    DbRecordset rs;
    OpenTable(rs, db, QString(), statement, binds);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        benchmark::DoNotOptimize(rs.Fields(u"TARGA").Value());
        benchmark::DoNotOptimize(rs.Fields(u"DESCRIZIONE").Value());
    }
}

void readRowsRaw(const DbConnection& db, const QString& statement, const QVariantList& binds)
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    // With no values to bind, the statement runs directly. Otherwise it is prepared and bound in
    // order, as readRows passes them.
    if (binds.isEmpty()) {
        query.exec(statement);
    } else {
        query.prepare(statement);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        query.exec();
    }
    // Column positions are looked up once, before the loop, so each row is read by index rather
    // than by name.
    const int plate = query.record().indexOf(QStringLiteral("TARGA"));
    const int description = query.record().indexOf(QStringLiteral("DESCRIZIONE"));
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(plate));
        benchmark::DoNotOptimize(query.value(description));
    }
}

void walk(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles; // filled before the clock runs
    for (auto _ : state)
        readRows(db, walkStatement, {});
}

void walkRaw(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles; // filled before the clock runs
    for (auto _ : state)
        readRowsRaw(db, walkStatement, {});
}

// Peak heap above the start while the rows of the walk are held: our recordset against the
// bare query's rows kept as QSqlRecords.
void walkMemory(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles;
    for (auto _ : state) {
        // The fixture is already built by the line above, so filling stays out of the measured
        // peak. The inner block destroys the recordset before stop() reads the peak.
        PeakMemory::start();
        {
            DbRecordset rs;
            OpenTable(rs, db, QStringLiteral("VEICOLI"), walkStatement, QVariantList());
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                benchmark::DoNotOptimize(rs.Fields(u"TARGA").Value());
        }
        state.counters["peak_bytes"] = double(PeakMemory::stop());
    }
}

void walkMemoryRaw(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles;
    for (auto _ : state) {
        PeakMemory::start();
        {
            // Keeping every QSqlRecord holds all rows at once, as the recordset does, so the two
            // peaks compare like with like.
            QVector<QSqlRecord> rows;
            QSqlQuery query(db.database());
            query.setForwardOnly(true);
            query.exec(walkStatement);
            while (query.next())
                rows.append(query.record());
        }
        state.counters["peak_bytes"] = double(PeakMemory::stop());
    }
}

void findPlate(benchmark::State& state, DbBackend backend)
{
    Fixture& f = fixture(backend);
    // i advances by 7919 per iteration modulo Vehicles, so successive lookups land far apart:
    // 7919, 15838, 23757, then 1676.
    int i = 0;
    for (auto _ : state) {
        DbRecordset rs;
        OpenTable(rs, f.vehicles, QStringLiteral("VEICOLI"), plateStatement, {f.plates[(i += 7919) % Vehicles]});
        benchmark::DoNotOptimize(rs.Fields(u"DESCRIZIONE").Value());
    }
}

void findPlateRaw(benchmark::State& state, DbBackend backend)
{
    Fixture& f = fixture(backend);
    int i = 0;
    for (auto _ : state) {
        // The query is built, prepared and executed on every iteration, so per-lookup setup is
        // timed just as it is on the recordset side.
        QSqlQuery query(f.vehicles.database());
        query.setForwardOnly(true);
        query.prepare(plateStatement);
        query.addBindValue(f.plates[(i += 7919) % Vehicles]);
        query.exec();
        // Every row of the result, as the recordset reads it.
        const int description = query.record().indexOf(QStringLiteral("DESCRIZIONE"));
        while (query.next())
            benchmark::DoNotOptimize(query.value(description));
    }
}

const QString searchText = QStringLiteral("%GIULIA 2.2%");

void findText(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles; // filled before the clock runs
    for (auto _ : state)
        readRows(db, textStatement, {searchText, searchText});
}

void findTextRaw(benchmark::State& state, DbBackend backend)
{
    const DbConnection& db = fixture(backend).vehicles; // filled before the clock runs
    for (auto _ : state)
        readRowsRaw(db, textStatement, {searchText, searchText});
}

void appendAccessories(benchmark::State& state, DbBackend backend)
{
    // Picks the accessory database whose starting row count equals the benchmark's argument, 100
    // or 300,000.
    const DbConnection& db = fixture(backend).accessories.at(int(state.range(0)));
    for (auto _ : state) {
        DbRecordset rs;
        OpenTable(rs, db, QStringLiteral("ACCESSORI"), QStringLiteral("SELECT * FROM ACCESSORI"), QVariantList());
        for (int i = 0; i < 10; ++i) {
            rs.AddNew();
            rs.Fields(u"ID_CNT").setValue(1);
            rs.Fields(u"ID_EQUIPAG").setValue(double(i));
            rs.Update();
        }
        state.PauseTiming(); // the table keeps its starting size
        // Removes every row whose ID is above the starting count, which are the ten rows added in
        // this iteration when the starting rows are numbered up to that count. Timing is paused
        // around it so only the appends are measured.
        db.exec(QStringLiteral("DELETE FROM ACCESSORI WHERE ID > ?"), {qlonglong(state.range(0))});
        state.ResumeTiming();
    }
}

void registerAll(DbBackend backend)
{
    // The SQLite names carry no suffix, and the PostgreSQL ones end in "/postgres". pairsOf must
    // build the same names.
    const std::string suffix = backend == DbBackend::Sqlite ? "" : "/postgres";
    auto add = [&](const char* name, void (*fn)(benchmark::State&, DbBackend)) {
        return benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, backend)
            ->Unit(benchmark::kMicrosecond);
    };
    // The argument only labels the name with "/30000". walk and the other vehicle benchmarks never
    // read state.range.
    add("BM_WalkVehicles", walk)->Arg(Vehicles);
    add("BM_WalkVehiclesRaw", walkRaw)->Arg(Vehicles);
    // One iteration is enough for a peak measurement. Google Benchmark then adds "/iterations:1"
    // to the name, which pairsOf repeats.
    add("BM_WalkVehiclesMemory", walkMemory)->Arg(Vehicles)->Iterations(1);
    add("BM_WalkVehiclesMemoryRaw", walkMemoryRaw)->Arg(Vehicles)->Iterations(1);
    add("BM_FindPlate", findPlate)->Arg(Vehicles);
    add("BM_FindPlateRaw", findPlateRaw)->Arg(Vehicles);
    add("BM_FindText", findText)->Arg(Vehicles);
    add("BM_FindTextRaw", findTextRaw)->Arg(Vehicles);
    add("BM_AppendAccessories", appendAccessories)->Arg(100)->Arg(300000);
}

std::vector<BenchPair> pairsOf(DbBackend backend)
{
    const std::string s = backend == DbBackend::Sqlite ? "" : "/postgres";
    const std::string n = "/30000";
    // Each pair names two registered benchmarks to compare. The accessory pair compares the same
    // benchmark at 300,000 rows against 100, and the memory pair compares the peak_bytes counter
    // instead of time.
    return {{"BM_WalkVehicles" + s + n, "BM_WalkVehiclesRaw" + s + n, 1.5},
            {"BM_FindPlate" + s + n, "BM_FindPlateRaw" + s + n, 1.5},
            {"BM_FindText" + s + n, "BM_FindTextRaw" + s + n, 1.5},
            {"BM_AppendAccessories" + s + "/300000", "BM_AppendAccessories" + s + "/100", 1.5},
            {"BM_WalkVehiclesMemory" + s + n + "/iterations:1", "BM_WalkVehiclesMemoryRaw" + s + n + "/iterations:1",
             1.5, "peak_bytes"}};
}

} // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication must exist before the Qt SQL connections are opened.
    QCoreApplication app(argc, argv);
    registerAmountConversions();
    // SQLite database files are created in this temporary folder, which is removed when main
    // returns.
    QTemporaryDir folder;
    fixtures()[DbBackend::Sqlite].server = DbServer{DbBackend::Sqlite, folder.path(), 0, {}, {}};
    std::vector<BenchPair> pairs = pairsOf(DbBackend::Sqlite);
    registerAll(DbBackend::Sqlite);

    // PostgreSQL benchmarks are registered and paired only when a server is available. Otherwise
    // the run covers SQLite alone.
    if (const std::optional<DbServer> pg = BenchPostgresServer()) {
        fixtures()[DbBackend::Postgres].server = *pg;
        registerAll(DbBackend::Postgres);
        const auto more = pairsOf(DbBackend::Postgres);
        pairs.insert(pairs.end(), more.begin(), more.end());
    }
    // Passes the collected pairs to the run, whose status becomes the exit code.
    const int status = RunBenchmarks(argc, argv, pairs);
    // The benchmark databases go with the server's own folder; on PostgreSQL, drop them.
    if (fixtures().count(DbBackend::Postgres) && !fixtures()[DbBackend::Postgres].vehicles.ErrorState()) {
        // Names are gathered before the connections close, because they are read from those
        // connections.
        Fixture& f = fixtures()[DbBackend::Postgres];
        QStringList names{f.vehicles.database().databaseName()};
        for (auto& [rows, db] : f.accessories)
            names << db.database().databaseName();
        // PostgreSQL will not drop a database that still has open sessions, so every benchmark
        // connection is closed or released first.
        f.vehicles.CloseConnection();
        f.accessories.clear();
        f.vehicles = DbConnection();
        // The drops run from a separate connection to the server, not from one of the databases
        // being dropped.
        const DbConnection maintenance = connectToServer(f.server);
        for (const QString& name : names)
            maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }
    // Clearing the static map here closes the remaining connections while the application object
    // and temporary folder still exist.
    fixtures().clear();
    return status;
}
