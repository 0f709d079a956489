// The registers of the used-car business at 30,000 vehicles with 50,000 costs and a year of
// sales: the period report and the stock book, each read and written as .xlsx and as a PDF,
// against the bare statements read through QSqlQuery plus a bare write of the same sheets
// (libxlsxwriter's own calls; the same table drawn with libharu's own calls).
#include "BenchMain.h"
#include "BenchServer.h"
#include "RawPdf.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/printing/Spreadsheet.h"
#include "core/printing/TableDocument.h"
#include "core/purchases/Registers.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "storage/DbAdmin.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <xlsxwriter.h>

namespace {

// Benchmarks the period report and the stock book, each written as .xlsx and as PDF by the
// program's own code, against bare runs. A bare run sends comparable statements through QSqlQuery
// and writes the same sheets with libxlsxwriter and libharu directly. Each backend gets one
// Fixture, built and filled once on first use and shared through fixtures() by every benchmark of
// that backend. The bare runs build their sheets once through the program's own read, outside the
// timing, so each timed round only reads and writes. main registers the SQLite runs, adds
// PostgreSQL ones when a server is offered, pairs each program run with its bare twin for
// RunBenchmarks, and drops the PostgreSQL database afterwards.
constexpr int Vehicles = 30000;
constexpr int Costs = 50000;
// Sales and documents fall in Year; loads start on 1 January of Year - 1 and spread over 700 days
// from there.
constexpr int Year = 2026;

// Open accepts any path and reports success without doing anything.
class NoViewer final : public PdfViewer {
public:
    bool Open(const QString&) override { return true; }
};

// One backend's server description and its connection: main sets server, and fixture() sets db on
// first use.
struct Fixture {
    DbServer server;
    DbConnection db;
};

// A function-local static, so the map exists before any benchmark asks for it. main clears it
// itself, so the connections close while the application object still lives.
std::map<DbBackend, Fixture>& fixtures()
{
    static std::map<DbBackend, Fixture> all;
    return all;
}

// Gives the table name as the backend must write it in SQL.
QString table(const DbConnection& db, const char* name)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(name));
}

