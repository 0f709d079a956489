// The register of documents on 100,000 documents of a year: opened as the window opens it,
// against the bare query of the same statement; and exported as .xlsx, against a bare
// libxlsxwriter write of the same cells.
#include "BenchMain.h"
#include "BenchServer.h"
#include "core/printing/Spreadsheet.h"
#include "core/sales/DocumentRegister.h"
#include "gui/sales/DocumentRegisterWindow.h"
#include "storage/DbAdmin.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <xlsxwriter.h>

namespace {

constexpr int Documents = 100000;
constexpr int Year = 2026;

struct Fixture {
    DbServer server;
    DbConnection db;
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

// A year of documents: nine invoices in ten under the margin scheme or with VAT, the rest
// credit notes; a vehicle for one in two.
void fill(const DbConnection& db)
{
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    db.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    QSqlQuery vehicle(db.database());
    vehicle.prepare(QStringLiteral("INSERT INTO %1 (ID_CNT, TARGA) VALUES (?, ?)").arg(table(db, "VEICOLI")));
    QSqlQuery document(db.database());
    document.prepare(QStringLiteral("INSERT INTO %1 (ID, TIPO, ANNO, NUMERO, DATA, PROGRESSIVO, NOMEFILE, ID_CNT, "
                                    "CLIENTE, REGIMEIVA, TOTALE, IMPONIBILE, IMPOSTA, XML, STATO) VALUES "
                                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(table(db, "FATTURE")));
    const auto amount = [sqlite](qint64 cents) {
        const Amount a{cents * (Amount::Scale / 100)};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    for (int i = 1; i <= Documents; ++i) {
        const bool note = i % 10 == 0;
        const bool margin = i % 3 == 0;
        const QDate date = QDate(Year, 1, 1).addDays((i - 1) * 365 / Documents);
        if (i % 2 == 0) {
            vehicle.addBindValue(i);
            vehicle.addBindValue(QStringLiteral("GA%1AA").arg(i, 6, 10, QLatin1Char('0')));
            vehicle.exec();
        }
        const qint64 total = 500000 + i * 7;
        const qint64 taxable = margin ? total : (total * 100 + 61) / 122;
        for (const QVariant& value :
             {QVariant(i), QVariant(note ? QStringLiteral("TD04") : QStringLiteral("TD01")), QVariant(Year),
              QVariant(note ? i / 10 : i - i / 10),
              sqlite ? QVariant(date.toString(Qt::ISODate)) : QVariant(date), QVariant(i),
              QVariant(QStringLiteral("IT02456780713_%1.xml").arg(QString::number(i, 36).toUpper(), 5, u'0')),
              i % 2 == 0 ? QVariant(i) : QVariant(), QVariant(QStringLiteral("CLIENTE NUMERO %1 S.R.L.").arg(i)),
              QVariant(margin ? QStringLiteral("MARGINE") : QStringLiteral("IVA22")), amount(total), amount(taxable),
              amount(total - taxable), QVariant(QStringLiteral("<x/>")),
              i % 4 == 0 ? QVariant(QStringLiteral("CONSEGNATA")) : QVariant()})
            document.addBindValue(value);
        document.exec();
    }
    db.exec(QStringLiteral("COMMIT"));
}

Fixture& fixture(DbBackend backend)
{
    Fixture& f = fixtures()[backend];
    if (f.db.ErrorState()) {
        const QString name = QStringLiteral("BENCHR%1").arg(QCoreApplication::applicationPid());
        createDatabase(f.server, name, DatabaseKind::Dealer);
        f.db = connectTo(f.server, name);
        fill(f.db);
    }
    return f;
}

const RegisterFilter Filter{Year, {}, {}};

void openRegister(benchmark::State& state, DbBackend backend)
{
    Fixture& f = fixture(backend);
    DocumentList list;
    for (auto _ : state) {
        DbRecordset rows;
        OpenDocumentRegister(rows, f.db, Filter);
        list.fill(RegisterRows(rows));
        benchmark::DoNotOptimize(list.rowCount());
    }
}

// The same statement through a bare forward-only query, every value of every row read into
// the rows the window keeps.
void openRegisterRaw(benchmark::State& state, DbBackend backend)
{
    Fixture& f = fixture(backend);
    const bool sqlite = backend == DbBackend::Sqlite;
    for (auto _ : state) {
        QSqlQuery query(f.db.database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT f.ID, f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, v.TARGA, f.IMPONIBILE, "
                                     "f.IMPOSTA, f.TOTALE, f.REGIMEIVA, f.NOMEFILE, f.STATO, f.RILETTA FROM %1 f "
                                     "LEFT JOIN %2 v ON v.ID_CNT = f.ID_CNT WHERE f.ANNO = ? ORDER BY f.DATA DESC, "
                                     "f.ID DESC")
                          .arg(table(f.db, "FATTURE"), table(f.db, "VEICOLI")));
        query.addBindValue(Year);
        query.exec();
        std::vector<RegisterRow> rows;
        const auto amount = [sqlite](const QVariant& v) {
            return sqlite ? Amount{v.toLongLong()} : Amount::fromDecimal(v.toString()).value_or(Amount{});
        };
        while (query.next()) {
            RegisterRow row;
            row.key = query.value(0);
            row.kind = query.value(1).toString();
            row.number = query.value(2).toString();
            row.date = sqlite ? QDate::fromString(query.value(3).toString(), Qt::ISODate) : query.value(3).toDate();
            row.buyer = query.value(4).toString();
            row.plate = query.value(5).toString();
            row.taxable = amount(query.value(6));
            row.tax = amount(query.value(7));
            row.total = amount(query.value(8));
            row.treatment = query.value(9).toString();
            row.fileName = query.value(10).toString();
            row.state = query.value(11).toString();
            row.readBack = query.value(12).toInt() != 0;
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

std::vector<RegisterRow>& shownRows(DbBackend backend)
{
    static std::map<DbBackend, std::vector<RegisterRow>> rows;
    if (!rows.count(backend)) {
        DbRecordset found;
        OpenDocumentRegister(found, fixture(backend).db, Filter);
        rows[backend] = RegisterRows(found);
    }
    return rows[backend];
}

void exportRegister(benchmark::State& state, DbBackend backend)
{
    const std::vector<RegisterRow>& rows = shownRows(backend);
    QTemporaryDir folder;
    for (auto _ : state)
        WriteXlsx(RegisterSheet(rows, Filter), folder.filePath(QStringLiteral("registro.xlsx")));
}

// The same cells written straight through libxlsxwriter, from the same sheet.
void exportRegisterRaw(benchmark::State& state, DbBackend backend)
{
    const Sheet sheet = RegisterSheet(shownRows(backend), Filter);
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("registro.xlsx")));
    const QByteArray tmp = QFile::encodeName(folder.path());
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmp.constData());
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        lxw_format* day = workbook_add_format(book);
        format_set_num_format(day, "dd/mm/yyyy");
        lxw_row_t r = 0;
        worksheet_write_string(ws, r++, 0, sheet.title.toUtf8().constData(), bold);
        for (qsizetype c = 0; c < sheet.headers.size(); ++c)
            worksheet_write_string(ws, r, lxw_col_t(c), sheet.headers[c].toUtf8().constData(), bold);
        ++r;
        for (const QList<SheetRow>* part : {&sheet.rows, &sheet.totals})
            for (const SheetRow& row : *part) {
                for (qsizetype c = 0; c < row.size(); ++c) {
                    const SheetCell& cell = row[c];
                    if (const auto* text = std::get_if<QString>(&cell))
                        worksheet_write_string(ws, r, lxw_col_t(c), text->toUtf8().constData(), nullptr);
                    else if (const auto* a = std::get_if<Amount>(&cell))
                        worksheet_write_number(ws, r, lxw_col_t(c), a->toDouble(), money);
                    else if (const auto* d = std::get_if<QDate>(&cell)) {
                        lxw_datetime when{d->year(), d->month(), d->day(), 0, 0, 0};
                        worksheet_write_datetime(ws, r, lxw_col_t(c), &when, day);
                    }
                }
                ++r;
            }
        workbook_close(book);
    }
}

void registerAll(DbBackend backend)
{
    const std::string suffix = backend == DbBackend::Sqlite ? "" : "/postgres";
    using Run = void (*)(benchmark::State&, DbBackend);
    const std::pair<const char*, Run> runs[] = {{"BM_OpenRegister", openRegister},
                                                {"BM_OpenRegisterRaw", openRegisterRaw},
                                                {"BM_ExportRegister", exportRegister},
                                                {"BM_ExportRegisterRaw", exportRegisterRaw}};
    for (const auto& [name, fn] : runs)
        benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, backend)
            ->Unit(benchmark::kMillisecond)
            ->Arg(Documents)
            ->Iterations(5);
}

std::vector<BenchPair> pairsOf(DbBackend backend)
{
    const std::string s = backend == DbBackend::Sqlite ? "" : "/postgres";
    const std::string n = "/100000/iterations:5";
    return {{"BM_OpenRegister" + s + n, "BM_OpenRegisterRaw" + s + n, 1.5},
            {"BM_ExportRegister" + s + n, "BM_ExportRegisterRaw" + s + n, 1.5}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
