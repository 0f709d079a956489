// The print layer, checked by reading its PDFs back with poppler (pdfinfo, pdftotext,
// pdffonts, pdfimages, pdftoppm) and qpdf.
#include "PdfReadBack.h"
#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PdfWriter.h"
#include "core/printing/PrintLayer.h"
#include "core/printing/WinAnsi.h"
#include "core/printing/WindowsBitmap.h"
#include "core/shell/SessionState.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>
#include <QtTest>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>

using namespace PdfReadBack;

namespace {

// The object a trailer entry ("/Root", "/Info") refers to, as qpdf reads it.
QJsonObject ReadTrailerObject(const QString& pdf, const QString& entry)
{
    // qpdf's JSON puts an array under "qpdf" whose element 1 holds every object keyed
    // "obj:<reference>" together with "trailer". The trailer entry's value is that reference
    // string, so prefixing it with "obj:" finds the object. If the tool fails or the entry is
    // absent, each Qt JSON lookup yields an empty value instead of throwing, so callers get an
    // empty object and their comparisons fail.
    const Run run = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), pdf});
    const QJsonObject objects =
        QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    const QString reference = objects.value(QStringLiteral("trailer"))
                                  .toObject()
                                  .value(QStringLiteral("value"))
                                  .toObject()
                                  .value(entry)
                                  .toString();
    return objects.value(QStringLiteral("obj:") + reference).toObject().value(QStringLiteral("value")).toObject();
}

// Each channel may differ by at most 2, which absorbs the rounding and anti-aliasing of rendered
// pixels; alpha is not compared.
bool SameColour(const QColor& actual, const QColor& expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2 &&
           qAbs(actual.blue() - expected.blue()) <= 2;
}

// A macro rather than a function, because QFAIL returns from the function it appears in and must
// end the calling test. The do/while(false) makes it act as one statement, each argument is
// evaluated once, and #actual puts the checked expression into the failure message.
#define QCOMPARE_COLOUR(actual, expected)                                                                              \
    do {                                                                                                               \
        const QColor a_ = (actual);                                                                                    \
        const QColor e_ = (expected);                                                                                  \
        if (!SameColour(a_, e_))                                                                                       \
            QFAIL(qPrintable(                                                                                          \
                QStringLiteral("colour %1 expected %2 (%3)").arg(a_.name(), e_.name(), QStringLiteral(#actual))));     \
    } while (false)

// The colours the rendered boxes, rules and text are sampled against: the accent of frames and
// PrintTextLeft text, the grey inside boxes, the blue-grey shadow and the white of the bare sheet.
const QColor kAccent(160, 0, 0);
const QColor kGrey(239, 239, 239);
const QColor kShadow(171, 205, 239);
const QColor kWhite(255, 255, 255);

// A two-colour logo: the left half red, the right half blue.
QImage TwoColourLogo(QImage::Format format)
{
    QImage logo(41, 20, format); // an odd width: its rows need padding in a bitmap and in QImage
    // For palette formats, entry 0 is red and every other entry blue. Filling with index 1 and
    // then writing index 0 into columns 0 to 19 (41 / 2 = 20) gives 20 red columns and 21 blue
    // ones. Indexed8 gets 32 entries, so a copy cut down to fewer colours stays red and blue.
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        logo.setColorCount(format == QImage::Format_Mono ? 2 : 32);
        for (int i = 0; i < logo.colorCount(); ++i)
            logo.setColor(i, qRgb(0, 0, 255));
        logo.setColor(0, qRgb(255, 0, 0));
        logo.fill(1);
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width() / 2; ++x)
                logo.setPixel(x, y, 0);
    } else {
        // True-colour formats get the same split painted with RGB values directly.
        logo.fill(Qt::blue);
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width() / 2; ++x)
                logo.setPixel(x, y, qRgb(255, 0, 0));
    }
    return logo;
}

// Encodes the image with Qt's BMP writer into memory; the bit depth follows the image format, as
// logo_data checks with BitCount. If saving fails, the array stays empty.
QByteArray BitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A failing QVERIFY here returns only from this helper, but QtTest has already marked the running
// test as failed. The bytes reach the disk when the QFile is closed as it leaves scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads the little-endian 16-bit bit count of a BMP at byte offset 28 (the 14-byte file header
// plus 14 bytes into the info header). Each byte goes through quint8 before the shift, so bytes of
// 0x80 and above are not sign-extended. The array must hold at least 30 bytes.
int BitCount(const QByteArray& bmp)
{
    return quint8(bmp[28]) | quint8(bmp[29]) << 8;
}

} // namespace

// QtTest runs each private slot as a test function, calling init before and cleanup after every
// one; the _data slots fill the rows their namesakes are run once for.
class TestPrinting final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wrapLines_data();
    void wrapLines();
    void wrapLinesWithin_data();
    void wrapLinesWithin();
    void wrappedTextPositions();
    void winAnsi_data();
    void winAnsi();
    void windowsAnsiReadBack();

    void sampleDocument();
    void sampleGraphics();
    void fontsAndCatalogue();
    void paperCodes_data();
    void paperCodes();
    void landscapeDocument();
    void marginAndOrientation();
    void creationDate_data();
    void creationDate();
    void unknownAlignCode();
    void emptyCaptionAndValue();

    void temporaryName_data();
    void temporaryName();
    void temporaryNameInArchive();
    void noOverwriteWithinOneSecond();
    void documentsOpenedBackToBack();
    void explicitFileNameIsOverwritten();

    void logo_data();
    void logo();

    void writerErrors();
    void noViewer();

private:
    // Draws the sample page through every routine of the layer; returns the PDF's path.
    QString PrintSample();

    // A new temporary folder serves as the archive for each test. It is held by pointer so that
    // init can create it and cleanup can destroy it, which removes every PDF written during the
    // test.
    std::unique_ptr<QTemporaryDir> m_archive;
    // Installed as the PdfViewer seam. It records in `opened` every path the layer asks it to
    // show, and its `found` flag decides whether showing succeeds, which noViewer uses.
    RecordingViewer m_viewer;
};

void TestPrinting::init()
{
    m_archive = std::make_unique<QTemporaryDir>();
    QVERIFY(m_archive->isValid());
    // The trailing separator is needed because names are appended straight onto ArchivePath, as
    // noOverwriteWithinOneSecond does when it builds the expected paths.
    Session().ArchivePath = m_archive->path() + QLatin1Char('/');
    // The Times faces that fontsAndCatalogue expects come from this base font.
    Session().BaseFontName = QStringLiteral("Times New Roman");
    // Cleared so each test compares only the documents it opened itself.
    m_viewer.opened.clear();
    // Routes the layer's viewer calls to the recording viewer, so no external application starts
    // during the tests.
    Seam<PdfViewer>::install(&m_viewer);
}

void TestPrinting::cleanup()
{
    // Undoes init in reverse order. Resetting the print state to a default PrintState means a test
    // that failed halfway through a document leaves no writer or file name for the next test, and
    // the archive folder goes last.
    Seam<PdfViewer>::install(nullptr);
    Printing() = PrintState{};
    m_archive.reset();
}