// 30,000 vehicles loaded through two years, each bought (one in six with deductible VAT);
// 50,000 costs; two in five sold in the year, two thirds of those under the margin scheme, one
// sale in twenty reversed.
void fill(const DbConnection& db)
{
    // Every insert below binds its values positionally, in the order of the prepared column lists.
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    // SQLite gets amounts as integer units scaled by Amount::Scale, other backends as a decimal.
    // For example, 5500 euros become 5500 * Amount::Scale units.
    const auto amount = [sqlite](qint64 euros) {
        const Amount a{euros * Amount::Scale};
        return sqlite ? QVariant(a.units) : QVariant(a.toDecimal());
    };
    // Dates go to SQLite as ISO text, so later range queries compare them as strings against the
    // ISO binds of rangeBinds.
    const auto date = [sqlite](const QDate& d) { return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); };
    // One transaction covers the more than 110,000 inserts. On SQLite, BEGIN IMMEDIATE takes the
    // write lock at once.
    db.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    QSqlQuery vehicle(db.database());
    vehicle.prepare(QStringLiteral("INSERT INTO %1 (ID_CNT, TARGA, DESCRIZIONE, DCARICO, ID_FATTURA, DVENDITA) VALUES "
                                   "(?,?,?,?,?,?)")
                        .arg(table(db, "VEICOLI")));
    QSqlQuery purchase(db.database());
    purchase.prepare(QStringLiteral("INSERT INTO %1 (ID, ID_CNT, DATA, VENDITORE, TIPO, PREZZO, NUMERODOC) VALUES "
                                    "(?,?,?,?,?,?,?)")
                         .arg(table(db, "ACQUISTI")));
    QSqlQuery cost(db.database());
    cost.prepare(QStringLiteral("INSERT INTO %1 (ID, ID_CNT, DATA, DESCRIZIONE, IMPORTO, IVADETRATTA) VALUES "
                                "(?,?,?,?,?,?)")
                     .arg(table(db, "COSTI")));
    QSqlQuery document(db.database());
    document.prepare(QStringLiteral("INSERT INTO %1 (ID, TIPO, ANNO, NUMERO, DATA, PROGRESSIVO, ID_CNT, CLIENTE, "
                                    "REGIMEIVA, TOTALE, IMPONIBILE, IMPOSTA) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(table(db, "FATTURE")));
    const QDate start(Year - 1, 1, 1);
    // documents numbers every document and is bound both as ID and as PROGRESSIVO, while invoices
    // and notes number the TD01 and TD04 series separately.
    int documents = 0;
    int invoices = 0;
    int notes = 0;
    for (int i = 1; i <= Vehicles; ++i) {
        // Load days rise from 0 for i = 1 to 699 for i = 30000. For example, i = 15000 gives 14999
        // * 700 / 30000 = 349.
        const QDate loaded = start.addDays((i - 1) * 700 / Vehicles);
        // Only vehicles loaded in the year before Year can be sold, which holds up to i = 15643
        // (15642 * 700 / 30000 = 364). Of those, a remainder of 0 or 1 modulo 5 picks two in five.
        const bool sold = i % 5 < 2 && loaded.year() == Year - 1;
        // Sale days run 0..359 days into Year, so every sale date lies inside Year.
        const QDate soldOn = QDate(Year, 1, 1).addDays(i % 360);
        const bool margin = i % 3 != 0;
        // withVat (i % 6 == 0) implies i % 3 == 0, so a withVat vehicle is never margin, and
        // margin && !withVat below equals margin.
        const bool withVat = i % 6 == 0;
        const qint64 price = 4000 + i % 9000;
        // For example, i = 1 gives price 4001 and sale 4001 + 1500 - 1 = 5500.
        const qint64 sale = price + 1500 - i % 2500;
        QVariant invoice;
        if (sold) {
            ++documents;
            // The vehicle row keeps this invoice's ID, taken before a credit note bumps the
            // counter again.
            invoice = documents;
            ++invoices;
            // A margin sale is taxable whole. Otherwise taxable = sale * 100 / 122 with integer
            // division, so a sale of 10000 splits into 8196 taxable and 1804 tax.
            const qint64 taxable = margin && !withVat ? sale : sale * 100 / 122;
            for (const QVariant& value :
                 {QVariant(documents), QVariant(QStringLiteral("TD01")), QVariant(Year), QVariant(invoices),
                  date(soldOn), QVariant(documents), QVariant(i), QVariant(QStringLiteral("CLIENTE %1").arg(i)),
                  QVariant(margin && !withVat ? QStringLiteral("MARGINE") : QStringLiteral("IVA22")), amount(sale),
                  amount(taxable), amount(sale - taxable)})
                document.addBindValue(value);
            document.exec();
            // Sold vehicles with i % 20 == 1 (1, 21, 41 and so on) also get a TD04 note three days
            // after the sale, with the same amounts and its own note number.
            if (i % 20 == 1) {
                ++documents;
                ++notes;
                for (const QVariant& value :
                     {QVariant(documents), QVariant(QStringLiteral("TD04")), QVariant(Year), QVariant(notes),
                      date(soldOn.addDays(3)), QVariant(documents), QVariant(i),
                      QVariant(QStringLiteral("CLIENTE %1").arg(i)),
                      QVariant(margin && !withVat ? QStringLiteral("MARGINE") : QStringLiteral("IVA22")), amount(sale),
                      amount(taxable), amount(sale - taxable)})
                    document.addBindValue(value);
                document.exec();
            }
        }
        // The plate is GA, i zero-padded to six digits, then AA, e.g. GA000042AA for i = 42.
        // Unsold vehicles bind a null invoice and a null sale date.
        for (const QVariant& value : {QVariant(i), QVariant(QStringLiteral("GA%1AA").arg(i, 6, 10, QLatin1Char('0'))),
                                      QVariant(QStringLiteral("VETTURA DI PROVA NUMERO %1").arg(i)), date(loaded),
                                      invoice, sold ? date(soldOn) : QVariant()})
            vehicle.addBindValue(value);
        vehicle.exec();
        // The purchase type is IVA for withVat, PRIVATO for margin and MARGINE for the remaining
        // multiples of 3. Only IVA purchases carry a document number, and sellers repeat over 500
        // names.
        for (const QVariant& value :
             {QVariant(i), QVariant(i), date(loaded), QVariant(QStringLiteral("VENDITORE %1").arg(i % 500)),
              QVariant(withVat  ? QStringLiteral("IVA")
                       : margin ? QStringLiteral("PRIVATO")
                                : QStringLiteral("MARGINE")),
              amount(price), withVat ? QVariant(QStringLiteral("FT %1").arg(i)) : QVariant()})
            purchase.addBindValue(value);
        purchase.exec();
    }
    for (int c = 1; c <= Costs; ++c) {
        // 7 and 30000 share no factor, so c = 1..30000 reaches every vehicle once and c above
        // 30000 reaches 20000 of them again. For example, c = 1 gives vehicle 8.
        const int v = 1 + (c * 7) % Vehicles;
        // Each cost is dated on its vehicle's load day plus c % 20 days, amounts run from 50 to
        // 749 euros, and every third cost is flagged in IVADETRATTA.
        for (const QVariant& value :
             {QVariant(c), QVariant(v), date(start.addDays((v - 1) * 700 / Vehicles + c % 20)),
              QVariant(QStringLiteral("RIPARAZIONE")), amount(50 + c % 700), QVariant(c % 3 == 0 ? 1 : 0)})
            cost.addBindValue(value);
        cost.exec();
    }
    db.exec(QStringLiteral("COMMIT"));
}

Fixture& fixture(DbBackend backend)
{
    // operator[] creates an empty Fixture for a backend not yet in the map.
    Fixture& f = fixtures()[backend];
    // The database is created and filled only while the stored connection reports ErrorState, so
    // later calls reuse it. The process id in the name keeps runs against one server apart.
    if (f.db.ErrorState()) {
        const QString name = QStringLiteral("BENCHU%1").arg(QCoreApplication::applicationPid());
        createDatabase(f.server, name, DatabaseKind::Dealer);
        f.db = connectTo(f.server, name);
        fill(f.db);
    }
    return f;
}

// The Year-kind period containing 1 June of Year; its from and to bound every range read below.
const Period TheYear = PeriodContaining(PeriodKind::Year, QDate(Year, 6, 1));

// Created on first use and removed with its contents at exit. writeXlsxBare also uses it as
// libxlsxwriter's tmpdir.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Each run rewrites the same name here, so outputs never pile up.
QString out(const char* name)
{
    return folder().filePath(QString::fromLatin1(name));
}

// The statements of the period report and of the stock book, sent bare, every value read.
void readBare(const DbConnection& db, const QStringList& statements, const QVariantList& binds)
{
    const bool sqlite = db.backend() == DbBackend::Sqlite;
    qint64 sum = 0;
    for (const QString& statement : statements) {
        QSqlQuery query(db.database());
        // Forward-only, so the driver need not keep rows already read.
        query.setForwardOnly(true);
        query.prepare(statement);
        // Binds cycle over the placeholders, so each pair of '?' in a statement gets from, then
        // to, from rangeBinds.
        for (qsizetype i = 0; i < statement.count(u'?'); ++i)
            query.addBindValue(binds[i % binds.size()]);
        query.exec();
        const int columns = query.record().count();
        while (query.next())
            for (int c = 0; c < columns; ++c) {
                const QVariant v = query.value(c);
                // Every value is folded into sum, and sum goes to DoNotOptimize, so no read can be
                // skipped. SQLite values are added as integers, other backends' by text length.
                sum += sqlite ? v.toLongLong() : v.toString().size();
            }
    }
    benchmark::DoNotOptimize(sum);
}

QStringList reportStatements(const DbConnection& db)
{
    // The subquery picks the vehicle ids of MARGINE documents dated in the range; its two
    // placeholders are the only ones in the first two statements.
    const QString f = table(db, "FATTURE"), v = table(db, "VEICOLI"), a = table(db, "ACQUISTI"), c = table(db, "COSTI");
    const QString sold =
        QStringLiteral("SELECT ID_CNT FROM %1 WHERE DATA >= ? AND DATA <= ? AND REGIMEIVA = 'MARGINE'").arg(f);
    // In order: purchases and costs of those vehicles; all documents of the range with their
    // vehicle; non-IVA purchases of the range; and costs of the range on vehicles bought other
    // than IVA.
    return {
        QStringLiteral("SELECT ID_CNT, PREZZO FROM %1 WHERE ID_CNT IN (%2)").arg(a, sold),
        QStringLiteral("SELECT ID_CNT, IMPORTO, IVADETRATTA FROM %1 WHERE ID_CNT IN (%2)").arg(c, sold),
        QStringLiteral("SELECT f.ID, f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, f.ID_CNT, f.REGIMEIVA, f.IMPONIBILE, "
                       "f.IMPOSTA, f.TOTALE, v.TARGA, v.DESCRIZIONE FROM %1 f LEFT JOIN %2 v ON v.ID_CNT = f.ID_CNT "
                       "WHERE f.DATA >= ? AND f.DATA <= ? ORDER BY f.DATA, f.ID")
            .arg(f, v),
        QStringLiteral(
            "SELECT a.ID, a.DATA, a.VENDITORE, a.TIPO, a.PREZZO, a.NUMERODOC, v.TARGA, v.DESCRIZIONE FROM %1 "
            "a LEFT JOIN %2 v ON v.ID_CNT = a.ID_CNT WHERE a.DATA >= ? AND a.DATA <= ? AND a.TIPO <> 'IVA' "
            "ORDER BY a.DATA, a.ID")
            .arg(a, v),
        QStringLiteral("SELECT c.IMPORTO, c.IVADETRATTA FROM %1 c JOIN %2 a ON a.ID_CNT = c.ID_CNT WHERE c.DATA >= ? "
                       "AND c.DATA <= ? AND a.TIPO <> 'IVA'")
            .arg(c, a),
    };
}

QStringList stockStatements(const DbConnection& db)
{
    const QString f = table(db, "FATTURE"), v = table(db, "VEICOLI"), a = table(db, "ACQUISTI");
    // Purchases of vehicles loaded in the range, those vehicles themselves, and documents dated in
    // the range with their vehicle.
    return {
        QStringLiteral("SELECT a.ID_CNT, a.VENDITORE, a.NUMERODOC, a.PREZZO, a.TIPO, a.ID_FATTURA FROM %1 a JOIN %2 v "
                       "ON v.ID_CNT = a.ID_CNT WHERE v.DCARICO >= ? AND v.DCARICO <= ?")
            .arg(a, v),
        QStringLiteral("SELECT ID_CNT, TARGA, DESCRIZIONE, DCARICO FROM %1 WHERE DCARICO >= ? AND DCARICO <= ?").arg(v),
        QStringLiteral("SELECT f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, f.TOTALE, v.TARGA, v.DESCRIZIONE FROM %1 f LEFT "
                       "JOIN %2 v ON v.ID_CNT = f.ID_CNT WHERE f.DATA >= ? AND f.DATA <= ?")
            .arg(f, v),
    };
}

QVariantList rangeBinds(const DbConnection& db)
{
    // SQLite dates are ISO text, so its binds must be ISO strings for the comparisons to order as
    // dates. Other backends get QDate values.
    if (db.backend() == DbBackend::Sqlite)
        return {TheYear.from.toString(Qt::ISODate), TheYear.to.toString(Qt::ISODate)};
    return {TheYear.from, TheYear.to};
}

// The sheets as the program makes them, once, for the bare writes.
const QList<Sheet>& reportSheets(DbBackend backend)
{
    // Built once per backend through the program's own read and layout, before any timed loop.
    // References into a std::map stay valid when the other backend's entry is added later.
    static std::map<DbBackend, QList<Sheet>> sheets;
    if (!sheets.count(backend))
        sheets[backend] = PeriodReportSheets(ReadPeriodReport(fixture(backend).db, TheYear, MarginMethod::Analytic));
    return sheets[backend];
}

const QList<Sheet>& stockSheets(DbBackend backend)
{
    // Caches the same way, holding the single stock-book sheet in a one-element list.
    static std::map<DbBackend, QList<Sheet>> sheets;
    if (!sheets.count(backend))
        sheets[backend] = {
            StockBookSheet(ReadStockBook(fixture(backend).db, TheYear.from, TheYear.to), TheYear.from, TheYear.to)};
    return sheets[backend];
}

void writeXlsxBare(const QList<Sheet>& sheets, const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const QByteArray tmp = QFile::encodeName(folder().path());
    // Zero-initialised, so unset options keep their defaults. constant_memory makes libxlsxwriter
    // stream rows, which needs them written in ascending order, as the loops below do.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // tmp lives until the function returns, after workbook_close, so this pointer stays valid for
    // the workbook's whole life.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "dd/mm/yyyy");
    // Row 0 holds the title and row 1 the headers; data rows and then totals follow with no gap.
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        lxw_row_t r = 0;
        worksheet_write_string(ws, r++, 0, sheet.title.toUtf8().constData(), bold);
        for (qsizetype c = 0; c < sheet.headers.size(); ++c)
            worksheet_write_string(ws, r, lxw_col_t(c), sheet.headers[c].toUtf8().constData(), bold);
        ++r;
        for (const QList<SheetRow>* part : {&sheet.rows, &sheet.totals})
            for (const SheetRow& row : *part) {
                for (qsizetype c = 0; c < row.size(); ++c) {
                    const SheetCell& cell = row[c];
                    // Amounts get the two-decimal money format and dates an Excel date at
                    // midnight. A cell holding any other alternative is left empty.
                    if (const auto* text = std::get_if<QString>(&cell))
                        worksheet_write_string(ws, r, lxw_col_t(c), text->toUtf8().constData(), nullptr);
                    else if (const auto* whole = std::get_if<qint64>(&cell))
                        worksheet_write_number(ws, r, lxw_col_t(c), double(*whole), nullptr);
                    else if (const auto* a = std::get_if<Amount>(&cell))
                        worksheet_write_number(ws, r, lxw_col_t(c), a->toDouble(), money);
                    else if (const auto* d = std::get_if<QDate>(&cell)) {
                        lxw_datetime when{d->year(), d->month(), d->day(), 0, 0, 0};
                        worksheet_write_datetime(ws, r, lxw_col_t(c), &when, day);
                    }
                }
                ++r;
            }
    }
    workbook_close(book);
}

