// The vehicle technical sheet and the privacy consent form, read back with poppler and qpdf:
// every caption and value at its place, the number formats, the company block and the
// signature block.
#include "PdfReadBack.h"
#include "TestClock.h"
#include "TestDatabases.h"
#include "core/clients/PrivacyConsent.h"
#include "core/printing/PrintLayer.h"
#include "core/sales/CourtesyCopy.h"
#include "core/sales/Invoice.h"
#include "core/sales/SaleAmounts.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/VehicleSheet.h"
#include "storage/OpenTable.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace PdfReadBack;

namespace {

using Row = QMap<QString, QString>;

// The layer y of a baseline from the bottom of a Times word box at size points.
double BaselineOf(double yMax, double size)
{
    // Converts the bottom of a word box into the baseline as the printing code places it: the
    // descent, given as a fraction of the point size, is turned into cm through kPointsPerCm and
    // taken off yMax. SheetY(0) is then subtracted, so the result compares with layer y values
    // such as 4.72 rather than with page positions.
    return yMax - kTimesDescent * size / kPointsPerCm - SheetY(0);
}

// The comparison is strict, so a difference equal to the tolerance fails. For example, Near(1.05,
// 1, 0.1) holds and Near(1.1, 1, 0.1) does not. Most checks use kTolerance; the body lines of the
// privacy form use a tighter 0.02.
bool Near(double actual, double expected, double tolerance = kTolerance)
{
    return std::abs(actual - expected) < tolerance;
}

// The vehicle most sheet tests print. Each value has one expected rendering: mileage 125000
// becomes "125.000", priceQuality "7" becomes seven stars in QUALITA', rating "0" leaves
// VALUTAZIONE empty, companyCar prints SI and warranty prints NO.
VehicleSheetValues Panda()
{
    VehicleSheetValues v;
    v.plate = QStringLiteral("AB123CD");
    v.description = QStringLiteral("FIAT PANDA 1.2 EASY CINQUE PORTE");
    v.notes = QStringLiteral("TAGLIANDI REGOLARI PRESSO LA CASA");
    v.displacement = QStringLiteral("1242");
    v.horsePower = QStringLiteral("69");
    v.kilowatts = QStringLiteral("51");
    v.priceQuality = QStringLiteral("7");
    v.rating = QStringLiteral("0");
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
    v.warranty = false;
    v.price = QStringLiteral("15000");
    // Entries are "number = text". Only the text after the first " = " reaches the sheet, ticked
    // in the ACCESSORI box at 8.8 and 9.4.
    v.equipment = {QStringLiteral("001 = CLIMATIZZATORE"), QStringLiteral("014 = AUTORADIO")};
    return v;
}

// A complete company header row. The Intesta value carries two leading and two trailing spaces.
// The sheet's block prints it trimmed, while the privacy form keeps the lead: its first line
// starts two 3-point blanks right of x 1.
const Row kCompany{
    {QStringLiteral("Intesta"), QStringLiteral("  AUTO ROSSI SRL  ")},
    {QStringLiteral("Titol"), QStringLiteral("Mario Rossi")},
    {QStringLiteral("Indiriz"), QStringLiteral("Via Roma 1")},
    {QStringLiteral("Cap"), QStringLiteral("00184")},
    {QStringLiteral("Citta"), QStringLiteral("ROMA")},
    {QStringLiteral("Prov"), QStringLiteral("RM")},
    {QStringLiteral("Tel"), QStringLiteral("06 1234567")},
    {QStringLiteral("Fax"), QStringLiteral("06 7654321")},
    {QStringLiteral("Piva"), QStringLiteral("12345678903")},
    {QStringLiteral("CodFisc"), QStringLiteral("RSSMRA70A01H501S")},
    {QStringLiteral("DocFisc"), QStringLiteral("Sede di Roma")},
    {QStringLiteral("Privacy"), QStringLiteral("Mario Rossi")},
    {QStringLiteral("Sito"), QStringLiteral("www.autorossi.it")},
    {QStringLiteral("Mail"), QStringLiteral("info@autorossi.it")},
};

// Takes the row by value and returns the changed copy, so kCompany stays untouched. QMap's
// operator[] adds the column when it is absent.
Row With(Row row, const QString& column, const QString& value)
{
    row[column] = value;
    return row;
}

// The company block lines printed above y 4, top to bottom.
QList<Line> BlockLines(const QString& pdf)
{
    // Keeps the lines whose bottom lies above layer y 3.9 and which start right of x 10. That is
    // the right-hand company block, with the boxes and anything on the left half excluded. An
    // empty result means no block was drawn.
    QList<Line> lines;
    for (const Line& line : ReadLines(pdf))
        if (line.yMax < SheetY(3.9) && line.xMin > 10)
            lines << line;
    return lines;
}

} // namespace

// Each test starts from a fresh archive folder, a reset session and the recording viewer installed
// in init, and gets them undone in cleanup. Printed PDFs are found through m_viewer.opened and
// read back with the PdfReadBack helpers.
class DocumentsTest final : public QObject {
    Q_OBJECT

private:
    // Held through a pointer so that init can make a new temporary folder for each test and
    // cleanup can delete it together with every document written into it.
    std::unique_ptr<QTemporaryDir> m_archive;
    // A fixed clock, so the date that a document prints is the same on every run.
    TestClock m_clock{QDateTime(QDate(2026, 3, 9), QTime(12, 0))};
    // Installed as the PdfViewer seam. Its opened list is where the tests find the path of each
    // document the code asked to show, and an empty list means nothing was shown.
    RecordingViewer m_viewer;
    DbConnection m_db;
    // Passed to PrintPrivacyConsent. It holds only the last client that openSession inserted.
    QVariant m_client;

    // A dealer database whose company header holds row (Null where a column is missing), and
    // with clients in CLIENTI; m_client is the key of the last of them.
    void openSession(const Row& header, const QList<Row>& clients = {})
    {
        // A new database on each call, so privacyNotMade can call openSession twice without
        // clients from the first call remaining.
        m_db = TestDatabases::freshDealer(DbBackend::Sqlite);
        // The printing code reads the company header and the clients through the session's
        // connection, so it has to be set before any row is written or read.
        Session().Connection = m_db;
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("intesta"));
        // A single header row. Every column that the row map does not name is left for the
        // database to fill.
        rs.AddNew();
        for (auto it = header.begin(); it != header.end(); ++it)
            rs.Fields(it.key()).setValue(it.value());
        rs.Update();
        for (const Row& client : clients) {
            OpenTable(rs, m_db, QStringLiteral("CLIENTI"));
            rs.AddNew();
            for (auto it = client.begin(); it != client.end(); ++it)
                rs.Fields(it.key()).setValue(it.value());
            // The key is read from the new record before Update. With several clients, each read
            // overwrites the last, so privacyForm ends up with its second client.
            m_client = rs.Fields(u"ID_RIGA").Value();
            rs.Update();
        }
    }

    // Returns an empty path when printing reports failure or when anything other than exactly one
    // document was shown. Clearing opened first keeps a document from an earlier print from being
    // counted.
    QString printSheet(const VehicleSheetValues& vehicle)
    {
        m_viewer.opened.clear();
        if (!PrintVehicleSheet(vehicle) || m_viewer.opened.size() != 1)
            return {};
        return m_viewer.opened.first();
    }

    // A 60×20 bitmap under the name that the logo test expects in the archive folder. pdfimages
    // must later list an image of exactly these dimensions.
    void writeLogo()
    {
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(logo.save(m_archive->filePath(QStringLiteral("LOGO.BMP")), "BMP"));
    }