void TestPrinting::wrapLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lineLength");
    QTest::addColumn<int>("lastLineIn");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("lastLineOut");

    // A single word longer than the line is cut at the length: 90 characters, then the remaining
    // 10, so the last line index is 1.
    const QString a100(100, QLatin1Char('A'));
    QTest::newRow("100-character word, line length 90")
        << a100 << 90.0 << 0 << QStringList{a100.left(90), a100.right(10)} << 1;

    // 44 + 1 + 45 = 90 characters, exactly the length, so no space is doubled.
    const QString exact = QString(44, QLatin1Char('x')) + QLatin1Char(' ') + QString(45, QLatin1Char('y'));
    QTest::newRow("exactly the line length, not widened") << exact << 90.0 << 0 << QStringList{exact} << 0;

    // 80 characters with 15 spaces: the first 10 spaces from the left get a second one.
    QStringList words(15, QStringLiteral("abcd"));
    // 15 words of four letters plus one of five give 65 letters and 15 single spaces, which is 80.
    // Joining the first 11 words with double spaces doubles 10 gaps and brings the line to 90.
    words.append(QStringLiteral("abcde"));
    const QString eighty = words.join(QLatin1Char(' '));
    QCOMPARE(eighty.size(), 80);
    const QString widened =
        words.mid(0, 11).join(QStringLiteral("  ")) + QLatin1Char(' ') + words.mid(11).join(QLatin1Char(' '));
    QCOMPARE(widened.size(), 90);
    QTest::newRow("80-character line widened to 90") << eighty << 90.0 << 0 << QStringList{widened} << 0;

    // "a b c d" has three spaces. Only those three positions are scanned, each doubled once,
    // giving 10 characters rather than the 20 of the line length.
    QTest::newRow("widening scans as many positions as the line had")
        << QStringLiteral("a b c d") << 20.0 << 0 << QStringList{QStringLiteral("a  b  c d")} << 0;

    // A lastLine of 0 asks for as many lines as the text needs and comes back as the index of the
    // last one: three lines give 2.
    QTest::newRow("lastLine 0 hands back the last line number")
        << QStringLiteral("aaaa bbbb cccc") << 4.0 << 0
        << QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")} << 2;

    // A non-zero lastLine fixes the count at lastLine + 1 lines: missing lines are returned empty,
    // extra text is cut (the next row), and the value comes back unchanged.
    QTest::newRow("lastLine 4 prints five lines, empty ones included")
        << QStringLiteral("aaaa bbbb") << 4.0 << 4
        << QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb"), QString(), QString(), QString()} << 4;

    QTest::newRow("lastLine 1 prints two lines of three")
        << QStringLiteral("aaaa bbbb cccc") << 4.0 << 1 << QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb")}
        << 1;

    // Leading and trailing spaces are removed before wrapping.
    QTest::newRow("trimmed input") << QStringLiteral("   parola   ") << 90.0 << 0
                                   << QStringList{QStringLiteral("parola")} << 0;

    // "aa bbb" does not fit in 4, so "bbb" moves to the next line. The space left on "aa " is then
    // doubled, which widens that line to 4.
    QTest::newRow("the word moves whole, its space stays behind")
        << QStringLiteral("aa bbb") << 4.0 << 0 << QStringList{QStringLiteral("aa  "), QStringLiteral("bbb")} << 1;

    // "aaaa" already fills the 4-character line, so the space after it neither ends that line nor
    // starts the next.
    QTest::newRow("a space at a full line is dropped")
        << QStringLiteral("aaaa bbbb") << 4.0 << 0 << QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb")} << 1;

    // With no space in the text, tab and newline count as ordinary characters: the 11 characters
    // form one word cut every 5.
    QTest::newRow("only the space counts as a space")
        << QStringLiteral("abc\tdefgh\ni") << 5.0 << 0
        << QStringList{QStringLiteral("abc\td"), QStringLiteral("efgh\n"), QStringLiteral("i")} << 2;

    // Only the outer spaces go; the tab and the newline stay.
    QTest::newRow("only spaces are trimmed")
        << QStringLiteral(" \tabc\n ") << 90.0 << 0 << QStringList{QStringLiteral("\tabc\n")} << 0;

    // A length of 4.6 rounds to 5, so the cut falls after "abcde".
    QTest::newRow("line length is rounded")
        << QStringLiteral("abcdefg") << 4.6 << 0 << QStringList{QStringLiteral("abcde"), QStringLiteral("fg")} << 1;
}

void TestPrinting::wrapLines()
{
    QFETCH(QString, text);
    QFETCH(double, lineLength);
    QFETCH(int, lastLineIn);
    QFETCH(QStringList, lines);
    QFETCH(int, lastLineOut);

    // Copied because WrapLines takes lastLine by reference and writes the line index back into it.
    int lastLine = lastLineIn;
    QCOMPARE(WrapLines(text, lineLength, lastLine), lines);
    QCOMPARE(lastLine, lastLineOut);
}

// Lines kept within a width, which this stand-in measures in characters up to the last one
// that is not a space.
void TestPrinting::wrapLinesWithin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lastLineIn");
    QTest::addColumn<QStringList>("lines");

    // "aaaa bbbb " is 9 wide once its trailing space is ignored, and adding "cccc" would exceed 9.
    // The limit of 90 characters is never reached, so the predicate alone decides the break.
    QTest::newRow("breaks at the width, long before the length")
        << QStringLiteral("aaaa bbbb cccc") << 9 << 0
        << QStringList{QStringLiteral("aaaa bbbb "), QStringLiteral("cccc")};
    // With lastLine 1 only two lines fit in the box and text remains. The second line ends in "…",
    // and one character of "dddd" gives way so "cccc ddd…" still measures 9.
    QTest::newRow("a full box ends in an ellipsis, made room for")
        << QStringLiteral("aaaa bbbb cccc dddd eeee") << 9 << 1
        << QStringList{QStringLiteral("aaaa bbbb "), QStringLiteral("cccc ddd…")};
    // "cccc dddd" is exactly 9 and no text remains, so no ellipsis is added.
    QTest::newRow("a text that just fills the box has none")
        << QStringLiteral("aaaa bbbb cccc dddd") << 9 << 1
        << QStringList{QStringLiteral("aaaa bbbb "), QStringLiteral("cccc dddd")};
    // A word wider than the predicate allows is cut at 5 characters, just as a word longer than
    // the line length is.
    QTest::newRow("a word wider than a line is broken at the width")
        << QStringLiteral("abcdefghijkl") << 5 << 0
        << QStringList{QStringLiteral("abcde"), QStringLiteral("fghij"), QStringLiteral("kl")};
    // Doubling the first space gives 6, which fits; doubling the second would give 7, so widening
    // stops there.
    QTest::newRow("widening stops at the width")
        << QStringLiteral("a b c") << 6 << 0 << QStringList{QStringLiteral("a  b c")};
}

void TestPrinting::wrapLinesWithin()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, lastLineIn);
    QFETCH(QStringList, lines);
    // Trailing spaces are trimmed before the comparison, so a line that ends at a break with a
    // space still counts by its visible characters.
    const auto fits = [width](const QString& line) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        return end <= width;
    };
    int lastLine = lastLineIn;
    // 90 is far beyond any of these widths, so each line is bounded by `fits` rather than by the
    // character length.
    QCOMPARE(WrapLines(text, 90, lastLine, fits), lines);
}

