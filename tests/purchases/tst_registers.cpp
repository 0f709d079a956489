// The period report and the stock book read from a dealer's purchases, costs and documents,
// against figures worked out by hand, on both backends; printed on landscape pages with the sums
// carried from page to page, and written as spreadsheets read back by openpyxl.
#include "../printing/PdfReadBack.h"
#include "../printing/SheetReadBack.h"
#include "SaleFixture.h"
#include "TestClock.h"
#include "core/printing/PrintLayer.h"
#include "core/printing/TableDocument.h"
#include "core/purchases/Purchase.h"
#include "core/purchases/Registers.h"
#include "core/sales/Sale.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace SaleFixture;

namespace {

// The fixed day the clock is set to. It falls in the fourth quarter, so PeriodContaining gives 1
// October to 31 December 2026 as the period under test, with the third quarter as its previous
// one.
const QDate TheDay(2026, 12, 13);

Amount eur(const char* text)
{
    // The optional from fromDecimal is dereferenced without a check, so eur must only be given
    // well-formed decimal text such as "360.66" or "-1000".
    return *Amount::fromDecimal(QString::fromLatin1(text));
}

QString text(const std::optional<Amount>& a)
{
    // Renders an absent amount as "-" so the expected rows can tell an empty cell from a zero. For
    // example, purchase rows show "-" for sale, margin and VAT, while the loss-making sale shows
    // "0" VAT.
    return a ? a->toDecimal() : QStringLiteral("-");
}

// The text of one page, as pdftotext lays it out.
QString pageText(const QString& pdf, int page)
{
    // The -f and -l arguments take the same page, so only that page is extracted, and "-" sends
    // the text to standard output. -layout keeps a label and its amount on one line, which the "A
    // RIPORTARE\s+(\S+)" matches rely on. Only the out field is used, so a failed run gives empty
    // text and the later contains checks fail.
    return PdfReadBack::RunTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                 QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")})
        .out;
}

} // namespace

