// The vehicle form at 30,000 vehicles against bare QSqlQuery on the statements it sends.
#include "BenchMain.h"
#include "PeakMemory.h"
#include "core/shell/SessionState.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"
#include "storage/Amount.h"
#include "storage/DbAdmin.h"
#include "storage/OpenTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <map>

namespace {

constexpr int Vehicles = 30000;
constexpr int Catalogue = 30;
constexpr int Accessories = 300000;
constexpr int Ticks = 10;

struct Fixture {
    DbServer server;
    DbConnection db;
    QStringList plates;
};

QString plateOf(int i)
{
    auto letter = [](int n) { return QChar(u'A' + n % 26); };
    return QString(letter(i / 26000)) + letter(i / 1000) + QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0')) +
           letter(i / 7) + letter(i);
}

QString table(const DbConnection& db, const char* name)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(name));
}

void fill(Fixture& f)
{
    const DbConnection& db = f.db;
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    DbTransaction transaction(db);
    const char* const codeTables[][2] = {{"MARCHE", "MARCA"},  {"MODELLI", "MODELLO"},
                                         {"TIPI", "TIPO"},     {"CATEGORIE", "CATEGORIA"},
                                         {"COLORI", "COLORE"}, {"ALIMENTAZIONI", "ALIMENTAZIONE"}};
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
    auto amount = [sqlite](qint64 whole) {
        const Amount a{whole * Amount::Scale};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    auto date = [sqlite](QDate d) { return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); };
    for (int i = 0; i < Vehicles; ++i) {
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
        f.plates << plateOf(i);
    }
    // Ten fittings for each vehicle, 300,000 rows in all.
    db.exec((sqlite ? QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                     "INSERT INTO %2 (ID_CNT, ID_EQUIPAG) SELECT n / %3 + 1, n % %3 + 1 FROM s")
                    : QStringLiteral("INSERT INTO %2 (ID_CNT, ID_EQUIPAG) SELECT n / %3 + 1, n % %3 + 1 "
                                     "FROM generate_series(0, %1) n"))
                .arg(Accessories - 1)
                .arg(table(db, "ACCESSORI"))
                .arg(Ticks));
    transaction.Commit();
}

std::map<DbBackend, Fixture>& fixtures()
{
    static std::map<DbBackend, Fixture> all;
    return all;
}

// The session on the filled database, with its shared recordsets reset as a new session has them.
Fixture& session(DbBackend backend)
{
    Fixture& f = fixtures()[backend];
    if (f.db.ErrorState()) {
        const QString name = QStringLiteral("BENCHV%1").arg(QCoreApplication::applicationPid());
        createDatabase(f.server, name, DatabaseKind::Dealer);
        f.db = connectTo(f.server, name);
        fill(f);
    }
    Session() = SessionState();
    Session().Connection = f.db;
    return f;
}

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

QSqlQuery run(const DbConnection& db, const QString& statement, const QVariantList& binds)
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    query.exec();
    return query;
}

// The exact-plate statement and the vehicle's equipment, as a load reads them.
void findPlateRaw(const DbConnection& db, const QString& plate)
{
    QSqlQuery vehicle =
        run(db, QStringLiteral("SELECT ALL * FROM %1 WHERE TARGA = ?").arg(table(db, "VEICOLI")), {plate});
    vehicle.next();
    const QVariant id = vehicle.value(vehicle.record().indexOf(QStringLiteral("ID_CNT")));
    for (int i = 0; i < vehicle.record().count(); ++i)
        benchmark::DoNotOptimize(vehicle.value(i));
    QSqlQuery fitted =
        run(db, QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ? ORDER BY ID").arg(table(db, "ACCESSORI")), {id});
    while (fitted.next())
        benchmark::DoNotOptimize(fitted.value(2));
}

void enter(QWidget* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::processEvents();
}

void findInForm(VehicleForm& form, const QString& plate)
{
    form.searchBox->setFocus();
    form.searchBox->setText(plate);
    enter(form.searchBox);
}

void openForm(benchmark::State& state, DbBackend backend)
{
    session(backend);
    for (auto _ : state) {
        VehicleForm form;
        form.show();
        QCoreApplication::processEvents();
    }
}

void walkVehiclesRaw(benchmark::State& state, DbBackend backend)
{
    const DbConnection db = session(backend).db;
    for (auto _ : state)
        walkRaw(db);
}

void findPlateInForm(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    VehicleForm form;
    form.show();
    int i = 0;
    for (auto _ : state)
        findInForm(form, f.plates[(i += 7919) % Vehicles]);
}

void findPlateStatementsRaw(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    int i = 0;
    for (auto _ : state)
        findPlateRaw(f.db, f.plates[(i += 7919) % Vehicles]);
}

void saveClick(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    VehicleForm form;
    form.show();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        findInForm(form, f.plates[(i += 7919) % Vehicles]);
        state.ResumeTiming();
        form.saveButton->click();
    }
}