void TestPrinting::wrappedTextPositions()
{
    OpenPrintDocument(QStringLiteral("A CAPO"), QString(), QString(), QString());
    NewPrintPage();
    int lastLine = 4;
    // Lines are 0.5 cm apart and 14 characters long. lastLine 4 asks for five lines, so the three
    // lines of text are followed by two empty ones.
    PrintWrappedText(2, 10, QStringLiteral("primo secondo terzo quarto quinto sesto"), 0, 10, false, 14, 0.5, lastLine);
    PrintTextLeft(2, 10 + 5 * 0.5, QStringLiteral("dopo"), 0, 10, false);
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    // A count given on input is handed back unchanged.
    QCOMPARE(lastLine, 4);
    const QList<Word> words = ReadWords(pdf);
    const QStringList firsts = {QStringLiteral("primo"), QStringLiteral("terzo"), QStringLiteral("quinto"),
                                QStringLiteral("dopo")};
    // The first word of each of the three printed lines sits at 10, 10.5 and 11. "dopo" is placed
    // at 10 + 5 × 0.5 = 12.5, just after the five lines, two of them empty.
    const QList<double> ys = {10, 10.5, 11, 12.5};
    for (int i = 0; i < firsts.size(); ++i) {
        const std::optional<Word> w = FindWord(words, firsts[i]);
        QVERIFY2(w, qPrintable(firsts[i]));
        QVERIFY(qAbs(w->xMin - 2) < kTolerance);
        // pdftotext's yMax is the bottom of the word box. Subtracting the Times descent at 10 pt,
        // converted to centimetres, gives the baseline, which must match the layer's y as mapped
        // by SheetY onto the sheet.
        QVERIFY(qAbs(w->yMax - kTimesDescent * 10 / kPointsPerCm - SheetY(ys[i])) < kTolerance);
    }
    // Line 1 was widened: two spaces between its words; line 0 filled the line and kept one.
    const double space = 2.5 / kPointsPerCm; // a Times space at 10 pt
    // The distance from the right end of one word to the left end of the next is the width of the
    // spaces between them.
    const auto gap = [&](const QString& left, const QString& right) {
        return FindWord(words, right)->xMin - FindWord(words, left)->xMax;
    };
    QVERIFY(qAbs(gap(QStringLiteral("primo"), QStringLiteral("secondo")) - space) < 0.01);
    QVERIFY(qAbs(gap(QStringLiteral("terzo"), QStringLiteral("quarto")) - 2 * space) < 0.01);
}

void TestPrinting::winAnsi_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Plain ASCII, backslash and brackets pass through unchanged; escaping for PDF strings is not
    // done at this level.
    QTest::newRow("ASCII") << QStringLiteral("Targa AB123CD") << QByteArray("Targa AB123CD");
    QTest::newRow("backslash and brackets") << QStringLiteral("a\\b(c)") << QByteArray("a\\b(c)");
    // Latin-1 letters keep their code, since Windows ANSI agrees with Latin-1 outside 0x80–0x9F.
    QTest::newRow("Latin-1 letters") << QStringLiteral("perché più") << QByteArray("perch\xE9 pi\xF9");
    QTest::newRow("CP1252 0x80-0x9F") << QStringLiteral("€ „…‘’“”–—™ŠŒŽšœžŸ")
                                      << QByteArray(
                                             "\x80 \x84\x85\x91\x92\x93\x94\x96\x97\x99\x8A\x8C\x8E\x9A\x9C\x9E\x9F");
    // A character with no Windows ANSI code and no Latin spelling becomes one '?' each.
    QTest::newRow("another script") << QStringLiteral("漢字") << QByteArray("??");
    // The literal is split in two because the 'd' after \xF3 is a hexadecimal digit and would
    // otherwise extend the escape.
    QTest::newRow("letters spelt in Latin") << QStringLiteral("Łódź Čapek Őry Иваново ЖАННА Жанна Ωμέγα")
                                            << QByteArray("L\xF3"
                                                          "dz Capek Ory Ivanovo ZHANNA Zhanna Omega");
    // The emoji is a surrogate pair in QString but yields a single '?'.
    QTest::newRow("beyond the BMP is one character") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    // A tab becomes one space, and carriage return and line feed each become a space of their own.
    QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\r\nc") << QByteArray("a b  c");
    QTest::newRow("other control characters") << QStringLiteral("a\u0001b\u007F") << QByteArray("a?b?");
    // Codes in the 0x80–0x9F range that Windows ANSI leaves unassigned become '?', like other
    // control characters.
    QTest::newRow("C1 controls and unused codes") << QString(QChar(0x81)) + QChar(0x9D) << QByteArray("??");
    QTest::newRow("NUL") << QString(QChar(0)) << QByteArray("?");
}

void TestPrinting::winAnsi()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToWinAnsi(text), bytes);
}

void TestPrinting::windowsAnsiReadBack()
{
    OpenPrintDocument(QStringLiteral("CARATTERI"), QString(), QString(), QString());
    NewPrintPage();
    // Characters from the CP1252 range, brackets, a backslash, two CJK characters and an emoji,
    // all read back through pdftotext.
    PrintTextLeft(2, 5, QStringLiteral("€uro perché “virgolette” (tonde) a\\b 漢字 \U0001F600"), 0, 12, false);
    // Right-aligned bold text; its right edge is checked against x 19 below.
    PrintTextRight(19, 7, QStringLiteral("fine(€)"), 0, 12, true);
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    QStringList texts;
    for (const Word& w : ReadWords(pdf))
        texts.append(w.text);
    QCOMPARE(texts, (QStringList{QStringLiteral("€uro"), QStringLiteral("perché"), QStringLiteral("“virgolette”"),
                                 QStringLiteral("(tonde)"), QStringLiteral("a\\b"), QStringLiteral("??"),
                                 QStringLiteral("?"), QStringLiteral("fine(€)")}));
    const std::optional<Word> end = FindWord(ReadWords(pdf), QStringLiteral("fine(€)"));
    QVERIFY(qAbs(end->xMax - 19) < kTolerance);
}

QString TestPrinting::PrintSample()
{
    // The logo is written into the archive as a 24-bit BMP before the document opens, since it is
    // handed to OpenPrintDocument as well as to PrintImage.
    const QString logo = m_archive->filePath(QStringLiteral("LOGO.BMP"));
    WriteFile(logo, BitmapBytes(TwoColourLogo(QImage::Format_RGB32)));

    OpenPrintDocument(QStringLiteral("SCHEDA TECNICA VEICOLO"), QString(), logo, QString());
    NewPrintPage();
    PrintImage(logo, 1, 1, 7, 3.5);
    // The fourth argument of PrintText picks the alignment: "G" centres on x, "S" starts at x, and
    // the sampleDocument table reads "D" as ending at x.
    PrintText(10.5, 2, QStringLiteral("Centrato"), QStringLiteral("G"), 14, true, 0);
    PrintText(12, 3, QStringLiteral("Nero"), QStringLiteral("S"), 12, false, 0);
    PrintTextLeft(1, 4.5, QStringLiteral("Sinistra"), 0, 12, false);
    PrintTextRight(20, 4.5, QStringLiteral("Destra"), 0, 12, true);
    // The value "  FIAT  " of a box whose last argument is false is trimmed and left-aligned; the
    // next box's value, with true, is right-aligned.
    PrintFieldBox(1, 5, 9, 6.2, 12, true, QStringLiteral("MARCA"), true, true, QStringLiteral("  FIAT  "), false);
    PrintFieldBox(10, 5, 20, 6.2, 12, true, QStringLiteral("PREZZO"), false, false, QStringLiteral("12.500,00"), true);
    PrintLine(1, 7, 20, 7);
    int lastLine = 0;
    PrintWrappedText(1, 8, QStringLiteral("Vettura in ottime condizioni, tagliandi regolari presso la casa madre"), 0,
                     10, false, 40, 0.45, lastLine);
    // An angle of 90 turns the text; sampleDocument checks that it runs upward.
    PrintTextRight(15, 20, QStringLiteral("Ruotato"), 90, 12, false);
    // A large "I" in the accent colour; sampleGraphics compares its stem with the caption "I" of
    // the box below.
    PrintTextLeft(1, 27, QStringLiteral("I"), 0, 40, true);
    PrintFieldBox(12, 22, 19, 26, 44, false, QStringLiteral("I"), false, false, QString(), false);
    PrintPageFooter(QStringLiteral("Sinistra-piede"), QStringLiteral("Destra-piede"));
    // Taken before ClosePrintDocument, which leaves the print state's file name empty, as
    // sampleDocument checks.
    const QString pdf = Printing().fileName;
    ClosePrintDocument();
    return pdf;
}