// Gives the text a PDF cell shows: amounts through EuroText, dates as day/month/year, and an empty
// string for anything else.
QString cellText(const SheetCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return *text;
    if (const auto* whole = std::get_if<qint64>(&cell))
        return QString::number(*whole);
    if (const auto* amount = std::get_if<Amount>(&cell))
        return EuroText(*amount);
    if (const auto* date = std::get_if<QDate>(&cell))
        return date->toString(QStringLiteral("dd/MM/yyyy"));
    return {};
}

// The same pages drawn with libharu's calls: the titles, the column names, each row's cells
// in their columns (texts cut to fit, amounts on the right), the running sums, the page number.
void writePdfBare(const QList<Sheet>& sheets, const QString& file)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_Font bold = HPDF_GetFont(doc, "Times-Bold", "WinAnsiEncoding");
    HPDF_Font regular = HPDF_GetFont(doc, "Times-Roman", "WinAnsiEncoding");
    // x and y are centimetres from the left and top edges. y is flipped against 20.9, and both are
    // scaled by kCm.
    const auto text = [](HPDF_Page page, HPDF_Font font, double size, double x, double y, const QString& s, bool right,
                         double width) {
        // Latin-1 bytes, to suit the WinAnsiEncoding fonts.
        QByteArray bytes = s.toLatin1();
        HPDF_Page_SetFontAndSize(page, font, float(size));
        // With width > 0, trailing bytes drop until the text fits width centimetres; width 0 draws
        // the text whole.
        while (width > 0 && !bytes.isEmpty() && HPDF_Page_TextWidth(page, bytes.constData()) > width * kCm)
            bytes.chop(1);
        // Right-aligned text ends at x because it starts its own width to the left.
        const float w = right ? HPDF_Page_TextWidth(page, bytes.constData()) : 0;
        HPDF_Page_BeginText(page);
        HPDF_Page_TextOut(page, float(x * kCm) - w, float((20.9 - y) * kCm), bytes.constData());
        HPDF_Page_EndText(page);
    };
    int pages = 0;
    // The total is counted first for the "DI" part of each footer: rows / TableRowsNextPage
    // rounded up, at least 1 per sheet. At 40 rows a page, 81 rows give (81 + 39) / 40 = 3.
    for (const Sheet& sheet : sheets)
        pages += std::max<int>(1, int(sheet.rows.size() + TableRowsNextPage - 1) / TableRowsNextPage);
    int number = 0;
    for (const Sheet& sheet : sheets) {
        double total = 0;
        for (double w : sheet.widths)
            total += w;
        // Widths are scaled to share 27.7 cm from 1 cm, so the last edge is 28.7. Widths {1, 3}
        // give edges 1, 7.925 and 28.7.
        QList<double> xs;
        double x = 1;
        for (double w : sheet.widths) {
            xs << x;
            x += w * 27.7 / total;
        }
        xs << 28.7;
        // Sums are in Amount units and are never reset between pages, so each page's foot shows
        // the sheet's total so far.
        QList<qint64> sums(sheet.headers.size(), 0);
        qsizetype row = 0;
        // A do-while draws one page even for a sheet with no rows, matching the page count above.
        do {
            HPDF_Page page = HPDF_AddPage(doc);
            HPDF_Page_SetWidth(page, 842);
            HPDF_Page_SetHeight(page, 595.2f);
            text(page, bold, 11, 1, 1.3, QStringLiteral("AUTOSALONE"), false, 0);
            text(page, bold, 9, 1, 1.9, sheet.title, false, 0);
            // Headers and cells sit 0.08 cm inside each side of their column.
            for (qsizetype c = 0; c < sheet.headers.size(); ++c)
                text(page, bold, 7.5, xs[c] + 0.08, 2.6, sheet.headers[c], false, xs[c + 1] - xs[c] - 0.16);
            double y = 3.15;
            // Each page takes up to TableRowsNextPage rows, 0.46 cm apart from 3.15 cm.
            const qsizetype end = std::min(sheet.rows.size(), row + TableRowsNextPage);
            for (; row < end; ++row, y += 0.46)
                for (qsizetype c = 0; c < sheet.rows[row].size(); ++c) {
                    const SheetCell& cell = sheet.rows[row][c];
                    // Only Amount cells add to the sums and are right-aligned.
                    const bool amount = std::holds_alternative<Amount>(cell);
                    if (amount)
                        sums[c] += std::get<Amount>(cell).units;
                    text(page, regular, 7.5, amount ? xs[c + 1] - 0.08 : xs[c] + 0.08, y, cellText(cell), amount,
                         xs[c + 1] - xs[c] - 0.16);
                }
            // A zero sum prints nothing, which leaves every non-amount column without a total.
            for (qsizetype c = 0; c < sums.size(); ++c)
                if (sums[c] != 0)
                    text(page, bold, 7.5, xs[c + 1] - 0.08, y + 0.1, EuroText(Amount{sums[c]}), true, 0);
            // number counts pages across all sheets, so a second sheet goes on from the first.
            text(page, regular, 8, 28.7, 20.2, QStringLiteral("PAGINA %1 DI %2").arg(++number).arg(pages), true, 0);
        } while (row < sheet.rows.size());
    }
    HPDF_SaveToFile(doc, QFile::encodeName(file).constData());
    HPDF_Free(doc);
}