private slots:
    // The Italian locale makes number formats group with "." and use "," for decimals, which is
    // what the formats rows and the box values such as "125.000" expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Runs before every test function and every data row.
    void init()
    {
        m_archive = std::make_unique<QTemporaryDir>();
        SessionState& s = Session();
        // The whole session is reset before the archive path and base font are set again, so
        // nothing set by an earlier test carries over. The trailing '/' is kept because
        // ArchivePath is built that way everywhere in this test.
        s = SessionState();
        s.ArchivePath = m_archive->path() + u'/';
        // A Times font at 8 points. BaselineOf and the space widths used below assume Times
        // metrics.
        s.BaseFontName = QStringLiteral("Times New Roman");
        s.BaseFontSize = 8;
        m_viewer.opened.clear();
        // Every later print goes through the recording viewer instead of a real one.
        Seam<PdfViewer>::install(&m_viewer);
    }

    // Runs after every test function and every data row.
    void cleanup()
    {
        Seam<PdfViewer>::install(nullptr);
        // Printing state is reset as well, so a failed test cannot leave a half-made document to
        // the next one.
        Printing() = PrintState{};
        // Deleting the folder removes every PDF the test wrote.
        m_archive.reset();
    }

    // Each row traces one input through its routine. Mileage "999,6" reads the comma as a decimal
    // point, rounds to 1000 and groups it as "1.000". A price of "0" prints ",00" with no units
    // digit. Rating "3.6" rounds to 4 stars, while "2,7" stops reading at the comma and gives 2. A
    // huge rating is capped at 100 stars.
    void formats_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("six-digit mileage") << "km"
                                           << "125000"
                                           << "125.000";
        QTest::newRow("mileage rounded") << "km"
                                         << "999,6"
                                         << "1.000";
        QTest::newRow("zero mileage is empty") << "km"
                                               << "0"
                                               << "";
        QTest::newRow("mileage not a number") << "km"
                                              << "n.d."
                                              << "n.d.";
        QTest::newRow("five-digit price") << "price"
                                          << "15000"
                                          << "15.000,00";
        QTest::newRow("price with cents") << "price"
                                          << " 9999,5 "
                                          << "9.999,50";
        QTest::newRow("zero price") << "price"
                                    << "0"
                                    << ",00";
        QTest::newRow("price below one") << "price"
                                         << "0,75"
                                         << ",75";
        QTest::newRow("empty price") << "price"
                                     << ""
                                     << "";
        QTest::newRow("rating 7") << "stars"
                                  << "7"
                                  << "*******";
        QTest::newRow("rating 0") << "stars"
                                  << "0"
                                  << "";
        QTest::newRow("rating rounded") << "stars"
                                        << "3.6"
                                        << "****";
        QTest::newRow("rating stops at a comma") << "stars"
                                                 << "2,7"
                                                 << "**";
        QTest::newRow("rating not a number") << "stars"
                                             << "buono"
                                             << "";
        QTest::newRow("rating beyond any box") << "stars"
                                               << "1000000000000" << QString(100, u'*');
    }
    // The routine column picks the function. Any value other than km or price goes to RatingStars.
    void formats()
    {
        QFETCH(QString, routine);
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        if (routine == QLatin1String("km"))
            QCOMPARE(MileageText(text), formatted);
        else if (routine == QLatin1String("price"))
            QCOMPARE(PriceText(text), formatted);
        else
            QCOMPARE(RatingStars(text), formatted);
    }

    // Every box of the sheet: the caption at its top left, the value at its bottom, left or
    // right aligned.
    void sheetBoxes()
    {
        // The full company header, so that the block lines are present and do not leave words
        // outside the boxes being checked.
        openSession(kCompany);
        const QString pdf = printSheet(Panda());
        QVERIFY(!pdf.isEmpty());
        const QList<Word> words = ReadWords(pdf);

        // x1..y2 are the box corners in layer cm, and size is the point size of the value. The
        // caption is drawn 4 points smaller. right marks values aligned to the right edge.
        struct Box {
            QString caption;
            double x1, y1, x2, y2, size;
            QString value;
            bool right;
        };
        // DESCRIZIONE, NOTE and ACCESSORI list no value here because their text wraps over several
        // lines and is checked with check() below. VALUTAZIONE is empty because Panda's rating is
        // "0".
        const Box boxes[] = {
            {QStringLiteral("TARGA"), 1, 4, 3.3, 5.8, 12, QStringLiteral("AB123CD"), false},
            {QStringLiteral("DESCRIZIONE"), 3.5, 4, 20, 5.8, 12, QString(), false},
            {QStringLiteral("NOTE"), 1, 6, 20, 7.8, 12, QString(), false},
            {QStringLiteral("ACCESSORI"), 1, 8, 8, 19, 11, QString(), false},
            {QStringLiteral("NUOVO"), 8.4, 8, 11, 9, 12, QStringLiteral("NO"), true},
            {QStringLiteral("AZIENDALE"), 11.4, 8, 14, 9, 12, QStringLiteral("SI"), true},
            {QStringLiteral("GARANZIA"), 14.4, 8, 17, 9, 12, QStringLiteral("NO"), true},
            {QStringLiteral("CILINDRATA"), 17.4, 8, 20, 9, 12, QStringLiteral("1242"), true},
            {QStringLiteral("HP"), 8.4, 9.2, 11, 10.2, 12, QStringLiteral("69"), true},
            {QStringLiteral("KW"), 11.4, 9.2, 14, 10.2, 12, QStringLiteral("51"), true},
            {QStringLiteral("QUALITA'"), 14.4, 9.2, 17, 10.2, 12, QStringLiteral("*******"), false},
            {QStringLiteral("VALUTAZIONE"), 17.4, 9.2, 20, 10.2, 12, QString(), false},
            {QStringLiteral("KM"), 8.4, 10.4, 20, 11.4, 12, QStringLiteral("125.000"), true},
            {QStringLiteral("IMMATRICOLAZIONE"), 8.4, 11.6, 14, 12.6, 12, QStringLiteral("05/03/2019"), true},
            {QStringLiteral("REVISIONE"), 14.4, 11.6, 20, 12.6, 12, QStringLiteral("20/11/2027"), true},
            {QStringLiteral("MARCA"), 8.4, 12.8, 20, 13.8, 12, QStringLiteral("FIAT"), false},
            {QStringLiteral("MODELLO"), 8.4, 14, 20, 15, 12, QStringLiteral("PANDA"), false},
            {QStringLiteral("ALIMENTAZIONE"), 8.4, 15.2, 20, 16.2, 12, QStringLiteral("BENZINA"), false},
            {QStringLiteral("COLORE"), 8.4, 16.4, 20, 17.4, 12, QStringLiteral("BIANCO"), false},
            {QStringLiteral("CATEGORIA"), 8.4, 17.6, 20, 18.6, 12, QStringLiteral("BERLINA"), false},
            {QStringLiteral("TIPO"), 8.4, 18.8, 20, 19.8, 12, QStringLiteral("CITYCAR"), false},
            {QStringLiteral("PREZZO"), 15, 20, 20, 21.6, 18, QStringLiteral("€. 15.000,00"), true},
        };
        // Only words whose baseline matches the caption line or the value line are collected.
        // Other words in the box, such as wrapped description lines, fall through both branches.
        for (const Box& box : boxes) {
            // The words inside the box: the caption on its top line, the value on its bottom one.
            QStringList caption;
            QStringList value;
            // Sentinels beyond any sheet position. If nothing is found, the position checks cannot
            // pass by chance.
            double captionLeft = 99, valueLeft = 99, valueRight = 0;
            for (const Word& w : words) {
                // Each word is assigned to a box by the centre of its width, so a word touching an
                // edge is not claimed by two neighbouring boxes.
                const double x = (w.xMin + w.xMax) / 2;
                // The extra 0.2 cm below the box bottom keeps value words whose descent reaches
                // past the box edge.
                if (x < box.x1 || x > box.x2 || w.yMax < SheetY(box.y1) || w.yMax > SheetY(box.y2) + 0.2)
                    continue;
                // The caption is set in size - 4 points with its baseline at y1 + size/48. For a
                // 12-point box the caption is 8 points at y1 + 0.25, so TARGA sits at 4.25.
                // PREZZO, an 18-point box, has its 14-point caption at 20.375.
                if (Near(BaselineOf(w.yMax, box.size - 4), box.y1 + box.size / 48)) {
                    caption << w.text;
                    captionLeft = std::min(captionLeft, w.xMin);
                } else if (Near(BaselineOf(w.yMax, box.size), box.y2 - 0.15)) {
                    // Value words sit on the baseline y2 - 0.15, for example 5.65 for TARGA.
                    value << w.text;
                    valueLeft = std::min(valueLeft, w.xMin);
                    valueRight = std::max(valueRight, w.xMax);
                }
            }
            const char* name = qPrintable(box.caption);
            QVERIFY2(caption.join(u' ') == box.caption, name);
            // Captions start 0.15 cm inside the left edge, for example x 1.15 for TARGA.
            QVERIFY2(Near(captionLeft, box.x1 + 0.15), name);
            QVERIFY2(value.join(u' ') == box.value, qPrintable(box.caption + QStringLiteral(": ") + value.join(u' ')));
            // Right-aligned values end 0.1 cm before the right edge, so PREZZO ends at 19.9.
            // Left-aligned values start 0.1 cm in. Empty values are skipped because their
            // sentinels would fail.
            if (!box.value.isEmpty())
                QVERIFY2(box.right ? Near(valueRight, box.x2 - 0.1) : Near(valueLeft, box.x1 + 0.1), name);
        }

        // The description and the notes inside their boxes, the ticked equipment in its box.
        const QList<Line> lines = ReadLines(pdf);
        // Finds a whole printed line by its text and checks its left edge and baseline. A missing
        // line fails before it is dereferenced.
        const auto check = [&](const QString& text, double x, double y, double size) {
            const std::optional<Line> line = FindLine(lines, text);
            QVERIFY2(line, qPrintable(text));
            QVERIFY2(Near(line->xMin, x) && Near(BaselineOf(line->yMax, size), y), qPrintable(text));
        };
        // The description starts 0.1 cm inside its box at x 3.5, one line below the caption, at
        // baseline 4.72. The notes do the same at 6.72 in the box at x 1, with their text indented
        // to 1.4.
        check(QStringLiteral("FIAT PANDA 1.2 EASY CINQUE PORTE"), 3.6, 4.72, 12);
        check(QStringLiteral("TAGLIANDI REGOLARI PRESSO LA CASA"), 1.4, 6.72, 12);
        // Their first lines stand clear under the captions of their boxes.
        for (const auto& [caption, first] : {std::pair{"DESCRIZIONE", "FIAT"}, std::pair{"NOTE", "TAGLIANDI"}}) {
            const std::optional<Word> above = FindWord(words, QString::fromLatin1(caption));
            const std::optional<Word> below = FindWord(words, QString::fromLatin1(first));
            // The caption's bottom edge must lie above the top edge of the first text word. A
            // baseline check alone would still pass if the two overlapped.
            QVERIFY(above && below);
            QVERIFY2(above->yMax < below->yMin, qPrintable(QStringLiteral("%1 to %2, %3 from %4")
                                                               .arg(QLatin1String(caption))
                                                               .arg(above->yMax)
                                                               .arg(QLatin1String(first))
                                                               .arg(below->yMin)));
        }
        // Ticked equipment starts at x 1.3, with one entry every 0.6 cm from baseline 8.8.
        check(QStringLiteral("CLIMATIZZATORE"), 1.3, 8.8, 12);
        check(QStringLiteral("AUTORADIO"), 1.3, 9.4, 12);

        // Keys as poppler's pdfinfo prints them. The sheet is a single page with a fixed PDF
        // version and page size.
        const QMap<QString, QString> info = ReadInfo(pdf);
        QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
        QCOMPARE(info.value(QStringLiteral("PDF version")), QStringLiteral("1.3"));
        QVERIFY(info.value(QStringLiteral("Page size")).startsWith(QStringLiteral("595.2 x 842")));
        // qpdf --check exits with 0 only when it finds no structural errors in the file.
        QCOMPARE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
        QVERIFY2(QFileInfo(pdf).size() < 30 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
        // The document is named with a leading '~' and written straight into the archive folder
        // set in init.
        QVERIFY(QFileInfo(pdf).fileName().startsWith(u'~'));
        QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(m_archive->path()).absoluteFilePath());
    }

    // Empty values: no mileage for 0, nothing for an empty price, no dates, all flags NO.
    void sheetEmptyValues()
    {
        // A default VehicleSheetValues with a blank plate and mileage "0", which formats turns
        // into an empty string.
        openSession(kCompany);
        VehicleSheetValues v;
        v.plate = QStringLiteral(" ");
        v.mileage = QStringLiteral("0");
        const QString pdf = printSheet(v);
        QVERIFY(!pdf.isEmpty());
        const QList<Line> lines = ReadLines(pdf);
        // An empty price prints nothing, not even the "€." prefix that a priced sheet shows in
        // PREZZO.
        QVERIFY(!FindLine(lines, QStringLiteral("€.")));
        int noes = 0;
        for (const Word& w : ReadWords(pdf)) {
            // The only NO words on such a sheet are the values of the three flag boxes NUOVO,
            // AZIENDALE and GARANZIA, hence the count of 3.
            noes += w.text == QLatin1String("NO");
            // Nothing but captions in the rows of the mileage and the dates.
            if (w.yMax > SheetY(10.4) && w.yMax < SheetY(12.6) + 0.2)
                QVERIFY2(w.text == QLatin1String("KM") || w.text == QLatin1String("IMMATRICOLAZIONE") ||
                             w.text == QLatin1String("REVISIONE"),
                         qPrintable(w.text));
        }
        QCOMPARE(noes, 3);
    }

    // A long description and long notes wrap inside their boxes; when a box is full its third
    // line ends in "…". Nothing of the sheet comes closer than 0.5 cm to the edge of the paper.
    void sheetInsideThePage_data()
    {
        // Each row gives a description and notes, and whether each one must end in "…". The long
        // rows fill their three lines; the short rows fit without being cut.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("descriptionCut");
        QTest::addColumn<bool>("notesCut");
        // Text made only of whole words, so that row 1's cuts at 100 and 255 characters test
        // wrapping of realistic text.
        const QString words = QStringLiteral("VOLKSWAGEN GOLF VARIANT 2.0 TDI HIGHLINE DSG CON CERCHI IN LEGA "
                                             "NAVIGATORE SATELLITARE E FARI LED ");
        QTest::newRow("100 characters, notes of 255")
            << words.left(100) << words.repeated(3).left(255) << false << true;
        QTest::newRow("150 wide characters")
            << QStringLiteral("MWMWMWMWM ").repeated(15) << QStringLiteral("UNICO PROPRIETARIO") << true << false;
        // A single word too long for a line must not be cut off. It is split over the lines, and
        // every W still shows, as check() requires.
        QTest::newRow("one word longer than a line") << QString(60, u'W') << QString(20, u'M') << false << false;
        QTest::newRow("short") << QStringLiteral("FIAT PANDA") << QStringLiteral("OTTIMA") << false << false;
    }
    // Every row prints the Panda sheet with only the description and notes replaced.
    void sheetInsideThePage()
    {
        QFETCH(QString, description);
        QFETCH(QString, notes);
        QFETCH(bool, descriptionCut);
        QFETCH(bool, notesCut);
        openSession(kCompany);
        VehicleSheetValues v = Panda();
        v.description = description;
        v.notes = notes;
        const QString pdf = printSheet(v);
        QVERIFY(!pdf.isEmpty());

        QStringList outside;
        // Word boxes are in cm on a 21 × 29.7 cm page. Any edge closer than 0.5 cm to the paper's
        // border is reported with its position.
        for (const Word& w : ReadWords(pdf))
            if (w.xMin < 0.5 || w.xMax > 21.0 - 0.5 || w.yMin < 0.5 || w.yMax > 29.7 - 0.5)
                outside << QStringLiteral("%1 at x %2-%3, y %4-%5")
                               .arg(w.text)
                               .arg(w.xMin)
                               .arg(w.xMax)
                               .arg(w.yMin)
                               .arg(w.yMax);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));

        // The lines of a box: three at most, inside it, every word of the text in order.
        const QList<Line> lines = ReadLines(pdf);
        // A line belongs to the box when it starts within 0.1 cm of textX and its 12-point
        // baseline lies between y1 + 0.3 and y1 + 1.8, room for three lines. A line that runs past
        // 0.1 cm before x2 replaces the result with a marker, so the prefix check below fails and
        // shows that line.
        const auto boxLines = [&](double textX, double y1, double x2) {
            QStringList inBox;
            for (const Line& line : lines) {
                const double baseline = BaselineOf(line.yMax, 12);
                if (Near(line.xMin, textX, 0.1) && baseline > y1 + 0.3 && baseline < y1 + 1.8) {
                    inBox << line.text;
                    if (line.xMax > x2 - 0.1 + kTolerance)
                        return QStringList{QStringLiteral("past the box: ") + line.text};
                }
            }
            return inBox;
        };
        // Description text starts at 3.6 in the box from 3.5 to 20. Notes text starts at 1.4 in
        // the box from 1 to 20.
        const QStringList descriptionLines = boxLines(3.6, 4, 20);
        const QStringList notesLines = boxLines(1.4, 6, 20);
        QVERIFY2(descriptionLines.size() <= 3 && !descriptionLines.isEmpty(), qPrintable(descriptionLines.join(u'|')));
        QVERIFY2(notesLines.size() <= 3 && !notesLines.isEmpty(), qPrintable(notesLines.join(u'|')));
        // What shows is the text from its start, cut short by "…" when the box is full.
        const auto check = [](const QStringList& lines, const QString& text, bool cut) {
            QString shown = lines.join(QString()).remove(u' ');
            QCOMPARE(shown.endsWith(u'…'), cut);
            if (cut)
                shown.chop(1);
            QVERIFY2(QString(text).remove(u' ').startsWith(shown), qPrintable(lines.join(u'|')));
            // Without a cut, the shown text must be as long as the whole text, so no word may be
            // missing from the end.
            QVERIFY(cut || shown.size() == QString(text).remove(u' ').size());
        };
        check(descriptionLines, description, descriptionCut);
        check(notesLines, notes, notesCut);
    }

    // Equipment numbers of any length: the text after " = " is printed, nothing of the number.
    void equipmentNumbers()
    {
        // Numbers of three, four and five digits. The third entry has a second " = ", which must
        // be printed as part of the text.
        openSession(kCompany);
        VehicleSheetValues v = Panda();
        v.equipment = {QStringLiteral("007 = GANCIO TRAINO"), QStringLiteral("1000 = TETTO APRIBILE"),
                       QStringLiteral("12345 = SENSORI = PARCHEGGIO")};
        const QList<Line> lines = ReadLines(printSheet(v));
        const QStringList expected{QStringLiteral("GANCIO TRAINO"), QStringLiteral("TETTO APRIBILE"),
                                   QStringLiteral("SENSORI = PARCHEGGIO")};
        for (int i = 0; i < expected.size(); ++i) {
            const std::optional<Line> line = FindLine(lines, expected[i]);
            QVERIFY2(line, qPrintable(expected[i]));
            // The i-th entry sits at baseline 8.8 + 0.6 * i, that is 8.8, 9.4 and 10.0.
            QVERIFY(Near(line->xMin, 1.3) && Near(BaselineOf(line->yMax, 12), 8.8 + 0.6 * i));
        }
    }

    // Twenty ticked accessories run on below the box, one every 0.6 cm.
    void twentyAccessories()
    {
        // Twenty entries, from "001 = ACCESSORIO1" to "020 = ACCESSORIO20", with the number padded
        // to three digits.
        openSession(kCompany);
        VehicleSheetValues v = Panda();
        v.equipment.clear();
        for (int i = 1; i <= 20; ++i)
            v.equipment << QStringLiteral("%1 = ACCESSORIO%2").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        const QString pdf = printSheet(v);
        const QList<Word> words = ReadWords(pdf);
        for (int i = 1; i <= 20; ++i) {
            const std::optional<Word> w = FindWord(words, QStringLiteral("ACCESSORIO%1").arg(i));
            QVERIFY2(w, qPrintable(QString::number(i)));
            QVERIFY(Near(w->xMin, 1.3));
            // Baseline 8.2 + 0.6 * i puts ACCESSORIO1 at 8.8 and ACCESSORIO20 at 20.2, with no
            // limit at the box.
            QVERIFY(Near(BaselineOf(w->yMax, 12), 8.2 + 0.6 * i));
        }
        // The last entry lies below the bottom of the ACCESSORI box at y 19, so the list is not
        // clipped to its box.
        QVERIFY(BaselineOf(FindWord(words, QStringLiteral("ACCESSORIO20"))->yMax, 12) > 19);
    }

    // The company block: right-aligned at x 20, one line per column that holds something, each
    // at its step below the one before.
    void companyBlock_data()
    {
        // ys are the expected baselines in layer cm. The name line is 14 points at 1, then come
        // the holder at 1.45, the address at 1.85, and 0.38 cm steps below. Without a holder the
        // address moves up to 1.4, so the gap after the name depends on which line follows it.
        QTest::addColumn<Row>("header");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("ys");
        QTest::newRow("every line") << kCompany
                                    << QStringList{QStringLiteral("AUTO ROSSI SRL"),
                                                   QStringLiteral("Mario Rossi"),
                                                   QStringLiteral("Via Roma 1"),
                                                   QStringLiteral("00184 ROMA RM"),
                                                   QStringLiteral("Tel: 06 1234567 - Fax: 06 7654321"),
                                                   QStringLiteral("Partita Iva: 12345678903"),
                                                   QStringLiteral("Codice Fisc: RSSMRA70A01H501S"),
                                                   QStringLiteral("LCDF: Sede di Roma")}
                                    << QList<double>{1, 1.45, 1.85, 2.23, 2.61, 2.99, 3.37, 3.69};
        QTest::newRow("no holder: the address moves up")
            << With(kCompany, QStringLiteral("Titol"), QStringLiteral(" "))
            << QStringList{QStringLiteral("AUTO ROSSI SRL"),
                           QStringLiteral("Via Roma 1"),
                           QStringLiteral("00184 ROMA RM"),
                           QStringLiteral("Tel: 06 1234567 - Fax: 06 7654321"),
                           QStringLiteral("Partita Iva: 12345678903"),
                           QStringLiteral("Codice Fisc: RSSMRA70A01H501S"),
                           QStringLiteral("LCDF: Sede di Roma")}
            << QList<double>{1, 1.4, 1.78, 2.16, 2.54, 2.92, 3.24};
        // A blank telephone drops the whole telephone and fax line. The three removed columns stay
        // Null in the header and print no line at all.
        Row noPhone = With(kCompany, QStringLiteral("Tel"), QStringLiteral(" "));
        noPhone.remove(QStringLiteral("Piva"));
        noPhone.remove(QStringLiteral("CodFisc"));
        noPhone.remove(QStringLiteral("DocFisc"));
        QTest::newRow("no telephone: no fax either; columns without a value")
            << noPhone
            << QStringList{QStringLiteral("AUTO ROSSI SRL"), QStringLiteral("Mario Rossi"),
                           QStringLiteral("Via Roma 1"), QStringLiteral("00184 ROMA RM")}
            << QList<double>{1, 1.45, 1.85, 2.23};
        // An empty fax still prints its line, ending in "Fax:". Removing the town leaves the
        // postal code and the province with a single space between them.
        Row noFax = With(kCompany, QStringLiteral("Fax"), QString());
        noFax.remove(QStringLiteral("Citta"));
        QTest::newRow("no fax: the line ends in Fax:; a town without a value")
            << noFax
            << QStringList{QStringLiteral("AUTO ROSSI SRL"),
                           QStringLiteral("Mario Rossi"),
                           QStringLiteral("Via Roma 1"),
                           QStringLiteral("00184 RM"),
                           QStringLiteral("Tel: 06 1234567 - Fax:"),
                           QStringLiteral("Partita Iva: 12345678903"),
                           QStringLiteral("Codice Fisc: RSSMRA70A01H501S"),
                           QStringLiteral("LCDF: Sede di Roma")}
            << QList<double>{1, 1.45, 1.85, 2.23, 2.61, 2.99, 3.37, 3.69};
    }
    // Each data row prints the Panda sheet under its own header.
    void companyBlock()
    {
        QFETCH(Row, header);
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, ys);
        openSession(header);
        const QString pdf = printSheet(Panda());
        const QList<Line> lines = BlockLines(pdf);
        QStringList printed;
        for (const Line& line : lines)
            printed << line.text;
        QCOMPARE(printed, texts);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& text = lines[i].text;
            // BaselineOf needs the size each line is printed at: 14 points for the name, 11 for
            // the holder, 6 for the LCDF line and 9 for the rest. The holder is recognised by its
            // exact text, so changing it in kCompany means changing it here too.
            const double size = i == 0                                   ? 14
                                : text == QLatin1String("Mario Rossi")   ? 11
                                : text.startsWith(QLatin1String("LCDF")) ? 6
                                                                         : 9;
            QVERIFY2(Near(BaselineOf(lines[i].yMax, size), ys[i]), qPrintable(lines[i].text));
            // A line ending in " - Fax: " ends in a blank.
            const double end = 20 - (text.endsWith(u':') ? 2.25 / kPointsPerCm : 0);
            QVERIFY2(Near(lines[i].xMax, end), qPrintable(text));
        }
    }

    void logo_data()
    {
        QTest::addColumn<bool>("logo");
        // Without a logo file the PDF has no Title and holds no image.
        QTest::newRow("no logo: no image, no title") << false;
        QTest::newRow("a logo: the image and the title") << true;
    }
    void logo()
    {
        QFETCH(bool, logo);
        openSession(kCompany);
        if (logo)
            writeLogo();
        const QString pdf = printSheet(Panda());
        // The Title "SCHEDA TECNICA" is set only when the logo is printed.
        QCOMPARE(ReadInfo(pdf).value(QStringLiteral("Title")), logo ? QStringLiteral("SCHEDA TECNICA") : QString());
        const QStringList images =
            RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(images.size(), logo ? 3 : 2); // two header lines, then one line per image
        if (logo)
            QVERIFY2(images[2].contains(QRegularExpression(QStringLiteral("\\s60\\s+20\\s"))), qPrintable(images[2]));
        // The company block does not move for the logo.
        QCOMPARE(BlockLines(pdf).size(), 8);
    }

    // The four footer notes as written, the rule, the web site and the e-mail.
    void sheetFooter()
    {
        // The footer is checked on the Panda sheet with the full header, so the web site and
        // e-mail columns are filled.
        openSession(kCompany);
        const QString pdf = printSheet(Panda());
        const QList<Line> lines = ReadLines(pdf);
        const QStringList notes{
            QStringLiteral("D.Lgs.30.6.2003 n.196 I dati vengono trattati attraverso mezzi meccanici ai fini "
                           "tributari,fiscali,per attività e finalità annesse,nonchè ai fini di elaborazione "
                           "statistica e per iniziative essa inerenti."),
            QStringLiteral("Vi preghiamo controllare sul DOCUMENTO l'esattezza del Vs CODICE FISCALE anche nel Vs "
                           "interesse comunicateci correzioni da apportare."),
            QStringLiteral("La merce viaggia a rischio e pericolo del committente e si intende consegnata nei ns "
                           "depositi. Non si accettano reclami oltre il 5 gg dalla dt del ricevimento della merce."),
            QStringLiteral("In caso di controversia il Foro competente è quello del Mittente.Trascorsi 15gg dalla "
                           "data e non avendo ricevuto copertura alle condizioni convenute ci riterremo autorizzati "
                           "ad emettere tratta+spese"),
        };
        for (int i = 0; i < notes.size(); ++i) {
            const std::optional<Line> line = FindLine(lines, notes[i]);
            QVERIFY2(line, qPrintable(notes[i]));
            QVERIFY(Near(line->xMin, 1));
            // Four 6-point notes at x 1, with baselines 27.2, 27.5, 27.8 and 28.1.
            QVERIFY(Near(BaselineOf(line->yMax, 6), 27.2 + 0.3 * i));
        }
        const std::optional<Line> site = FindLine(lines, QStringLiteral("www.autorossi.it"));
        const std::optional<Line> mail = FindLine(lines, QStringLiteral("info@autorossi.it"));
        QVERIFY(site && mail);
        // The web site is aligned left at x 1 and the e-mail right at x 20, on the same footer.
        QVERIFY(Near(site->xMin, 1) && Near(mail->xMax, 20));
    }

    // A company header that is missing leaves its lines out; the rest of the sheet is drawn.
    void sheetWithoutHeader()
    {
        // The header row is deleted after openSession, so the sheet is printed with no company row
        // at all.
        openSession(kCompany);
        m_db.exec(QStringLiteral("DELETE FROM intesta"));
        const QString pdf = printSheet(Panda());
        QVERIFY(!pdf.isEmpty());
        // The boxes are still drawn, as the plate value found below shows.
        QVERIFY(BlockLines(pdf).isEmpty());
        QVERIFY(FindWord(ReadWords(pdf), QStringLiteral("AB123CD")));
    }

    // Every text of every document stays 0.5 cm inside the sheet and inside its box, whatever its
    // letters: the widest ones at every column's full length, in the company header as in the
    // client's and the vehicle's data. Letters of other alphabets print in Latin letters.
    void widestLetters_data()
    {
        // One row for each of the four documents, all printed under the same full-width header.
        QTest::addColumn<QString>("document");
        for (const char* document : {"sheet", "privacy form", "privacy notice", "courtesy copy"})
            QTest::newRow(document) << QString::fromLatin1(document);
    }
    // W is the widest capital letter, so a text of W at a column's full length is the widest
    // content that column can hold.
    void widestLetters()
    {
        QFETCH(QString, document);
        const auto wide = [](int length) { return QString(length, u'W'); };
        Row header{{QStringLiteral("Intesta"), wide(50)}, {QStringLiteral("Titol"), wide(30)},
                   {QStringLiteral("Indiriz"), wide(50)}, {QStringLiteral("Cap"), wide(5)},
                   {QStringLiteral("Citta"), wide(30)},   {QStringLiteral("Prov"), wide(5)},
                   {QStringLiteral("Tel"), wide(20)},     {QStringLiteral("Fax"), wide(20)},
                   {QStringLiteral("Piva"), wide(11)},    {QStringLiteral("CodFisc"), wide(16)},
                   {QStringLiteral("DocFisc"), wide(60)}, {QStringLiteral("Privacy"), wide(100)},
                   {QStringLiteral("Sito"), wide(50)},    {QStringLiteral("Mail"), wide(40)}};
        // The only difference between the "privacy notice" and "privacy form" rows is this header
        // flag.
        if (document == QLatin1String("privacy notice"))
            header[QStringLiteral("PrivacyGDPR")] = QStringLiteral("1");
        // The surname is in Cyrillic letters. The privacy documents must print it in Latin
        // letters, which is checked at the end.
        openSession(header, {{{QStringLiteral("RagioneSociale"), wide(50)},
                              {QStringLiteral("Cognome"), QStringLiteral("Иваново")},
                              {QStringLiteral("Nome"), wide(40)}}});
        // Every document is printed with a logo present, so the logo cannot push text outside.
        writeLogo();
        QString pdf;
        // Boxes whose lines must stay inside them: left, right, the left edge of their lines.
        struct Box {
            double x1, x2, textLeft, y1, y2; // y1, y2: top and bottom, in sheet coordinates
        };
        // Left empty except for the courtesy copy. For the other documents only the page margin is
        // checked.
        QList<Box> boxes;
        if (document == QLatin1String("sheet")) {
            VehicleSheetValues v = Panda();
            v.plate = wide(20);
            v.description = wide(150);
            v.notes = wide(255);
            for (QString* text : {&v.brand, &v.model, &v.fuel, &v.colour, &v.category, &v.type})
                *text = wide(50);
            v.displacement = wide(5);
            v.horsePower = wide(6);
            v.kilowatts = wide(9);
            // The largest price tried, nine digits before the formatted decimals.
            v.price = QStringLiteral("999999999");
            pdf = printSheet(v);
        } else if (document == QLatin1String("courtesy copy")) {
            InvoiceDocument invoice;
            invoice.number = QStringLiteral("12345");
            invoice.date = QDate(2026, 3, 9);
            invoice.seller = {wide(11), wide(16), wide(50), wide(50), wide(5), wide(30), wide(5), QStringLiteral("RF01")};
            invoice.buyer.kind = BuyerKind::Company;
            invoice.buyer.companyName = wide(50);
            invoice.buyer.vatNumber = wide(11);
            invoice.buyer.fiscalCode = wide(16);
            invoice.buyer.address = wide(50);
            invoice.buyer.postalCode = QStringLiteral("99999");
            invoice.buyer.town = wide(50);
            invoice.buyer.province = wide(4);
            invoice.buyer.recipientCode = wide(7);
            invoice.description = wide(200);
            // The largest amount tried: 99999999 whole units, scaled to Amount's fixed point and
            // split by SplitPrice under the 22 treatment.
            invoice.amounts = SplitPrice(Amount{99999999 * Amount::Scale}, VatTreatment::Ordinary22);
            invoice.payment = QStringLiteral("MP05");
            // The courtesy copy takes a 40-W text besides the invoice.
            QVERIFY(PrintCourtesyCopy(invoice, wide(40)));
            pdf = m_viewer.opened.value(0);
            // The parties' boxes begin at their captions and end above the description's.
            const QList<Word> all = ReadWords(pdf);
            const std::optional<Word> top = FindWord(all, QStringLiteral("CESSIONARIO"));
            const std::optional<Word> below = FindWord(all, QStringLiteral("DESCRIZIONE"));
            QVERIFY(top && below);
            // The two parties' boxes side by side, 1 to 10.3 and 10.7 to 20, with text starting
            // 0.2 cm in. They run from the top of CESSIONARIO to the top of DESCRIZIONE in page
            // coordinates.
            boxes = {{1, 10.3, 1.2, top->yMin, below->yMin}, {10.7, 20, 10.9, top->yMin, below->yMin}};
        } else {
            QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::Printed);
            pdf = m_viewer.opened.value(0);
        }
        QVERIFY(!pdf.isEmpty());

        const QList<Word> words = ReadWords(pdf);
        // The same 0.5 cm page margin check as in the other tests. The text is cut to 12
        // characters so that long W words keep the messages short.
        QStringList outside;
        for (const Word& w : words)
            if (w.xMin < 0.5 || w.xMax > 21.0 - 0.5 || w.yMin < 0.5 || w.yMax > 29.7 - 0.5)
                outside << QStringLiteral("%1 at x %2-%3, y %4-%5")
                               .arg(w.text.left(12))
                               .arg(w.xMin)
                               .arg(w.xMax)
                               .arg(w.yMin)
                               .arg(w.yMax);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
        // Only words starting at or right of the box's text edge and lying fully between its top
        // and bottom are checked. Each must end within 0.1 cm of the right edge.
        for (const Box& box : boxes)
            for (const Word& w : words)
                if (w.xMin >= box.textLeft - kTolerance && w.xMin < box.x2 && w.yMin > box.y1 && w.yMax < box.y2)
                    QVERIFY2(w.xMax <= box.x2 - 0.1 + kTolerance,
                             qPrintable(QStringLiteral("%1 ends at %2").arg(w.text.left(20)).arg(w.xMax)));
        // The Cyrillic surname must appear in the Latin spelling the test looks for.
        if (document.startsWith(QLatin1String("privacy")))
            QVERIFY(FindWord(words, QStringLiteral("Ivanovo")));
    }

    // A document that cannot be written (a full disk, a read-only folder, no folder) leaves no
    // file behind, opens nothing and tells its cause to the log once.
    void documentNotWritten_data()
    {
        QTest::addColumn<QString>("folder"); // "full", "read-only" (small file systems of their own) or "missing"
        QTest::addColumn<bool>("privacy");   // else the vehicle sheet
        // Each folder case is tried with both documents, six rows in all.
        for (const char* folder : {"full", "read-only", "missing"}) {
            QTest::addRow("%s, sheet", folder) << QString::fromLatin1(folder) << false;
            QTest::addRow("%s, privacy form", folder) << QString::fromLatin1(folder) << true;
        }
    }
    // A client with a surname, so that the privacy form gets past its name check and reaches the
    // point of writing.
    void documentNotWritten()
    {
        QFETCH(QString, folder);
        QFETCH(bool, privacy);
        openSession(kCompany, {{{QStringLiteral("Cognome"), QStringLiteral("BIANCHI")}}});
        // A folder inside the temporary archive. Mounting over it leaves the test's own archive
        // folder untouched.
        const QString archive = m_archive->filePath(QStringLiteral("archivio"));
        QVERIFY(QDir().mkpath(archive));
        bool mounted = false;
        // Unmounts on every way out, including QSKIP and failed checks, so a mount is never left
        // behind on the temporary folder.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute(QStringLiteral("umount"), {archive});
        });
        if (folder != QLatin1String("missing")) {
            // Too small for a page; mounted only where the test may mount.
            const QString options = folder == QLatin1String("full") ? QStringLiteral("size=8k")
                                                                    : QStringLiteral("size=8k,ro");
            // Mounting needs privileges. execute returns the exit code, and 0 means the tmpfs is
            // in place.
            mounted = QProcess::execute(QStringLiteral("mount"),
                                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                         QStringLiteral("tmpfs"), archive}) == 0;
            if (!mounted)
                QSKIP("no small file system of its own can be mounted here");
            if (folder == QLatin1String("full")) {
                QFile filler(archive + QStringLiteral("/pieno"));
                QVERIFY(filler.open(QIODevice::WriteOnly));
                // Writing 64 KiB to an 8 KiB file system uses all of its space. Only what fits
                // stays, so the document finds no room.
                filler.write(QByteArray(64 * 1024, 'x'));
                filler.close();
            }
        } else {
            // In the missing case the folder is removed, so ArchivePath points to nothing.
            QVERIFY(QDir(archive).removeRecursively());
        }
        Session().ArchivePath = archive + u'/';
        // ignoreMessage expects exactly one warning and fails the test if it never comes.
        // failOnWarning then fails on any further warning, so the cause must be logged exactly
        // once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        if (privacy)
            QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::NotMade);
        else
            QVERIFY(!PrintVehicleSheet(Panda()));
        // Nothing may be shown, and the folder may hold no document, only the filler file in the
        // full case.
        QVERIFY(m_viewer.opened.isEmpty());
        QCOMPARE(QDir(archive).entryList(QDir::Files),
                 folder == QLatin1String("full") ? QStringList{QStringLiteral("pieno")} : QStringList());
    }

    // The header lines, the titles, all 61 body lines at their place and within the sheet, the
    // date and the signature block of the company whose key is given (not the first client).
    void privacyForm()
    {
        // Two clients. m_client is the second, so the signature has to show that client rather
        // than the first. Its company name's outer spaces are trimmed on the form.
        openSession(kCompany, {{{QStringLiteral("RagioneSociale"), QStringLiteral("AUTO ALBERTI SPA")},
                                {QStringLiteral("Cognome"), QStringLiteral("ALBERTI")}},
                               {{QStringLiteral("RagioneSociale"), QStringLiteral(" AUTO BIANCHI SNC ")},
                                {QStringLiteral("Cognome"), QStringLiteral("BIANCHI")},
                                {QStringLiteral("Nome"), QStringLiteral("LUCA")}}});
        QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::Printed);
        QCOMPARE(m_viewer.opened.size(), 1);
        const QString pdf = m_viewer.opened.first();
        const QList<Line> lines = ReadLines(pdf);
        // The signature block moves left from 15 just enough for its first line to end 0.5 cm
        // inside the sheet.
        const std::optional<Line> signature =
            FindLine(lines, QStringLiteral("La sottoscritta azienda/società/persona:"));
        QVERIFY(signature);
        // Taken from the printed line, so the table below follows wherever the signature block
        // ends up.
        const double signatureLeft = signature->xMin;
        QVERIFY2(signatureLeft < 15 && signatureLeft > 14.4, qPrintable(QString::number(signatureLeft)));
        // The first line ends at about 20.45, which is 0.5 cm from the paper's edge within the
        // tolerance.
        QVERIFY2(Near(signature->xMax, 20.45), qPrintable(QString::number(signature->xMax)));

        struct Expected {
            double x, y, size;
            QString text;
        };
        // Unlike the sheet, the form prints its header on the left at x 1, with 12, 10 and 11
        // point lines. "Tel:" is followed by no blank here.
        const Expected fixed[] = {
            {1 + 2 * 3 / kPointsPerCm, 1, 12, QStringLiteral("AUTO ROSSI SRL")}, // as stored, after two spaces
            {1, 1.4, 12, QStringLiteral("Mario Rossi")},
            {1, 1.8, 10, QStringLiteral("Via Roma 1")},
            {1, 2.2, 10, QStringLiteral("00184 ROMA RM")},
            {1, 2.6, 10, QStringLiteral("Tel:06 1234567 - Fax: 06 7654321")},
            {1, 3, 10, QStringLiteral("Partita Iva: 12345678903")},
            {1, 3.5, 11,
             QStringLiteral("INFORMATIVA PER IL TRATTAMENTO DEI SOLI DATI PERSONALI COMUNI E RELATIVO CONSENSO")},
            {5, 4, 10,
             QStringLiteral(
                 "Informativa sul trattamento dei dati personali, ai sensi dell'art. 13 del D. Lgs. n. 196/03")},
            {1, 26.25, 10, QStringLiteral("Data: 09/03/2026")},
            {signatureLeft, 26.25, 10, QStringLiteral("La sottoscritta azienda/società/persona:")},
            {signatureLeft, 26.6, 10, QStringLiteral("AUTO BIANCHI SNC")},
            {signatureLeft, 26.95, 10, QStringLiteral("BIANCHI LUCA")},
            {signatureLeft, 27.3, 10, QStringLiteral("Timbro e firma dell'interessato")},
            {1, 24.5, 10, QStringLiteral("trattamento: Mario Rossi")},
            {1, 8.4, 10, QStringLiteral("[X] Elaborazioni statistiche/anagrafiche interne")},
        };
        for (const Expected& e : fixed) {
            const std::optional<Line> line = FindLine(lines, e.text);
            QVERIFY2(line, qPrintable(e.text));
            // Each expected line must be found by its full text and must start at x and sit on the
            // baseline for its size.
            QVERIFY2(Near(line->xMin, e.x) && Near(BaselineOf(line->yMax, e.size), e.y), qPrintable(e.text));
        }

        // The dashed rule under the header runs clear of the "Partita Iva" line and of the title.
        // Down the last dash, from under the header: the first dark run is the rule.
        const Rendering strip = Render(pdf, 600, 20, 2.8, 0.45, 0.9);
        double ruleTop = 99, ruleBottom = 0;
        // Samples every 0.002 cm from 2.85 to 3.65. The first dark sample sets ruleTop, and the
        // first light sample after it sets ruleBottom. After that, ruleBottom is non-zero and
        // later dark runs, such as the title's letters, are ignored.
        for (double y = 2.85; y < 3.65; y += 0.002) {
            const bool dark = strip.At(20.3, y).lightness() < 128;
            if (dark && ruleBottom == 0)
                ruleTop = std::min(ruleTop, SheetY(y));
            else if (!dark && ruleTop < 99 && ruleBottom == 0)
                ruleBottom = SheetY(y);
        }
        QVERIFY2(ruleBottom > 0, "no rule found");
        const std::optional<Word> vat = FindWord(ReadWords(pdf), QStringLiteral("12345678903"));
        const std::optional<Word> title = FindWord(ReadWords(pdf), QStringLiteral("INFORMATIVA"));
        QVERIFY(vat && title);
        // The rule must lie entirely between the bottom of the VAT number and the top of the
        // title.
        QVERIFY2(vat->yMax < ruleTop && ruleBottom < title->yMin,
                 qPrintable(QStringLiteral("VAT line to %1, rule %2-%3, title from %4")
                                .arg(vat->yMax)
                                .arg(ruleTop)
                                .arg(ruleBottom)
                                .arg(title->yMin)));

        // Each body line begins with its first words, after its lead of blanks.
        const std::pair<int, const char*> body[] = {
            {0, "Ai sensi dell'Art. 10 della L. 675/96"},
            {0, "posto in essere per i dati che la"},
            {0, "consultabili da chiunque. I dati in"},
            {0, "bancari) registrati e memorizzati nonchè trattati come indicato di seguito:"},
            {0, "FINALITA':"},
            {0, "[X] Tenuta contabilità clienti/fornitori"},
            {0, "[X] Gestione Rubriche telefoniche"},
            {0, "[X] Gestione dei dati per esigenze preliminari alla stipula di un contratto"},
            {0, "[X] Assolvimento di compiti previsti dalle leggi civilistiche e fiscale, da regolamenti e normative "
                "comunitarie"},
            {0, "[X] Comunicazione all'interessato di eventuali informazioni inerenti la nostra attività"},
            {0, "[X] Gestione di operazioni di mercato, creditizie e/o commerciali"},
            {0, "[X] Elaborazioni statistiche/anagrafiche interne"},
            {0, "[X] Gestione protocollo"},
            {0, "[X] Dichiarazione dei redditi"},
            {0, "TRATTAMENTO DEI DATI:"},
            {0, "[X] Su supporto magnetico, telematico o cartaceo da soggetti autorizzati all'assolvimento di tali "
                "compiti, costantemente identificati"},
            {5, "e consci dei vincoli imposti dalla legge 675/96"},
            {0, "[X] Con l'impiego di misure di sicurezza atte a garantire la riservatezza del soggetto interessato "
                "cui i dati si riferiscono"},
            {0, "COMUNICAZIONE X ESCLUSIVA RAGIONE FUNZIONALE/AMMINISTRATIVA:"},
            {0, "[X] Enti locali, pubblici economici, previdenziali ed assistenziali"},
            {0, "[X] Camera di Commercio, Industria, Artigianato, Agricoltura"},
            {0, "[X] Agenzie di intermediazione"},
            {0, "[X] Consulenti/liberi professionisti anche in forma associata"},
            {0, "[X] Banche ed istituti di credito"},
            {0, "[X] Società ed Imprese di Assicurazione"},
            {0, "ARTICOLO 13: DIRITTI DELL'INTERESSATO"},
            {0, "Comma 1: In relazione al trattamento dei"},
            {0, "a) di conoscere mediante accesso gratuito"},
            {3, "che possono riguardarlo;"},
            {0, "b) di essere informato su quanto indicato"},
            {0, "c) di ottenere a cura del titolare o del responsabile, senza ritardo:"},
            {3, "1) la conferma dell'esistenza o meno di"},
            {6, "forma intellegibile dei medesimi dati e"},
            {6, "la richiesta può essere rinnovata, salva"},
            {3, "2) la cancellazione, la trasformazione in"},
            {6, "non è necessaria la conservazione in"},
            {3, "3) l'aggiornamento, la rettificazione"},
            {3, "4) l'attestazione, che le operazioni di"},
            {6, "contenuto di coloro ai quali i dati sono"},
            {6, "sibile o comporti un impiego di mezzi"},
            {0, "d) di opporsi, in tutto o in parte, per"},
            {3, "allo scopo della raccolta;"},
            {0, "e) di opporsi, in tutto o in parte, al"},
            {3, "di invio di materiale pubblicitario o di"},
            {3, "titolare, non oltre il momento in cui i"},
            {0, "Comma 2: Per ciascuna richiesta di cui al"},
            {9, "l'esistenza di dati che lo riguardano,un"},
            {9, "ed entro i limiti stabiliti dal regolamento di cui all'articolo 33, comma 3."},
            {0, "Comma 3: i diritti di cui al comma 1"},
            {9, "abbia interesse"},
            {0, "Comma 4: Nell'esercizio dei diritti di cui"},
            {9, "ad associazioni"},
            {0, "I Dati verranno trattati per tutta la"},
            {0, "gli adempimenti di legge nonchè per le"},
            {0, "perchè il mancato consenso non ci darebbe"},
            {0, "I dati potranno essere comunicati agli"},
            {0, "Relativamente ai dati citati, la Vs"},
            {0, "trattamento: "},
            {0, "Dichiarando di essere stato adeguatamente"},
            {0, "presente modulo come consenso per la"},
            {0, "comunicazione e diffusione dei dati nei limiti e per le finalità qui descritte."},
        };
        // The count is checked, so a row dropped from the table cannot shorten the loop unnoticed.
        QCOMPARE(int(std::size(body)), 61);
        const double space = 2.5 / kPointsPerCm; // a Times bold space at 10 points
        for (int i = 0; i < 61; ++i) {
            const double y = 4.55 + 0.35 * i;
            std::optional<Line> found;
            // Only lines starting left of x 3 count, which leaves out the signature block on the
            // right. When several lines match, the last one wins.
            for (const Line& line : lines)
                if (line.xMin < 3 && Near(BaselineOf(line.yMax, 10), y, 0.02))
                    found = line;
            // simplified collapses the blanks in the table text, so the expected starts are
            // compared with single spaces.
            const QString start = QString::fromUtf8(body[i].second).simplified();
            const QString where = QStringLiteral("line %1").arg(i + 1);
            QVERIFY2(found, qPrintable(where));
            QVERIFY2(found->text.startsWith(start), qPrintable(where + QStringLiteral(": ") + found->text));
            // Both the lead and the position are checked within 0.02 cm, tight enough to tell one
            // blank from the next.
            QVERIFY2(Near(found->xMin, 1 + body[i].first * space, 0.02), qPrintable(where));
            // The right end must also stay within the sheet, which shows the line was read back as
            // a single piece.
            QVERIFY2(found->xMax < 20.6, qPrintable(where)); // within the sheet, one piece
        }
        // Line 57 runs on into line 58.
        QVERIFY(FindLine(lines, QStringLiteral("trattamento: Mario Rossi")));
        for (const Line& line : lines)
            if (line.text.startsWith(QLatin1String("Relativamente")))
                QVERIFY(line.text.endsWith(QLatin1String("rivolgendosi al titolare del")));

        // One page, and no Title, unlike the sheet printed with a logo.
        QCOMPARE(ReadInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("1"));
        QCOMPARE(ReadInfo(pdf).value(QStringLiteral("Title")), QString());
        QCOMPARE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
        const std::optional<Line> site = FindLine(lines, QStringLiteral("www.autorossi.it"));
        // The web site prints on the left at x 1 on the form as well.
        QVERIFY(site && Near(site->xMin, 1));
    }

    // Every text of the form stays at least 0.5 cm inside the sheet, so that printers do not clip
    // it, with the longest names the client register takes.
    void privacyInsideThePage()
    {
        // The longest names the test uses: 50 W for the company name and 40 M for the surname and
        // the name.
        openSession(kCompany, {{{QStringLiteral("RagioneSociale"), QString(50, u'W')},
                                {QStringLiteral("Cognome"), QString(40, u'M')},
                                {QStringLiteral("Nome"), QString(40, u'M')}}});
        QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::Printed);
        const QList<Word> words = ReadWords(m_viewer.opened.value(0));
        // More than 500 words shows that the body was read back, so an empty read cannot pass the
        // margin check.
        QVERIFY(words.size() > 500);
        QStringList outside;
        for (const Word& w : words)
            if (w.xMin < 0.5 || w.xMax > 21.0 - 0.5 || w.yMin < 0.5 || w.yMax > 29.7 - 0.5)
                outside << QStringLiteral("%1 at x %2-%3, y %4-%5")
                               .arg(w.text)
                               .arg(w.xMin)
                               .arg(w.xMax)
                               .arg(w.yMin)
                               .arg(w.yMax);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    }

    // A private person signs with surname and name; company columns without a value print as
    // nothing; with neither a company name nor a surname nothing is made.
    void privacySigner_data()
    {
        // companyLine and personLine are the expected lines below the signature caption. An empty
        // string means no line at that place.
        QTest::addColumn<Row>("client");
        QTest::addColumn<QString>("companyLine");
        QTest::addColumn<QString>("personLine");
        QTest::newRow("a private person") << Row{{QStringLiteral("Cognome"), QStringLiteral("VERDI")},
                                                 {QStringLiteral("Nome"), QStringLiteral("ANNA")}}
                                          << QString() << QStringLiteral("VERDI ANNA");
        QTest::newRow("a company without a person")
            << Row{{QStringLiteral("RagioneSociale"), QStringLiteral("AUTO VERDI SPA")}}
            << QStringLiteral("AUTO VERDI SPA") << QString();
    }
    void privacySigner()
    {
        QFETCH(Row, client);
        QFETCH(QString, companyLine);
        QFETCH(QString, personLine);
        // A header with only the company name, so every other header column is Null.
        openSession({{QStringLiteral("Intesta"), QStringLiteral("AUTO ROSSI SRL")}}, {client});
        QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::Printed);
        const QList<Line> lines = ReadLines(m_viewer.opened.value(0));
        // Returns the text of the first line that starts at x and has its 10-point baseline at y
        // within 0.02 cm, or an empty string.
        const auto at = [&](double x, double y) {
            for (const Line& line : lines)
                if (Near(line.xMin, x) && Near(BaselineOf(line.yMax, 10), y, 0.02))
                    return line.text;
            return QString();
        };
        const double signatureLeft =
            FindLine(lines, QStringLiteral("La sottoscritta azienda/società/persona:")).value_or(Line{}).xMin;
        QCOMPARE(at(signatureLeft, 26.6), companyLine);
        QCOMPARE(at(signatureLeft, 26.95), personLine);
        // Header columns without a value: the fixed words alone.
        QCOMPARE(at(1, 2.6), QStringLiteral("Tel: - Fax:"));
        QCOMPARE(at(1, 3), QStringLiteral("Partita Iva:"));
        // The header lines and the body line that take header columns keep their fixed words,
        // followed by nothing.
        QCOMPARE(at(1, 24.5), QStringLiteral("trattamento:"));
    }

    // Three outcomes that print nothing: a client with a first name only, a key with no client,
    // and an archive folder that does not exist.
    void privacyNotMade()
    {
        openSession(kCompany, {{{QStringLiteral("Nome"), QStringLiteral("LUCA")}}});
        QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::NoName);
        // One above the only client's key, for which the fresh database holds no client.
        QCOMPARE(PrintPrivacyConsent(m_client.toInt() + 1), PrivacyOutcome::NoClient);
        openSession(kCompany, {{{QStringLiteral("Cognome"), QStringLiteral("BIANCHI")}}});
        // This subfolder is never created, so the form cannot be written.
        Session().ArchivePath = m_archive->filePath(QStringLiteral("missing/"));
        QCOMPARE(PrintPrivacyConsent(m_client), PrivacyOutcome::NotMade);
        QVERIFY(m_viewer.opened.isEmpty());
        // The archive holds no file at all after the failed attempt.
        QCOMPARE(QDir(m_archive->path()).entryList(QDir::Files), QStringList());
    }
};

// Runs the tests with a QCoreApplication only. QImage and the read-back tools need no GUI
// application.
QTEST_GUILESS_MAIN(DocumentsTest)
#include "tst_documents.moc"