void TestPrinting::sampleDocument()
{
    const QString pdf = PrintSample();

    // The document went to the viewer and nothing of it stays in the print state.
    QCOMPARE(m_viewer.opened, QStringList{pdf});
    QVERIFY(Printing().fileName.isEmpty());
    QVERIFY(!Printing().writer);

    const QMap<QString, QString> info = ReadInfo(pdf);
    // A 1.3 document on an A4 sheet, 595.2 × 842 points, with the title passed to
    // OpenPrintDocument.
    QCOMPARE(info.value(QStringLiteral("PDF version")), QStringLiteral("1.3"));
    QCOMPARE(info.value(QStringLiteral("Page size")), QStringLiteral("595.2 x 842 pts (A4)"));
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("SCHEDA TECNICA VEICOLO"));

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first nine bytes must be the header line exactly, newline included.
    QVERIFY(file.read(9).startsWith("%PDF-1.3\n"));

    // qpdf exits with 0 and reports no syntax or stream errors only for a structurally valid file.
    const Run check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.contains(QStringLiteral("No syntax or stream encoding errors")), qPrintable(check.out));

    const QList<Word> words = ReadWords(pdf);
    struct Expect {
        QString text;
        double x; // start, end or middle by align
        double y; // baseline, layer coordinates
        double size;
        char align; // 'S', 'D', 'G'
    };
    const double footer = 29.6 - 0.6; // 0.6 cm above the bottom edge, through the writer's y
    // A box caption is drawn at 8 pt, 0.15 cm in from the box's left side and 0.25 cm below its
    // top. A value sits 0.1 cm in from the left (1.1) or from the right (20 − 0.1 = 19.9), with
    // its baseline 0.15 cm above the bottom (6.2 − 0.15 = 6.05).
    const QList<Expect> expected = {
        {QStringLiteral("Centrato"), 10.5, 2, 14, 'G'},
        {QStringLiteral("Nero"), 12, 3, 12, 'S'},
        {QStringLiteral("Sinistra"), 1, 4.5, 12, 'S'},
        {QStringLiteral("Destra"), 20, 4.5, 12, 'D'},
        {QStringLiteral("MARCA"), 1.15, 5.25, 8, 'S'},
        {QStringLiteral("FIAT"), 1.1, 6.05, 12, 'S'},
        {QStringLiteral("PREZZO"), 10.15, 5.25, 8, 'S'},
        {QStringLiteral("12.500,00"), 19.9, 6.05, 12, 'D'},
        {QStringLiteral("Vettura"), 1, 8, 10, 'S'},
        {QStringLiteral("regolari"), 1, 8.45, 10, 'S'},
        {QStringLiteral("Sinistra-piede"), 1, footer, 8, 'S'},
        {QStringLiteral("Destra-piede"), 20, footer, 8, 'D'},
    };
    for (const Expect& e : expected) {
        const std::optional<Word> w = FindWord(words, e.text);
        QVERIFY2(w, qPrintable(e.text));
        // The reference x follows the alignment: the left end for 'S', the right end for 'D' and
        // the midpoint for 'G'.
        const double x = e.align == 'S' ? w->xMin : e.align == 'D' ? w->xMax : (w->xMin + w->xMax) / 2;
        QVERIFY2(qAbs(x - e.x) < kTolerance, qPrintable(QStringLiteral("%1 x %2").arg(e.text).arg(x)));
        // The bottom of the word box less the descent at that size gives the baseline, which is
        // compared in sheet coordinates.
        const double baseline = w->yMax - kTimesDescent * e.size / kPointsPerCm;
        QVERIFY2(qAbs(baseline - SheetY(e.y)) < kTolerance,
                 qPrintable(QStringLiteral("%1 baseline %2").arg(e.text).arg(baseline)));
    }
    // The value of a left-aligned box is trimmed; the wrapped text keeps its words whole.
    QVERIFY(FindWord(words, QStringLiteral("FIAT")));
    QVERIFY(FindWord(words, QStringLiteral("condizioni,")));

    // Rotated by 90 degrees and right-aligned: the text runs upward and ends at its anchor.
    const std::optional<Word> rotated = FindWord(words, QStringLiteral("Ruotato"));
    QVERIFY(rotated);
    QVERIFY(qAbs(rotated->yMin - SheetY(20)) < kTolerance);
    // For text running upward the descent lies on the right of the word box, so xMax less the
    // descent is the baseline, which must sit on the anchor x 15.
    QVERIFY(qAbs(rotated->xMax - kTimesDescent * 12 / kPointsPerCm - 15) < kTolerance);
}