void report(benchmark::State& state, DbBackend backend, bool pdf)
{
    Fixture& f = fixture(backend);
    for (auto _ : state) {
        // Each round reads, lays out and writes through the program's own code.
        const QList<Sheet> sheets = PeriodReportSheets(ReadPeriodReport(f.db, TheYear, MarginMethod::Analytic));
        if (pdf)
            PrintTableDocument(QStringLiteral("AUTOSALONE"), sheets, out("report.pdf"));
        else
            WriteXlsx(sheets, out("report.xlsx"));
    }
}

void reportBare(benchmark::State& state, DbBackend backend, bool pdf)
{
    Fixture& f = fixture(backend);
    // Sheets and statement texts are made before the loop, so a round only sends the statements
    // and writes the cached sheets.
    const QList<Sheet>& sheets = reportSheets(backend);
    const QStringList statements = reportStatements(f.db);
    for (auto _ : state) {
        readBare(f.db, statements, rangeBinds(f.db));
        if (pdf)
            writePdfBare(sheets, out("report-bare.pdf"));
        else
            writeXlsxBare(sheets, out("report-bare.xlsx"));
    }
}

void stock(benchmark::State& state, DbBackend backend, bool pdf)
{
    Fixture& f = fixture(backend);
    for (auto _ : state) {
        const QList<Sheet> sheets{
            StockBookSheet(ReadStockBook(f.db, TheYear.from, TheYear.to), TheYear.from, TheYear.to)};
        if (pdf)
            PrintTableDocument(QStringLiteral("AUTOSALONE"), sheets, out("stock.pdf"));
        else
            WriteXlsx(sheets, out("stock.xlsx"));
    }
}