// Two walks and the statements a save of a vehicle with ten fittings sends.
void saveStatementsRaw(benchmark::State& state, DbBackend backend)
{
    Fixture& f = session(backend);
    const DbConnection& db = f.db;
    int i = 0;
    for (auto _ : state) {
        const int id = (i += 7919) % Vehicles + 1;
        db.exec(QStringLiteral("BEGIN"));
        run(db, QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(table(db, "ACCESSORI")), {id});
        for (int tick = 1; tick <= Ticks; ++tick)
            run(db, QStringLiteral("INSERT INTO %1 (ID_CNT, ID_EQUIPAG) VALUES (?, ?)").arg(table(db, "ACCESSORI")),
                {id, tick});
        run(db,
            QStringLiteral("UPDATE %1 SET PREZZO = PREZZO, VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ?")
                .arg(table(db, "VEICOLI")),
            {id});
        db.exec(QStringLiteral("COMMIT"));
        walkRaw(db);
        walkRaw(db);
    }
}

// Peak heap above the start while the form is open, next to the recordset of all vehicles alone.
void formMemory(benchmark::State& state, DbBackend backend)
{
    session(backend);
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

void recordsetMemory(benchmark::State& state, DbBackend backend)
{
    const DbConnection db = session(backend).db;
    for (auto _ : state) {
        PeakMemory::start();
        {
            DbRecordset rs;
            OpenTable(rs, db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
            benchmark::DoNotOptimize(rs.RecordCount());
        }
        state.counters["peak_bytes"] = double(PeakMemory::stop());
    }
}

void registerAll(DbBackend backend)
{
    const std::string suffix = backend == DbBackend::Sqlite ? "" : "/postgres";
    auto add = [&](const char* name, void (*fn)(benchmark::State&, DbBackend)) {
        return benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, backend)
            ->Unit(benchmark::kMillisecond)
            ->Arg(Vehicles);
    };
    add("BM_OpenVehicleForm", openForm);
    add("BM_WalkVehiclesRaw", walkVehiclesRaw);
    add("BM_SaveVehicleClick", saveClick);
    add("BM_SaveVehicleClickRaw", saveStatementsRaw);
    add("BM_FindPlateInForm", findPlateInForm);
    add("BM_FindPlateRaw", findPlateStatementsRaw);
    add("BM_VehicleFormMemory", formMemory)->Iterations(1);
    add("BM_VehicleRecordsetMemory", recordsetMemory)->Iterations(1);
}

std::vector<BenchPair> pairsOf(DbBackend backend)
{
    const std::string s = backend == DbBackend::Sqlite ? "" : "/postgres";
    const std::string n = "/30000";
    const std::string once = n + "/iterations:1";
    return {{"BM_OpenVehicleForm" + s + n, "BM_WalkVehiclesRaw" + s + n, 2.0},
            {"BM_SaveVehicleClick" + s + n, "BM_SaveVehicleClickRaw" + s + n, 1.5},
            {"BM_FindPlateInForm" + s + n, "BM_FindPlateRaw" + s + n, 1.5},
            {"BM_VehicleFormMemory" + s + once, "BM_VehicleRecordsetMemory" + s + once, 2.0, "peak_bytes"}};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    QTemporaryDir folder;
    fixtures()[DbBackend::Sqlite].server = DbServer{DbBackend::Sqlite, folder.path(), 0, {}, {}};
    std::vector<BenchPair> pairs = pairsOf(DbBackend::Sqlite);
    registerAll(DbBackend::Sqlite);

    const QUrl pg(qEnvironmentVariable("VELTRIS_PG"));
    if (!pg.isEmpty() && pg.isValid()) {
        fixtures()[DbBackend::Postgres].server =
            DbServer{DbBackend::Postgres, pg.host(), pg.port(5432), pg.userName(), pg.password()};
        registerAll(DbBackend::Postgres);
        const auto more = pairsOf(DbBackend::Postgres);
        pairs.insert(pairs.end(), more.begin(), more.end());
    }
    const int status = RunBenchmarks(argc, argv, pairs);
    Session() = SessionState();
    if (fixtures().count(DbBackend::Postgres) && !fixtures()[DbBackend::Postgres].db.ErrorState()) {
        Fixture& f = fixtures()[DbBackend::Postgres];
        const QString name = f.db.database().databaseName();
        f.db.CloseConnection();
        f.db = DbConnection();
        connectToServer(f.server).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }
    fixtures().clear();
    return status;
}