void TestPrinting::sampleGraphics()
{
    const QString pdf = PrintSample();

    // The rounded, framed, shadowed box: grey inside, a 0.015 cm accent frame, the shadow below.
    const Rendering box = Render(pdf, 2400, 0.8, 4.8, 1.2, 1.6);
    QCOMPARE_COLOUR(box.At(1.6, 5.6), kGrey);
    // The 0.015 cm frame lies outside the grey area. Its middle is 0.0075 below the bottom edge at
    // 6.2, and 0.0075 left of the left edge at 1 (0.9925). The shadow shows below the frame at
    // 6.245, but there is none on the left at 0.97.
    QCOMPARE_COLOUR(box.At(1.6, 6.2075), kAccent);
    QCOMPARE_COLOUR(box.At(1.6, 6.245), kShadow);
    QCOMPARE_COLOUR(box.At(0.9925, 5.6), kAccent);
    QCOMPARE_COLOUR(box.At(0.97, 5.6), kWhite);
    // Corner radius 0.12 cm: on the diagonal of the top-left corner the grey ends between 0.105
    // and 0.135 cm from the arc's centre.
    const double centre = 1 + 0.12;
    // cos 45°, for stepping along the corner's diagonal.
    const double along = 1 / std::sqrt(2.0);
    QCOMPARE_COLOUR(box.At(centre - 0.105 * along, 5.12 - 0.105 * along), kGrey);
    QCOMPARE_COLOUR(box.At(centre - 0.135 * along, 5.12 - 0.135 * along), kAccent);
    QCOMPARE_COLOUR(box.At(1.003, 5.003), kWhite);

    // The square box without shadow: grey into its very corner, no shadow under it.
    const Rendering square = Render(pdf, 2400, 9.8, 4.8, 0.6, 1.6);
    // A square box stays grey right into its corner, and the point where the first box showed its
    // shadow is white here.
    QCOMPARE_COLOUR(square.At(10.003, 5.003), kGrey);
    QCOMPARE_COLOUR(square.At(10.3, 6.245), kWhite);

    // The dashed rules: 0.5 cm dash, 0.3 cm gap from x 1, all the way to x 20.
    for (const double y : {7.0, 28.5}) {
        const Rendering rule = Render(pdf, 300, 0, y - 0.2, 21, 0.4);
        for (double x = 1.25; x < 20; x += 0.8) {
            // Dashes are only required to be dark, so their exact colour does not matter.
            QVERIFY2(rule.At(x, y).lightness() < 80, qPrintable(QStringLiteral("dash at %1, %2").arg(x).arg(y)));
            // No gap is sampled past x 20, where the rule ends.
            if (x + 0.4 < 20)
                QCOMPARE_COLOUR(rule.At(x + 0.4, y), kWhite);
        }
        QCOMPARE_COLOUR(rule.At(0.9, y), kWhite);
        QCOMPARE_COLOUR(rule.At(20.1, y), kWhite);
    }

    // The logo stretched into its box, left half red and right half blue.
    const Rendering logo = Render(pdf, 150, 0, 0.5, 8, 3.5);
    QCOMPARE_COLOUR(logo.At(2.5, 2.25), QColor(255, 0, 0));
    QCOMPARE_COLOUR(logo.At(5.5, 2.25), QColor(0, 0, 255));
    QCOMPARE_COLOUR(logo.At(1.1, 1.1), QColor(255, 0, 0));
    QCOMPARE_COLOUR(logo.At(6.9, 3.4), QColor(0, 0, 255));
    QCOMPARE_COLOUR(logo.At(0.9, 2.25), kWhite);
    QCOMPARE_COLOUR(logo.At(7.1, 2.25), kWhite);
    QCOMPARE_COLOUR(logo.At(4, 0.9), kWhite);
    QCOMPARE_COLOUR(logo.At(4, 3.6), kWhite);

    // Text colours: the accent for PrintTextLeft, near-black for a caption, black for PrintText.
    const QList<Word> words = ReadWords(pdf);
    // Pointers into `words` stay valid because the list is not changed after this point.
    QList<const Word*> stems;
    for (const Word& w : words)
        if (w.text == QLatin1String("I"))
            stems.append(&w);
    // Exactly two "I"s: the PrintTextLeft one and the caption of the box.
    QCOMPARE(stems.size(), 2);
    const Rendering text = Render(pdf, 600, 0, 19, 21, 10);
    const double stemHeight = 0.3 * 40 / kPointsPerCm; // well inside a 40 pt capital
    for (const Word* stem : stems) {
        const double x = (stem->xMin + stem->xMax) / 2;
        // Subtracting SheetY(0) turns the sheet baseline back into the layer y that At takes.
        const double layerBaseline = stem->yMax - kTimesDescent * 40 / kPointsPerCm - SheetY(0);
        // The word left of x 5 is the PrintTextLeft one at x 1. The other lies in the box from 12
        // to 19 and must be the near-black of captions.
        const QColor expected = stem->xMin < 5 ? kAccent : QColor(10, 10, 10);
        // A point 0.3 of the size above the baseline lies inside the capital's stem, so it has the
        // text's colour, not the background's.
        QCOMPARE_COLOUR(text.At(x, layerBaseline - stemHeight), expected);
    }
}

void TestPrinting::fontsAndCatalogue()
{
    const QString pdf = PrintSample();

    // Four font resources on the base font, Windows ANSI encoded.
    const Run fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
    QStringList faces;
    // pdffonts prints two header lines. In each row the name comes first and then "Type 1" and
    // "WinAnsi" as three tokens once whitespace is collapsed; short lines such as the empty last
    // one are skipped.
    for (const QString& line : fonts.out.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() < 4)
            continue;
        faces.append(columns[0]);
        QCOMPARE(columns.mid(1, 3).join(QLatin1Char(' ')), QStringLiteral("Type 1 WinAnsi"));
    }
    faces.sort();
    // Sorted, because pdffonts order is not compared. Times-Roman appears twice: two font
    // resources use the same face.
    QCOMPARE(faces, (QStringList{QStringLiteral("Times-Bold"), QStringLiteral("Times-Italic"),
                                 QStringLiteral("Times-Roman"), QStringLiteral("Times-Roman")}));

    // In qpdf's JSON, strings carry a "u:" prefix and names keep their leading slash, hence "u:it"
    // and "/OneColumn".
    const QJsonObject catalogue = ReadTrailerObject(pdf, QStringLiteral("/Root"));
    QCOMPARE(catalogue.value(QStringLiteral("/Lang")).toString(), QStringLiteral("u:it"));
    QCOMPARE(catalogue.value(QStringLiteral("/PageLayout")).toString(), QStringLiteral("/OneColumn"));
    QCOMPARE(catalogue.value(QStringLiteral("/PageMode")).toString(), QStringLiteral("/UseNone"));
    QCOMPARE(catalogue.value(QStringLiteral("/ViewerPreferences"))
                 .toObject()
                 .value(QStringLiteral("/DisplayDocTitle"))
                 .toBool(),
             true);

    // The base font name is matched without regard to case and spaces.
    Session().BaseFontName = QStringLiteral("timesnew ROMAN");
    OpenPrintDocument(QStringLiteral("FONT"), QString(), QString(), QString());
    NewPrintPage();
    PrintTextLeft(1, 1, QStringLiteral("x"), 0, 12, false);
    PrintPageFooter(QString(), QString());
    const QString other = Printing().fileName;
    ClosePrintDocument();
    // The oddly spelt name still gave the Times faces, bold among them.
    QVERIFY(RunTool(QStringLiteral("pdffonts"), {other}).out.contains(QStringLiteral("Times-Bold")));
}

void TestPrinting::paperCodes_data()
{
    QTest::addColumn<QString>("paperCode");
    QTest::addColumn<QString>("pageSize");

    QTest::newRow("A4") << QStringLiteral("A4") << QStringLiteral("595.2 x 842 pts (A4)");
    QTest::newRow("A4R") << QStringLiteral("A4R") << QStringLiteral("842 x 595.2 pts (A4)");
    QTest::newRow("A3") << QStringLiteral("A3") << QStringLiteral("842 x 1190.5 pts (A3)");
    QTest::newRow("85x11") << QStringLiteral("85x11") << QStringLiteral("612 x 792 pts (letter)");
    // 8.5 × 12 inches, 612 × 864 points, has no standard name for pdfinfo to print.
    QTest::newRow("85x12") << QStringLiteral("85x12") << QStringLiteral("612 x 864 pts");
    // Any unrecognised code falls back to A4.
    QTest::newRow("any other") << QStringLiteral("B5") << QStringLiteral("595.2 x 842 pts (A4)");
    // The writer is never given a size of its own, so "User" keeps the default sheet.
    QTest::newRow("User") << QStringLiteral("User") << QStringLiteral("595.2 x 842 pts (A4)");
}

void TestPrinting::paperCodes()
{
    QFETCH(QString, paperCode);
    QFETCH(QString, pageSize);

    QString fileName;
    // SetupPdfWriter is given the title, paper code, a margin of 0 and orientation "V", and fills
    // `fileName`. The name is then put into the print state before the page routines run.
    SetupPdfWriter(QStringLiteral("CARTA"), paperCode, 0, QStringLiteral("V"), fileName, QString());
    Printing().fileName = fileName;
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    QCOMPARE(ReadInfo(fileName).value(QStringLiteral("Page size")), pageSize);
    // Portrait sheets carry no rotation.
    QCOMPARE(ReadInfo(fileName).value(QStringLiteral("Page rot")), QStringLiteral("0"));
}