void stockBare(benchmark::State& state, DbBackend backend, bool pdf)
{
    Fixture& f = fixture(backend);
    // Same split as reportBare, with the stock-book statements and sheet.
    const QList<Sheet>& sheets = stockSheets(backend);
    const QStringList statements = stockStatements(f.db);
    for (auto _ : state) {
        readBare(f.db, statements, rangeBinds(f.db));
        if (pdf)
            writePdfBare(sheets, out("stock-bare.pdf"));
        else
            writeXlsxBare(sheets, out("stock-bare.xlsx"));
    }
}

void registerAll(DbBackend backend)
{
    // PostgreSQL runs carry a /postgres suffix, so the names of the two backends stay distinct.
    const std::string suffix = backend == DbBackend::Sqlite ? "" : "/postgres";
    using Run = void (*)(benchmark::State&, DbBackend, bool);
    // Four program runs and their bare twins; RegisterBenchmark passes backend and the pdf flag on
    // to each fn.
    const std::tuple<const char*, Run, bool> runs[] = {
        {"BM_ReportXlsx", report, false},   {"BM_ReportXlsxBare", reportBare, false},
        {"BM_ReportPdf", report, true},     {"BM_ReportPdfBare", reportBare, true},
        {"BM_StockBookXlsx", stock, false}, {"BM_StockBookXlsxBare", stockBare, false},
        {"BM_StockBookPdf", stock, true},   {"BM_StockBookPdfBare", stockBare, true},
    };
    // Three fixed iterations per run, reported in milliseconds.
    for (const auto& [name, fn, pdf] : runs)
        benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, backend, pdf)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
}