// The per-backend tests rebuild the whole database through open(). The members hold what that
// setup produces and what the printing seam records.
class RegistersTest final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    // open() sets this clock back to noon on TheDay, so each backend run sees the same date
    // whatever ran before it.
    TestClock m_clock{QDateTime(TheDay, QTime(12, 0))};
    Dealer m_dealer;
    // Held by pointer so that each open() or carriedTotals() can replace it with a new empty
    // temporary directory. The old directory is dropped when it is replaced.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Installed as the PdfViewer seam, so printing records the path it would open instead of
    // showing it. cleanup() removes it after each test.
    PdfReadBack::RecordingViewer m_viewer;
    QVariant m_creditNote;

    // Needs m_folder to be set first. The trailing slash is there because the result is passed as
    // a folder to write into.
    QString folder() const { return m_folder->path() + u'/'; }

    void purchase(const QVariant& vehicle, const QDate& date, PurchaseKind kind, const char* price,
                  const QString& seller = QStringLiteral("AUTO NORD S.P.A."))
    {
        Purchase p;
        p.vehicle = vehicle;
        p.date = date;
        p.sellerName = seller;
        p.kind = kind;
        // eur takes the price as text, so the price must be a valid decimal string.
        p.price = eur(price);
        SavePurchase(m_db, p);
    }

    QVariant sell(const QVariant& vehicle, const QVariant& client, const QDate& date, const char* price,
                  VatTreatment treatment)
    {
        SaleRequest r;
        r.vehicle = vehicle;
        r.client = client;
        r.date = date;
        r.price = eur(price);
        r.treatment = treatment;
        r.payment = QStringLiteral("MP05");
        const SaleOutcome outcome = RecordSale(m_db, r, folder());
        // QVERIFY2 returns from the function it is in, and that function must return void. sell
        // returns a QVariant, so the check runs inside a void lambda. On failure the lambda
        // returns and QTest records the failure, but sell still goes on to return outcome.key.
        [&] { QVERIFY2(outcome.kind == SaleOutcome::Done, qPrintable(outcome.problems.join(u'\n'))); }();
        return outcome.key;
    }

    // Q3: car A bought from a private person for 4,000. Q4: the Panda bought for 6,000 with a
    // cost of 500 and one of 400 whose VAT was deducted, sold for 8,500 (margin 2,000, VAT
    // 360.66); car B bought from a margin dealer for 9,000, sold for 8,000 (margin -1,000) and the
    // sale reversed; the new Yaris sold with 22% for 21,900; car A sold for 16,440 (margin 12,440,
    // VAT 2,243.28); car C bought with deductible VAT, which the margin register leaves out.
    void open(DbBackend backend)
    {
        // The viewer is installed and cleared, and the clock reset, before anything prints or
        // records a sale. This way m_viewer.opened only holds what this run opens.
        Seam<PdfViewer>::install(&m_viewer);
        m_viewer.opened.clear();
        m_clock.set(QDateTime(TheDay, QTime(12, 0)));
        m_db = connectTo(TestDatabases::server(backend), TestDatabases::createFresh(backend));
        // seed supplies the dealer's stock and clients: usedCar, newCar, soleTrader, privateClient
        // and company. The plates and names in the expected rows, such as FG652NY, GA001AA and
        // VERDI LUCIA, come from these.
        m_dealer = seed(m_db, TheDay);
        m_folder = std::make_unique<QTemporaryDir>();
        const QVariant a = addRow(m_db, "VEICOLI",
                                  {{u"TARGA", QStringLiteral("AA100AA")},
                                   {u"DESCRIZIONE", QStringLiteral("BMW 320D")},
                                   {u"DCARICO", QDate(2026, 8, 10)}});
        const QVariant b = addRow(m_db, "VEICOLI",
                                  {{u"TARGA", QStringLiteral("BB200BB")},
                                   {u"DESCRIZIONE", QStringLiteral("OPEL CORSA")},
                                   {u"DCARICO", QDate(2026, 10, 2)}});
        const QVariant c = addRow(m_db, "VEICOLI",
                                  {{u"TARGA", QStringLiteral("CC300CC")},
                                   {u"DESCRIZIONE", QStringLiteral("EX NOLEGGIO")},
                                   {u"DCARICO", QDate(2026, 11, 1)}});
        // Car A is bought in the third quarter. It is missing from the quarter's purchase rows,
        // but its 4,000 comes back as the global method's carriedIn.
        purchase(a, QDate(2026, 8, 10), PurchaseKind::Private, "4000");
        purchase(m_dealer.usedCar, QDate(2026, 10, 1), PurchaseKind::Private, "6000", QStringLiteral("ROSSI MARIO"));
        SaveCost(m_db, Cost{{}, m_dealer.usedCar, QDate(2026, 10, 5), QStringLiteral("CARROZZERIA"), {}, eur("500")});
        // This cost is the same kind of Cost as the one above, but its trailing true sets the
        // extra flag. periodCosts then comes to 500, not 900.
        SaveCost(m_db, Cost{{}, m_dealer.usedCar, QDate(2026, 10, 6), QStringLiteral("GOMME"), {}, eur("400"), true});
        purchase(b, QDate(2026, 10, 2), PurchaseKind::Margin, "9000");
        // Car C is a deductible-VAT purchase. It is missing from the margin register but still
        // appears as a CARICO in the stock book.
        purchase(c, QDate(2026, 11, 1), PurchaseKind::DeductibleVat, "12000");
        // The sales are recorded in date order. The expected rows match this order to numbers:
        // FATTURA N. 1 is the Panda, N. 2 the Opel, N. 3 the 22% sale and N. 4 the BMW.
        sell(m_dealer.usedCar, m_dealer.soleTrader, QDate(2026, 11, 20), "8500", VatTreatment::Margin);
        const QVariant saleOfB = sell(b, m_dealer.privateClient, QDate(2026, 11, 25), "8000", VatTreatment::Margin);
        sell(m_dealer.newCar, m_dealer.company, QDate(2026, 12, 1), "21900", VatTreatment::Ordinary22);
        sell(a, m_dealer.privateClient, QDate(2026, 12, 5), "16440", VatTreatment::Margin);
        // The credit note reverses the sale of B. It appears as NOTA DI CREDITO N. 1/NC, with
        // negated purchase and sale in the register and a RIENTRO in the stock book.
        const SaleOutcome note = RecordCreditNote(m_db, saleOfB, QDate(2026, 12, 10), folder());
        QCOMPARE(note.kind, SaleOutcome::Done);
    }

    static void perBackend()
    {
        // Adds one data row per backend, each with an empty tag, so that a test with this data
        // function runs once on each database.
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }

private slots:
    void initTestCase()
    {
        // Set before any test, so period names and printed amounts are formed under the Italian
        // locale that the expected texts use, such as "FEBBRAIO 2026" and "2.243,28".
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        Session().BaseFontName = QStringLiteral("Times New Roman");
    }
    // Runs after each test function. Each printing test installs the viewer again itself.
    void cleanup() { Seam<PdfViewer>::install(nullptr); }

    void periods_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("name");
        // 2026 is not a leap year, so February ends on the 28th.
        QTest::newRow("month") << int(PeriodKind::Month) << QDate(2026, 2, 14) << QDate(2026, 2, 1)
                               << QDate(2026, 2, 28) << QStringLiteral("FEBBRAIO 2026");
        QTest::newRow("quarter") << int(PeriodKind::Quarter) << QDate(2026, 12, 13) << QDate(2026, 10, 1)
                                 << QDate(2026, 12, 31) << QStringLiteral("4° TRIMESTRE 2026");
        QTest::newRow("year") << int(PeriodKind::Year) << QDate(2024, 7, 1) << QDate(2024, 1, 1) << QDate(2024, 12, 31)
                              << QStringLiteral("ANNO 2024");
    }
    void periods()
    {
        QFETCH(int, kind);
        QFETCH(QDate, day);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, name);
        // The kind travels through the data table as an int and is cast back here.
        const Period p = PeriodContaining(PeriodKind(kind), day);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
        QCOMPARE(p.name(), name);
        // The previous period ends the day before this one starts. For the quarter row that is
        // 2026-09-30.
        QCOMPARE(p.previous().to, from.addDays(-1));
    }

    // The quarter's register, row by row, and what each method makes of it. Analytic: each sale
    // on its own, 360.66 + 2,243.28 (the loss and its reversal owe nothing). Global: sales
    // 8,500 + 8,000 + 16,440 − 8,000 = 24,940 less purchases 15,000 and costs 500 less the 4,000
    // carried from Q3 = 5,440, VAT 980.98. The 22% sale: 17,950.82 + 3,949.18.
    void periodReport_data() { perBackend(); }
    void periodReport()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        const Period quarter = PeriodContaining(PeriodKind::Quarter, TheDay);
        const PeriodReport analytic = ReadPeriodReport(m_db, quarter, MarginMethod::Analytic);
        QStringList rows;
        for (const MarginRegisterRow& r : analytic.marginRows)
            rows << QStringList{r.date.toString(Qt::ISODate),
                                r.document,
                                r.vehicle,
                                r.party,
                                text(r.purchase),
                                text(r.costs),
                                text(r.sale),
                                text(r.margin),
                                text(r.vat)}
                        .join(u'|');
        // Margin is sale minus purchase minus costs: 8,500 - 6,000 - 500 = 2,000. The VAT is the
        // 22% contained in it: 2,000 - 2,000/1.22 = 360.66. For the BMW, 16,440 - 4,000 = 12,440
        // gives 2,243.28. The credit note negates the purchase and the sale, so its margin is
        // +1,000.
        const QStringList expected{
            QStringLiteral("2026-10-01|ACQUISTO|FG652NY - FIAT PANDA 1.2 EASY|ROSSI MARIO|6000|-|-|-|-"),
            QStringLiteral("2026-10-02|ACQUISTO|BB200BB - OPEL CORSA|AUTO NORD S.P.A.|9000|-|-|-|-"),
            QStringLiteral(
                "2026-11-20|FATTURA N. 1|FG652NY - FIAT PANDA 1.2 EASY|VERDI LUCIA|6000|500|8500|2000|360.66"),
            QStringLiteral("2026-11-25|FATTURA N. 2|BB200BB - OPEL CORSA|ROSSI MARIO|9000|0|8000|-1000|0"),
            QStringLiteral("2026-12-05|FATTURA N. 4|AA100AA - BMW 320D|ROSSI MARIO|4000|0|16440|12440|2243.28"),
            QStringLiteral("2026-12-10|NOTA DI CREDITO N. 1/NC|BB200BB - OPEL CORSA|ROSSI MARIO|-9000|0|-8000|1000|0"),
        };
        QCOMPARE(rows, expected);
        QCOMPARE(analytic.marginSales, eur("24940"));
        // 6,000 + 9,000 are the quarter's margin purchases. A's 4,000 belongs to Q3 and C's 12,000
        // is not a margin purchase.
        QCOMPARE(analytic.marginPurchases, eur("15000"));
        QCOMPARE(analytic.periodCosts, eur("500"));
        QCOMPARE(analytic.marginVat, eur("2603.94"));
        QCOMPARE(analytic.vatSales.size(), 1);
        QCOMPARE(analytic.vatSales[0].document, QStringLiteral("FATTURA N. 3"));
        // 21,900 / 1.22 = 17,950.82 taxable, leaving 3,949.18 tax. totalVat is then 2,603.94 +
        // 3,949.18 = 6,553.12.
        QCOMPARE(analytic.vatTaxable, eur("17950.82"));
        QCOMPARE(analytic.vatTax, eur("3949.18"));
        QCOMPARE(analytic.totalVat, eur("6553.12"));

        const PeriodReport global = ReadPeriodReport(m_db, quarter, MarginMethod::Global);
        QCOMPARE(global.global.carriedIn, eur("4000"));
        // 24,940 - 15,000 - 500 - 4,000 = 5,440. Its contained VAT, 5,440 - 5,440/1.22, is 980.98,
        // and adding the 3,949.18 gives 4,930.16.
        QCOMPARE(global.global.margin, eur("5440"));
        QCOMPARE(global.marginVat, eur("980.98"));
        QCOMPARE(global.totalVat, eur("4930.16"));
        // Q3 alone: its purchase, no sale: negative, carried.
        const PeriodReport third = ReadPeriodReport(m_db, quarter.previous(), MarginMethod::Global);
        QCOMPARE(third.global.margin, eur("-4000"));
        QCOMPARE(third.global.carriedOut, eur("4000"));
        // A negative global margin owes no VAT. The default Amount is compared as the zero.
        QCOMPARE(third.marginVat, Amount{});

        // The sheets, read back from the .xlsx; the CSV as written.
        const QList<Sheet> sheets = PeriodReportSheets(global);
        const QString xlsx = m_folder->filePath(QStringLiteral("report.xlsx"));
        WriteXlsx(sheets, xlsx);
        const QJsonObject first = SheetReadBack::Read(xlsx, 0);
        QVERIFY2(!first.contains(QLatin1String("error")), qPrintable(first.value(QLatin1String("error")).toString()));
        QCOMPARE(first.value(QLatin1String("names")).toArray().size(), 3);
        const QJsonArray register_ = first.value(QLatin1String("rows")).toArray();
        // The two leading rows are the title and the headers. Row 4 is therefore the third
        // register row, the Panda sale, and row 8 is the totals row, whose column 6 holds the
        // sales total.
        QCOMPARE(register_.size(), 2 + 6 + 1); // title, headers, rows, totals
        QCOMPARE(register_[4].toArray()[0].toString(), QStringLiteral("2026-11-20"));
        QCOMPARE(register_[4].toArray()[3].toString(), QStringLiteral("VERDI LUCIA"));
        QCOMPARE(register_[4].toArray()[7].toDouble(), 2000.0);
        QCOMPARE(register_[4].toArray()[8].toDouble(), 360.66);
        QCOMPARE(register_[8].toArray()[6].toDouble(), 24940.0);
        // The third sheet is the VAT due summary. Its last row carries the total due, and row 6
        // holds the global margin.
        const QJsonArray due = SheetReadBack::Read(xlsx, 2).value(QLatin1String("rows")).toArray();
        QCOMPARE(due.last().toArray()[1].toDouble(), 4930.16);
        QVERIFY(due[6].toArray()[0].toString().startsWith(QLatin1String("MARGINE GLOBALE")));
        QCOMPARE(due[6].toArray()[1].toDouble(), 5440.0);
        const QString csv = m_folder->filePath(QStringLiteral("report.csv"));
        WriteCsv(sheets, csv);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // In the CSV the dates are written dd/MM/yyyy, fields are separated by semicolons, amounts
        // use a decimal comma with two places, and lines end in CRLF.
        QVERIFY(written.contains(QStringLiteral("20/11/2026;FATTURA N. 1;FG652NY - FIAT PANDA 1.2 EASY;VERDI "
                                                "LUCIA;6000,00;500,00;8500,00;2000,00;360,66\r\n")));
        QVERIFY(written.contains(QStringLiteral("TOTALE IVA DOVUTA SULLE VENDITE DEL PERIODO;4930,16\r\n")));

        // The PDF: one landscape page per sheet here, numbered.
        const QString pdf = m_folder->filePath(QStringLiteral("report.pdf"));
        PrintTableDocument(QStringLiteral("AUTOSALONE DAUNIA S.R.L."), sheets, pdf);
        // Printing hands the finished file to the viewer exactly once.
        QCOMPARE(m_viewer.opened, QStringList{pdf});
        const QMap<QString, QString> info = PdfReadBack::ReadInfo(pdf);
        QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("3"));
        // 842 x 595 points is an A4 page turned to landscape.
        QVERIFY2(info.value(QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")),
                 qPrintable(info.value(QStringLiteral("Page size"))));
        const QString page1 = pageText(pdf, 1);
        for (const char* expectedText :
             {"PAGINA 1 DI 3", "VERDI LUCIA", "2.243,28", "24.940,00", "NOTA DI CREDITO N. 1/NC"})
            QVERIFY2(page1.contains(QLatin1String(expectedText)),
                     qPrintable(QLatin1String(expectedText) + u'\n' + page1));
        QVERIFY(pageText(pdf, 3).contains(QLatin1String("4.930,16")));
    }

    // A table longer than a page: each page closes with the sum of the rows so far, the next
    // opens with it, the totals follow the last row; "PAGINA n DI m" on every page.
    void carriedTotals()
    {
        // No database is used here, so the folder and the viewer that open() would set up are
        // created here.
        m_folder = std::make_unique<QTemporaryDir>();
        Seam<PdfViewer>::install(&m_viewer);
        Sheet sheet;
        sheet.title = QStringLiteral("PROVA");
        sheet.headers = {QStringLiteral("N."), QStringLiteral("DESCRIZIONE"), QStringLiteral("IMPORTO")};
        sheet.widths = {8, 60, 15};
        // Five rows past two full pages force exactly three pages: a full first page, a full
        // second page and five rows on the third.
        const int rows = TableRowsFirstPage + TableRowsNextPage + 5;
        for (int i = 1; i <= rows; ++i)
            sheet.rows << SheetRow{qint64(i), QStringLiteral("RIGA %1 ").arg(i) + QString(200, u'X'),
                                   Amount{i * Amount::Scale}};
        sheet.totals << SheetRow{QStringLiteral("TOTALE"), SheetCell{}, Amount{rows * (rows + 1) / 2 * Amount::Scale}};
        const QString pdf = m_folder->filePath(QStringLiteral("table.pdf"));
        PrintTableDocument(QStringLiteral("REGISTRO"), {sheet}, pdf);
        QCOMPARE(PdfReadBack::ReadInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("3"));
        const auto sumTo = [](int n) { return EuroText(Amount{qint64(n) * (n + 1) / 2 * Amount::Scale}); };
        const QString first = pageText(pdf, 1);
        const QString second = pageText(pdf, 2);
        const QString third = pageText(pdf, 3);
        // match takes the first occurrence on a page. On page 2 the RIPORTO pattern must find the
        // amount brought in, and the A RIPORTARE pattern the amount carried out.
        const QRegularExpression carried(QStringLiteral("A RIPORTARE\\s+(\\S+)"));
        QCOMPARE(carried.match(first).captured(1), sumTo(TableRowsFirstPage));
        QCOMPARE(QRegularExpression(QStringLiteral("RIPORTO\\s+(\\S+)")).match(second).captured(1),
                 sumTo(TableRowsFirstPage));
        QCOMPARE(carried.match(second).captured(1), sumTo(TableRowsFirstPage + TableRowsNextPage));
        QVERIFY(!third.contains(QLatin1String("A RIPORTARE")));
        QVERIFY(third.contains(QLatin1String("TOTALE")));
        QVERIFY(third.contains(sumTo(rows)));
        for (int page = 1; page <= 3; ++page)
            QVERIFY(pageText(pdf, page).contains(QStringLiteral("PAGINA %1 DI 3").arg(page)));
        // A long text is cut to its column, not run into the next.
        QVERIFY(first.contains(QStringLiteral("RIGA 1 XXX")));
        // The ellipsis is where the long text was cut, and the 200 X's never appear whole.
        QVERIFY(first.contains(QStringLiteral("…")));
        QVERIFY(!first.contains(QString(200, u'X')));
    }

    // The stock book: loads, sales and a return by a credit note, by date.
    void stockBook_data() { perBackend(); }
    void stockBook()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // The range excludes A's August load. The loads of B and C carry their load dates and
        // purchase prices. The GA001AA load on 12-03, with no party and no amount, is not created
        // in open(), so it comes from the seeded data.
        const QList<StockMovement> book = ReadStockBook(m_db, QDate(2026, 10, 1), QDate(2026, 12, 31));
        QStringList rows;
        for (const StockMovement& m : book)
            rows << QStringList{m.date.toString(Qt::ISODate), m.movement, m.plate, m.party, m.document,
                                m.amount.toDecimal()}
                        .join(u'|');
        const QStringList expected{
            QStringLiteral("2026-10-02|CARICO|BB200BB|AUTO NORD S.P.A.||9000"),
            QStringLiteral("2026-11-01|CARICO|CC300CC|AUTO NORD S.P.A.||12000"),
            QStringLiteral("2026-11-20|SCARICO|FG652NY|VERDI LUCIA|FATTURA N. 1|8500"),
            QStringLiteral("2026-11-25|SCARICO|BB200BB|ROSSI MARIO|FATTURA N. 2|8000"),
            QStringLiteral("2026-12-01|SCARICO|GA001AA|TRASPORTI DAUNI S.R.L.|FATTURA N. 3|21900"),
            QStringLiteral("2026-12-03|CARICO|GA001AA|||0"),
            QStringLiteral("2026-12-05|SCARICO|AA100AA|ROSSI MARIO|FATTURA N. 4|16440"),
            QStringLiteral("2026-12-10|RIENTRO|BB200BB|ROSSI MARIO|NOTA DI CREDITO N. 1/NC|8000"),
        };
        QCOMPARE(rows, expected);
        const Sheet sheet = StockBookSheet(book, QDate(2026, 10, 1), QDate(2026, 12, 31));
        const QString xlsx = m_folder->filePath(QStringLiteral("stock.xlsx"));
        WriteXlsx(sheet, xlsx);
        const QJsonArray read = SheetReadBack::Read(xlsx).value(QLatin1String("rows")).toArray();
        // The rows are the title, the headers, eight movements and one totals row.
        QCOMPARE(read.size(), 2 + 8 + 1);
        QCOMPARE(read[2].toArray()[1].toString(), QStringLiteral("CARICO"));
        QCOMPARE(read[2].toArray()[6].toDouble(), 9000.0);
        // Amounts coming in fill column 6 and amounts going out fill column 7. Row 4 is the third
        // movement, the Panda's sale of 8,500.
        QCOMPARE(read[4].toArray()[7].toDouble(), 8500.0);
        QCOMPARE(read.last().toArray()[3].toString(), QStringLiteral("4 ENTRATI, 4 USCITI"));
        // In: 9,000 + 12,000 + 0 + 8,000 = 29,000, from three loads and the return. Out: 8,500 +
        // 8,000 + 21,900 + 16,440 = 54,840, from four sales.
        QCOMPARE(read.last().toArray()[6].toDouble(), 29000.0);
        QCOMPARE(read.last().toArray()[7].toDouble(), 54840.0);
        const QString pdf = m_folder->filePath(QStringLiteral("stock.pdf"));
        PrintTableDocument(QStringLiteral("AUTOSALONE DAUNIA S.R.L."), {sheet}, pdf);
        const QString page = pageText(pdf, 1);
        // The sheet title carries the range passed to StockBookSheet, in dd/MM/yyyy.
        QVERIFY2(page.contains(QLatin1String("REGISTRO DI CARICO E SCARICO DEI VEICOLI DAL 01/10/2026 AL 31/12/2026")),
                 qPrintable(page));
        QVERIFY(page.contains(QLatin1String("PAGINA 1 DI 1")));
    }
};

QTEST_GUILESS_MAIN(RegistersTest)
#include "tst_registers.moc"