void TestPrinting::landscapeDocument()
{
    OpenPrintDocument(QStringLiteral("ORIZZONTALE"), QString(), QString(), QStringLiteral("O"));
    // In landscape the usable height is 20.9 cm: the 0.1 cm below the top edge, as checked below,
    // comes off the 21 cm sheet.
    QCOMPARE(Printing().pageHeight, 20.9);
    NewPrintPage();
    PrintTextLeft(2, 3, QStringLiteral("Orizzontale"), 0, 12, false);
    PrintPageFooter(QStringLiteral("piede"), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    const QMap<QString, QString> info = ReadInfo(pdf);
    // OpenPrintDocument's "O" swaps the sheet's sides and leaves the rotation at 0, unlike
    // SetupPdfWriter's "O" in marginAndOrientation, which sets a rotation of 90.
    QCOMPARE(info.value(QStringLiteral("Page size")), QStringLiteral("842 x 595.2 pts (A4)"));
    QCOMPARE(info.value(QStringLiteral("Page rot")), QStringLiteral("0"));
    const QList<Word> words = ReadWords(pdf);
    const std::optional<Word> w = FindWord(words, QStringLiteral("Orizzontale"));
    QVERIFY(w);
    // 0.1 cm below the top edge of the 21 cm sheet.
    QVERIFY(qAbs(w->yMax - kTimesDescent * 12 / kPointsPerCm - (595.2 / kPointsPerCm - 20.9 + 3)) < kTolerance);
    // The footer text stays 0.6 cm above the bottom edge.
    const std::optional<Word> footer = FindWord(words, QStringLiteral("piede"));
    QVERIFY(footer);
    // The footer's baseline is 0.6 cm above the bottom edge in landscape too.
    QVERIFY(qAbs(footer->yMax - kTimesDescent * 8 / kPointsPerCm - (595.2 / kPointsPerCm - 0.6)) < kTolerance);
}

void TestPrinting::marginAndOrientation()
{
    // A margin moves the content right and down; orientation "O" turns the page.
    QString fileName;
    SetupPdfWriter(QStringLiteral("MARGINE"), QStringLiteral("A4"), 1, QStringLiteral("V"), fileName, QString());
    Printing().fileName = fileName;
    NewPrintPage();
    PrintTextLeft(2, 3, QStringLiteral("spostato"), 0, 12, false);
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    const std::optional<Word> moved = FindWord(ReadWords(fileName), QStringLiteral("spostato"));
    QVERIFY(moved);
    // A margin of 1 moves text placed at (2, 3) to x 3 and a baseline at layer y 4.
    QVERIFY(qAbs(moved->xMin - 3) < kTolerance);
    QVERIFY(qAbs(moved->yMax - kTimesDescent * 12 / kPointsPerCm - SheetY(4)) < kTolerance);

    fileName.clear();
    SetupPdfWriter(QStringLiteral("RUOTATO"), QStringLiteral("A4"), 0, QStringLiteral("O"), fileName, QString());
    Printing().fileName = fileName;
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    QCOMPARE(ReadInfo(fileName).value(QStringLiteral("Page rot")), QStringLiteral("90"));
}

void TestPrinting::creationDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("seconds");

    // POSIX TZ offsets count westward, so "-5:45" is 5 h 45 min east of UTC. That is the "+05'45'"
    // of the PDF date and 20700 seconds for QTimeZone.
    QTest::newRow("UTC+05:45") << QByteArray("<+0545>-5:45") << QStringLiteral("+05'45'") << 20700;
    QTest::newRow("UTC-03:30") << QByteArray("<-0330>3:30") << QStringLiteral("-03'30'") << -12600;
    QTest::newRow("UTC+01:00") << QByteArray("<+01>-1") << QStringLiteral("+01'00'") << 3600;
    QTest::newRow("UTC+02:00") << QByteArray("<+02>-2") << QStringLiteral("+02'00'") << 7200;
    // A zone without offset ends in "Z00'00'".
    QTest::newRow("UTC") << QByteArray("UTC0") << QStringLiteral("Z00'00'") << 0;
}

void TestPrinting::creationDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, offset);
    QFETCH(int, seconds);

    // Whether TZ was set is kept apart from its value, so the guard can unset it again rather than
    // leave it empty. The guard also calls tzset, so later tests see the original zone even when a
    // check here fails.
    const QByteArray previous = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", zone);
    // Makes the C library re-read TZ before the document takes its creation time.
    tzset();

    OpenPrintDocument(QStringLiteral("DATA"), QString(), QString(), QString());
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    // "D:" local time, then the zone's offset from UTC at that moment.
    const QString created =
        ReadTrailerObject(pdf, QStringLiteral("/Info")).value(QStringLiteral("/CreationDate")).toString();
    // After qpdf's "u:" the date starts with "D:" and must end with the zone's offset.
    QVERIFY2(created.startsWith(QStringLiteral("u:D:")) && created.endsWith(offset), qPrintable(created));
    // Characters 4 to 17 are the year through the seconds: yyyyMMddHHmmss.
    const QDateTime local = QDateTime::fromString(created.mid(4, 14), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(local.isValid());
    // Reading those digits as local time at the row's fixed offset must land within 10 seconds of
    // the current UTC time. This shows the digits are local time and the suffix is the real
    // offset.
    const QDateTime when(local.date(), local.time(), QTimeZone(seconds));
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 10);
}

void TestPrinting::unknownAlignCode()
{
    OpenPrintDocument(QStringLiteral("CODICI"), QString(), QString(), QString());
    NewPrintPage();
    // Only the exact code "S" draws here: an unknown "X" and a lower-case "s" print nothing and
    // raise no error.
    PrintText(5, 5, QStringLiteral("nascosto"), QStringLiteral("X"), 12, false, 0);
    PrintText(5, 6, QStringLiteral("nascosto"), QStringLiteral("s"), 12, false, 0);
    PrintText(5, 7, QStringLiteral("visibile"), QStringLiteral("S"), 12, false, 0);
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    const QList<Word> words = ReadWords(pdf);
    QCOMPARE(words.size(), 1);
    QCOMPARE(words[0].text, QStringLiteral("visibile"));
}

void TestPrinting::emptyCaptionAndValue()
{
    OpenPrintDocument(QStringLiteral("VUOTO"), QString(), QString(), QString());
    NewPrintPage();
    // The two boxes differ in their last five arguments. Empty caption and value leave no words,
    // but each box is still drawn.
    PrintFieldBox(2, 2, 8, 3.2, 12, true, QString(), true, true, QString(), false);
    PrintFieldBox(2, 4, 8, 5.2, 12, false, QString(), false, false, QString(), true);
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    QVERIFY(ReadWords(pdf).isEmpty());
    const Rendering page = Render(pdf, 2400, 1.8, 1.8, 6.6, 3.6);
    // The first box shows grey, its frame at 3.2 + 0.0075 and its shadow below. The second is grey
    // with plain white just under its bottom at 5.2.
    QCOMPARE_COLOUR(page.At(5, 2.6), kGrey);
    QCOMPARE_COLOUR(page.At(5, 3.2075), kAccent);
    QCOMPARE_COLOUR(page.At(5, 3.245), kShadow);
    QCOMPARE_COLOUR(page.At(5, 4.6), kGrey);
    QCOMPARE_COLOUR(page.At(5, 5.23), kWhite);
}

void TestPrinting::temporaryName_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("name");

    // Digits 7, 5, 0, 9, 0, 3, 0, 2 = 75090302 = 0x479C97E.
    QTest::newRow("digit 7, 5th at 09:03:02")
        << 7 << QDateTime(QDate(2024, 3, 5), QTime(9, 3, 2)) << QStringLiteral("~479C97E.pdf");
    // 0, 5, 09, 03, 02 read as the number 5090302, whose leading zero vanishes, giving 0x4DABFE.
    QTest::newRow("digit 0 drops a digit")
        << 0 << QDateTime(QDate(2024, 3, 5), QTime(9, 3, 2)) << QStringLiteral("~4DABFE.pdf");
    // 9, 31, 23, 59, 59 give 931235959 = 0x37818877, the most that any time can give.
    QTest::newRow("nine digits") << 9 << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                                 << QStringLiteral("~37818877.pdf");
    // 0, 1, 00, 00, 00 give 1000000 = 0xF4240, five hexadecimal digits, the fewest possible.
    QTest::newRow("seven digits, five hexadecimal")
        << 0 << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)) << QStringLiteral("~F4240.pdf");
    // A two-digit day adds a digit: 0, 10, 000000 give 10000000 = 0x989680.
    QTest::newRow("day 10") << 0 << QDateTime(QDate(2024, 1, 10), QTime(0, 0, 0)) << QStringLiteral("~989680.pdf");
}