std::vector<BenchPair> pairsOf(DbBackend backend)
{
    const std::string s = backend == DbBackend::Sqlite ? "" : "/postgres";
    const std::string n = "/iterations:3";
    std::vector<BenchPair> pairs;
    // Names must match those Google Benchmark prints, which append /iterations:3 when Iterations
    // is fixed. Each program run is paired with its Bare twin.
    for (const char* name : {"BM_ReportXlsx", "BM_ReportPdf", "BM_StockBookXlsx", "BM_StockBookPdf"})
        pairs.push_back({name + s + n, std::string(name) + "Bare" + s + n, 1.5});
    return pairs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before any run, so everything formatted through QLocale's default comes out Italian.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    NoViewer viewer;
    // Installed before any run, and uninstalled before viewer leaves scope at the end of main.
    Seam<PdfViewer>::install(&viewer);
    Session().BaseFontName = QStringLiteral("Times New Roman");
    // The SQLite database files live in data, which outlives every run and is removed on return.
    QTemporaryDir data;
    fixtures()[DbBackend::Sqlite].server = DbServer{DbBackend::Sqlite, data.path(), 0, {}, {}};
    std::vector<BenchPair> pairs = pairsOf(DbBackend::Sqlite);
    registerAll(DbBackend::Sqlite);
    // PostgreSQL runs and pairs are added only when BenchPostgresServer offers a server.
    if (const std::optional<DbServer> pg = BenchPostgresServer()) {
        fixtures()[DbBackend::Postgres].server = *pg;
        registerAll(DbBackend::Postgres);
        const auto more = pairsOf(DbBackend::Postgres);
        pairs.insert(pairs.end(), more.begin(), more.end());
    }
    const int status = RunBenchmarks(argc, argv, pairs);
    // The connection is closed and replaced before the DROP, since PostgreSQL refuses to drop a
    // database that has open connections. A separate connection to the server sends the DROP.
    if (fixtures().count(DbBackend::Postgres) && !fixtures()[DbBackend::Postgres].db.ErrorState()) {
        Fixture& f = fixtures()[DbBackend::Postgres];
        const QString name = f.db.database().databaseName();
        f.db.CloseConnection();
        f.db = DbConnection();
        connectToServer(f.server).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }
    Seam<PdfViewer>::install(nullptr);
    // Clearing closes the remaining connections while app still exists.
    fixtures().clear();
    return status;
}