void TestPrinting::temporaryName()
{
    QFETCH(int, digit);
    QFETCH(QDateTime, at);
    QFETCH(QString, name);
    QCOMPARE(TemporaryFileName(digit, at), name);
}

void TestPrinting::temporaryNameInArchive()
{
    // The clock is read on either side of the open, so the name's second is covered even when it
    // changes between the two readings.
    const QDateTime before = QDateTime::currentDateTime();
    OpenPrintDocument(QStringLiteral("NOME"), QString(), QString(), QString());
    const QDateTime after = QDateTime::currentDateTime();
    const QString path = Printing().fileName;
    QVERIFY(path.startsWith(Session().ArchivePath));
    const QString name = path.mid(Session().ArchivePath.size());
    // Five to eight upper-case hexadecimal digits span the smallest and largest names of
    // temporaryName_data.
    QVERIFY2(QRegularExpression(QStringLiteral("^~[0-9A-F]{5,8}\\.pdf$")).match(name).hasMatch(), qPrintable(name));
    // The file exists as soon as the document is opened, before any page.
    QVERIFY(QFile::exists(path));

    // The name is one of the ten the clock of that moment gives.
    QStringList candidates;
    for (const QDateTime& at : {before, after})
        for (int digit = 0; digit <= 9; ++digit)
            candidates.append(TemporaryFileName(digit, at));
    QVERIFY(candidates.contains(name));
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
}

void TestPrinting::noOverwriteWithinOneSecond()
{
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 3, 2));
    QStringList paths;
    std::vector<std::unique_ptr<PdfWriter>> writers;
    // All ten writers stay alive in `writers`, and each call is given the same moment. Every file
    // already taken pushes the next writer onto another digit.
    for (int i = 0; i < 10; ++i) {
        writers.push_back(std::make_unique<PdfWriter>());
        paths.append(writers.back()->InitTemporaryFile(Session().ArchivePath, now));
    }
    // Ten names, one per digit, in the same second.
    QStringList expected;
    for (int digit = 0; digit <= 9; ++digit)
        expected.append(Session().ArchivePath + TemporaryFileName(digit, now));
    QStringList sorted = paths;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);

    // A file another document still shows is kept; with every name taken the writer refuses.
    WriteFile(paths.first(), QByteArray("shown in the viewer"));
    PdfWriter eleventh;
    QVERIFY_THROWS_EXCEPTION(PrintError, eleventh.InitTemporaryFile(Session().ArchivePath, now));
    QFile first(paths.first());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("shown in the viewer"));
}

void TestPrinting::documentsOpenedBackToBack()
{
    QStringList paths;
    // Three documents in a row each get a distinct file, reach the viewer in order and keep their
    // own title.
    for (const QString& title : {QStringLiteral("PRIMO"), QStringLiteral("SECONDO"), QStringLiteral("TERZO")}) {
        OpenPrintDocument(title, QString(), QString(), QString());
        NewPrintPage();
        PrintTextLeft(2, 2, title, 0, 12, true);
        PrintPageFooter(QString(), QString());
        paths.append(Printing().fileName);
        ClosePrintDocument();
    }
    QCOMPARE(m_viewer.opened, paths);
    QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 3);
    QCOMPARE(ReadInfo(paths[0]).value(QStringLiteral("Title")), QStringLiteral("PRIMO"));
    QCOMPARE(ReadInfo(paths[1]).value(QStringLiteral("Title")), QStringLiteral("SECONDO"));
    QCOMPARE(ReadInfo(paths[2]).value(QStringLiteral("Title")), QStringLiteral("TERZO"));
}

void TestPrinting::explicitFileNameIsOverwritten()
{
    const QString path = m_archive->filePath(QStringLiteral("scheda.pdf"));
    // 100000 bytes of filler are in place before the document takes the file. The title read back
    // and qpdf's check show that the name is reused and the content replaced.
    WriteFile(path, QByteArray(100000, 'x'));
    OpenPrintDocument(QStringLiteral("DATO"), path, QString(), QString());
    QCOMPARE(Printing().fileName, path);
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    QCOMPARE(m_viewer.opened, QStringList{path});
    QCOMPARE(ReadInfo(path).value(QStringLiteral("Title")), QStringLiteral("DATO"));
    QCOMPARE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
}

void TestPrinting::logo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<bool>("drawn");

    const QByteArray bmp24 = BitmapBytes(TwoColourLogo(QImage::Format_RGB32));
    // Each row gives the file's bytes, the bit count the header must show (0 skips that check) and
    // whether the logo is expected to be drawn.
    QTest::newRow("24-bit BMP") << bmp24 << 24 << true;
    QTest::newRow("8-bit BMP") << BitmapBytes(TwoColourLogo(QImage::Format_Indexed8)) << 8 << true;
    QImage sixteen = TwoColourLogo(QImage::Format_Indexed8);
    sixteen.setColorCount(2);
    // A two-colour Indexed8 image, which this row expects Qt to save at 4 bits per pixel, as
    // BitCount checks.
    QTest::newRow("4-bit BMP") << BitmapBytes(sixteen) << 4 << true;
    QTest::newRow("1-bit BMP") << BitmapBytes(TwoColourLogo(QImage::Format_Mono)) << 1 << true;

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    TwoColourLogo(QImage::Format_RGB32).save(&buffer, "PNG");
    // PNG bytes under a .BMP name must be refused.
    QTest::newRow("PNG renamed to .BMP") << png << 0 << false;
    // Cutting 100 bytes leaves the header promising more pixel data than the file holds.
    QTest::newRow("truncated BMP") << bmp24.left(bmp24.size() - 100) << 24 << false;
    QByteArray rle = BitmapBytes(TwoColourLogo(QImage::Format_Indexed8));
    rle[30] = 1; // BI_RLE8
    QTest::newRow("RLE-compressed BMP") << rle << 8 << false;
    // Empty bytes mean no file is written at all.
    QTest::newRow("no file") << QByteArray() << 0 << false;
    // Sizes whose pixel count overflows a 64-bit number: refused as longer than the file.
    auto sized = [&bmp24](qint32 width, qint32 height) {
        QByteArray bytes = bmp24;
        // Offsets 18 and 22 of a BMP hold width and height as signed little-endian 32-bit values.
        // A negative height marks top-down rows, so the smallest qint32 gives the top-down giant.
        qToLittleEndian(width, bytes.data() + 18);
        qToLittleEndian(height, bytes.data() + 22);
        return bytes;
    };
    QTest::newRow("giant bottom-up BMP") << sized(0x7FFFFFFF, 0x7FFFFFFF) << 24 << false;
    QTest::newRow("giant top-down BMP") << sized(0x7FFFFFFF, std::numeric_limits<qint32>::min()) << 24 << false;
}

void TestPrinting::logo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bitCount);
    QFETCH(bool, drawn);

    const QString path = m_archive->filePath(QStringLiteral("LOGO.BMP"));
    if (!bytes.isEmpty()) {
        WriteFile(path, bytes);
        if (bitCount)
            QCOMPARE(BitCount(bytes), bitCount);
    }
    // ReadWindowsBitmap returns a null image for every refused file and for the absent one.
    QCOMPARE(ReadWindowsBitmap(path).isNull(), !drawn);

    OpenPrintDocument(QStringLiteral("LOGO"), QString(), path, QString());
    NewPrintPage();
    PrintImage(path, 1, 1, 7, 3.5);
    // Whatever happens to the logo, the rest of the page must print and the file must stay valid.
    PrintTextLeft(1, 5, QStringLiteral("INTATTO"), 0, 12, true);
    PrintPageFooter(QStringLiteral("piede"), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();

    QCOMPARE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
    QVERIFY(FindWord(ReadWords(pdf), QStringLiteral("INTATTO")));
    QVERIFY(FindWord(ReadWords(pdf), QStringLiteral("piede")));
    const QStringList images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two header lines and then one line per image: one when the logo is
    // drawn, none otherwise.
    QCOMPARE(images.size() - 2, drawn ? 1 : 0);

    const Rendering logo = Render(pdf, 150, 0, 0.5, 8, 3.5);
    // A refused logo leaves its area white, with no placeholder.
    QCOMPARE_COLOUR(logo.At(2.5, 2.25), drawn ? QColor(255, 0, 0) : kWhite);
    QCOMPARE_COLOUR(logo.At(5.5, 2.25), drawn ? QColor(0, 0, 255) : kWhite);
}

void TestPrinting::writerErrors()
{
    // No document open.
    QVERIFY_THROWS_EXCEPTION(PrintError, NewPrintPage());
    QVERIFY_THROWS_EXCEPTION(PrintError, PrintTextLeft(1, 1, QStringLiteral("x"), 0, 12, false));
    QVERIFY_THROWS_EXCEPTION(PrintError, ClosePrintDocument());

    // An error libharu reports (a font size beyond its limit) ends the routine as PrintError.
    OpenPrintDocument(QStringLiteral("ERRORE"), QString(), QString(), QString());
    NewPrintPage();
    try {
        // A font size of 1000 goes beyond libharu's limit. The routine ends in PrintError carrying
        // libharu's non-zero code.
        PrintTextLeft(1, 5, QStringLiteral("enorme"), 0, 1000, false);
        QFAIL("no PrintError");
    } catch (const PrintError& error) {
        QVERIFY(error.Code() != 0);
    }
    // The document goes on after the failed call.
    PrintTextLeft(1, 6, QStringLiteral("dopo"), 0, 12, false);
    PrintPageFooter(QString(), QString());
    const QString pdf = Printing().fileName;
    ClosePrintDocument();
    QVERIFY(FindWord(ReadWords(pdf), QStringLiteral("dopo")));

    // An archive folder that does not exist.
    const QString archive = Session().ArchivePath;
    Session().ArchivePath = m_archive->filePath(QStringLiteral("missing/"));
    // A folder that does not exist makes the open fail and leaves no file name in the print state.
    QVERIFY_THROWS_EXCEPTION(PrintError, OpenPrintDocument(QStringLiteral("X"), QString(), QString(), QString()));
    QVERIFY(Printing().fileName.isEmpty());
    // Returns the refusal's message, or an empty string when OpenPrintDocument does not throw.
    const auto refusal = [] {
        try {
            OpenPrintDocument(QStringLiteral("X"), QString(), QString(), QString());
        } catch (const PrintError& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // For an ordinary archive folder the message suggests leaving the field empty to use the
    // personal folder.
    QVERIFY(refusal().contains(QStringLiteral("lasciare vuoto il campo per usare la cartella personale")));
    // The personal folder, which an empty field gives, is not offered as the way out of itself.
    {
        QTemporaryDir data;
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", home); });
        // Pointing XDG_DATA_HOME at a temporary folder places DefaultDocumentFolder inside it, as
        // the next check confirms.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString personal = QDir::cleanPath(DefaultDocumentFolder());
        QVERIFY(personal.startsWith(data.path()));
        // The parent is created, so a plain file can take the place of the personal folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(personal).path()));
        QFile blocker(personal); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Session().ArchivePath = DefaultDocumentFolder();
        const QString message = refusal();
        // When the personal folder is the one refused, the message names it but does not suggest
        // the empty field.
        QVERIFY2(message.contains(QStringLiteral("cartella personale")) && !message.contains(QStringLiteral("lasciare vuoto")),
                 qPrintable(message));
    }

    // A base font the writer does not have.
    Session().ArchivePath = archive;
    // A base font name that matches none of the writer's fonts is refused when the document opens.
    Session().BaseFontName = QStringLiteral("Wingdings");
    QVERIFY_THROWS_EXCEPTION(PrintError, OpenPrintDocument(QStringLiteral("X"), QString(), QString(), QString()));
}

// A machine without a PDF viewer: the file is written, the failure reaches the support log,
// and the path is handed once to the window that printed it; a document shown leaves none.
void TestPrinting::noViewer()
{
    // The recording viewer now reports that showing failed.
    m_viewer.found = false;
    OpenPrintDocument(QString(), QString(), QString(), QString());
    NewPrintPage();
    PrintPageFooter(QStringLiteral("sinistra"), QString());
    const QString pdf = Printing().fileName;
    // Registered before ClosePrintDocument, where the warning with the file's path is emitted.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Nessun visualizzatore PDF trovato: il documento è in ") + pdf));
    ClosePrintDocument();
    QVERIFY(FindWord(ReadWords(pdf), QStringLiteral("sinistra")));
    // The unshown path is handed out once; the second call gets an empty string.
    QCOMPARE(TakeUnshownDocument(), pdf);
    QCOMPARE(TakeUnshownDocument(), QString());

    // Left untaken, it is forgotten when the next document opens.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Nessun visualizzatore PDF trovato")));
    OpenPrintDocument(QString(), QString(), QString(), QString());
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    m_viewer.found = true;
    OpenPrintDocument(QString(), QString(), QString(), QString());
    NewPrintPage();
    PrintPageFooter(QString(), QString());
    ClosePrintDocument();
    // The unshown document left by the second open was dropped when the third opened, and the
    // third was shown.
    QCOMPARE(TakeUnshownDocument(), QString());
    // Every attempt to show is recorded, failed ones included, so all three documents appear.
    QCOMPARE(m_viewer.opened.size(), 3);

    // The system's viewer: with no application that lists PDF among its types, none is found
    // and nothing is started.
    QTemporaryDir desktop;
    QVERIFY(QDir(desktop.path()).mkpath(QStringLiteral("applications")));
    QFile editor(desktop.filePath(QStringLiteral("applications/editor.desktop")));
    QVERIFY(editor.open(QIODevice::WriteOnly));
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\nMimeType=text/plain;\n");
    editor.close();
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.path()));
    // Both XDG variables point at the temporary folder, so its single application, which lists
    // only text/plain, is the only one the lookup sees.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(desktop.path()));
    // Removing the test viewer makes current() return the system's viewer.
    Seam<PdfViewer>::install(nullptr);
    const bool shown = Seam<PdfViewer>::current().Open(m_archive->filePath(QStringLiteral("x.pdf")));
    // The environment is put back before QVERIFY, which may return from the test.
    qputenv("XDG_DATA_HOME", home);
    qputenv("XDG_DATA_DIRS", dirs);
    QVERIFY(!shown);
}

// Runs the tests with a core application, without a GUI one. The moc output is included because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPrinting)
#include "tst_printing.moc"
