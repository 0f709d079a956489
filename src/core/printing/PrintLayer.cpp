#include "core/printing/PrintLayer.h"

#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfViewer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kBoldFont = QStringLiteral("Fnt1");
const QString kRegularFont = QStringLiteral("Fnt3");
const QString kLogo = QStringLiteral("Img1");
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kShadow = qRgb(171, 205, 239);
constexpr QRgb kCaption = qRgb(10, 10, 10);
constexpr double kBoxRadius = 0.12;
// The footer texts' baseline above the bottom edge, in cm.
constexpr double kFooterBaseline = 0.6;
// The wrapped-text table holds lines 0 to 50; a longer text keeps all its lines.
constexpr size_t kWrapTableSize = 51;

// The temporary documents this user's sessions wrote, one "<process id> <path>" a line, so that
// those of a session ended without F I N E (the window's close box, a crash) go at the next start
// or end.
QString documentRecord()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("documenti-temporanei.txt"));
}

void recordDocument(const QString& path)
{
    QDir().mkpath(QFileInfo(documentRecord()).path());
    QFile record(documentRecord());
    if (!record.open(QIODevice::Append) ||
        record.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + path.toUtf8() + '\n') < 0)
        qWarning("%s: %s", qPrintable(record.fileName()), qPrintable(record.errorString()));
}

bool running(qint64 pid)
{
    return pid > 0 && pid != QCoreApplication::applicationPid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

PdfWriter& Writer()
{
    PdfWriter* writer = Printing().writer.get();
    if (!writer)
        throw PrintError(QStringLiteral("no print document is open"));
    return *writer;
}

// A filled box given by its top-left and bottom-right corners in print-layer coordinates.
void FillBox(double x1, double y1, double x2, double y2, bool rounded)
{
    Writer().FillRectangle(x1, Printing().pageHeight - y2, x2 - x1, y2 - y1, rounded ? kBoxRadius : 0);
}

} // namespace

PrintState& Printing()
{
    static PrintState state;
    return state;
}

void OpenPrintDocument(const QString& title, const QString& fileName, const QString& imageFile,
                       const QString& orientation)
{
    PrintState& state = Printing();
    state.unshown.clear();
    if (!TextOf(fileName).isEmpty())
        state.fileName = fileName;
    const bool landscape = orientation == QLatin1String("O");
    // The writer stays portrait; a landscape sheet comes from the paper code alone.
    try {
        SetupPdfWriter(title, landscape ? QStringLiteral("A4R") : QStringLiteral("A4"), 0, QStringLiteral("V"),
                       state.fileName, imageFile);
    } catch (const PrintError&) {
        // No document is open: the file begun, if any, goes with the writer.
        state.writer.reset();
        state.fileName.clear();
        throw;
    }
    state.pageHeight = landscape ? 20.9 : 29.6;
    state.accentColour = qRgb(160, 0, 0);
    state.boxColour = qRgb(239, 239, 239);
}

void SetupPdfWriter(const QString& title, const QString& paperCode, double margin, const QString& orientationCode,
                    QString& fileName, const QString& imageFile)
{
    PrintState& state = Printing();
    state.writer.reset();
    state.writer = std::make_unique<PdfWriter>();
    PdfWriter& writer = *state.writer;
    writer.SetTitle(title);
    writer.SetScaleMode(ScaleMode::Centimetres);

    static const std::pair<QString, PaperSize> kPaperCodes[] = {
        {QStringLiteral("A4"), PaperSize::A4},           {QStringLiteral("A4R"), PaperSize::A4Landscape},
        {QStringLiteral("A3"), PaperSize::A3},           {QStringLiteral("85x11"), PaperSize::Inch85x11},
        {QStringLiteral("85x12"), PaperSize::Inch85x12},
    };
    for (const auto& [code, size] : kPaperCodes)
        if (paperCode == code)
            writer.SetPaperSize(size);

    writer.SetMargin(margin);
    if (orientationCode.isEmpty() || orientationCode == QLatin1String("V"))
        writer.SetOrientation(Orientation::Portrait);
    else if (orientationCode == QLatin1String("O"))
        writer.SetOrientation(Orientation::Landscape);

    const QDateTime now = QDateTime::currentDateTime();
    if (fileName.isEmpty()) {
        PrepareDocumentFolder(Session().ArchivePath);
        fileName = writer.InitTemporaryFile(Session().ArchivePath, now);
        state.temporaryFiles << fileName;
        recordDocument(fileName);
    } else
        writer.InitFile(fileName, now);

    const QString& baseFont = Session().BaseFontName;
    writer.LoadFont(QStringLiteral("Fnt1"), baseFont, FontStyle::Bold);
    writer.LoadFont(QStringLiteral("Fnt2"), baseFont, FontStyle::Italic);
    writer.LoadFont(QStringLiteral("Fnt3"), baseFont, FontStyle::Regular);
    writer.LoadStandardFont(QStringLiteral("Fnt4"), baseFont, FontStyle::Regular);

    if (!imageFile.isEmpty())
        writer.LoadBitmapImage(kLogo, imageFile);
}

void NewPrintPage()
{
    Writer().BeginPage();
}

void PrintText(double x, double y, const QString& text, const QString& alignCode, double size, bool bold,
               double rotation)
{
    TextAlign align;
    if (alignCode == QLatin1String("S"))
        align = TextAlign::Start;
    else if (alignCode == QLatin1String("D"))
        align = TextAlign::End;
    else if (alignCode == QLatin1String("G"))
        align = TextAlign::Centre;
    else
        return;
    Writer().DrawText(x, Printing().pageHeight - y, text, bold ? kBoldFont : kRegularFont, size, align, rotation);
}

void PrintTextRight(double x, double y, const QString& text, double rotation, double size, bool bold)
{
    Writer().SetFillColor(Printing().accentColour);
    PrintText(x, y, text, QStringLiteral("D"), size, bold, rotation);
    Writer().SetFillColor(kBlack);
}

void PrintTextLeft(double x, double y, const QString& text, double rotation, double size, bool bold)
{
    Writer().SetFillColor(Printing().accentColour);
    PrintText(x, y, text, QStringLiteral("S"), size, bold, rotation);
    Writer().SetFillColor(kBlack);
}

QStringList WrapLines(const QString& text, double lineLength, int& lastLine,
                      const std::function<bool(const QString&)>& fits)
{
    const size_t length = size_t(std::max(0L, std::lround(lineLength)));
    const auto narrow = [&fits](const std::u32string& line) {
        return !fits || fits(QString::fromUcs4(line.data(), qsizetype(line.size())));
    };
    std::vector<std::u32string> lines(1);
    for (const char32_t c : TextOf(text).toUcs4()) {
        for (;;) {
            std::u32string& line = lines.back();
            if (line.size() < length && narrow(line + c)) {
                line.push_back(c);
            } else if (c == U' ') {
                lines.emplace_back();
            } else if (const size_t space = line.rfind(U' '); space != std::u32string::npos) {
                // The word moves whole to the next line, where c is tried again; the space stays
                // at the end of this one.
                std::u32string word = line.substr(space + 1);
                line.erase(space + 1);
                lines.push_back(std::move(word));
                continue;
            } else {
                lines.emplace_back(1, c);
            }
            break;
        }
    }

    if (lastLine <= 0)
        lastLine = int(lines.size()) - 1;
    // Lines past the table's end could only be empty, so nothing visible is cut here.
    const int tableEnd = int(std::max(kWrapTableSize, lines.size())) - 1;
    const int printed = std::min(lastLine, tableEnd);
    const bool cut = fits && std::any_of(lines.begin() + std::min<qsizetype>(printed + 1, qsizetype(lines.size())),
                                         lines.end(), [](const std::u32string& line) { return !line.empty(); });
    lines.resize(size_t(printed) + 1);
    if (cut) {
        // The box is full: its last line ends in an ellipsis, for which room is made.
        std::u32string& last = lines.back();
        const auto ended = [&last] {
            std::u32string shown = last;
            while (!shown.empty() && shown.back() == U' ')
                shown.pop_back();
            return shown + U'\u2026';
        };
        while (!last.empty() && !narrow(ended()))
            last.pop_back();
        last = ended();
    }

    QStringList result;
    result.reserve(printed + 1);
    for (std::u32string& line : lines) {
        // Widening: a second space after each of the first spaces, scanning as many positions
        // as the line had, until the line is full.
        const size_t positions = line.size();
        for (size_t p = 0; p < positions && line.size() < length; ++p) {
            if (line[p] != U' ')
                continue;
            std::u32string wider = line;
            wider.insert(++p, 1, U' ');
            if (!narrow(wider))
                break;
            line = std::move(wider);
        }
        result.append(QString::fromUcs4(line.data(), qsizetype(line.size())));
    }
    return result;
}

double PrintTextWidth(const QString& text, double size, bool bold)
{
    return Writer().TextWidth(text, bold ? kBoldFont : kRegularFont, size);
}

double SizeWithin(const QString& text, double size, bool bold, double width)
{
    const double full = PrintTextWidth(text, size, bold);
    return full <= width ? size : size * width / full;
}

void PrintWrappedText(double x, double y, const QString& text, double rotation, double size, bool bold,
                      double lineLength, double lineStep, int& lastLine, double width)
{
    // What shows of a line ends at its last character that is not a space.
    const auto fits = [&](const QString& line) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        return PrintTextWidth(line.left(end), size, bold) <= width;
    };
    const QStringList lines =
        width > 0 ? WrapLines(text, lineLength, lastLine, fits) : WrapLines(text, lineLength, lastLine);
    Writer().SetFillColor(Printing().accentColour);
    double lineY = y;
    for (const QString& line : lines) {
        PrintText(x, lineY, line, QStringLiteral("S"), size, bold, rotation);
        lineY += lineStep;
    }
    Writer().SetFillColor(kBlack);
}

void PrintFieldBox(double x1, double y1, double x2, double y2, double size, bool framed, const QString& caption,
                   bool rounded, bool shadowed, const QString& value, bool valueRight)
{
    const PrintState& state = Printing();
    PdfWriter& writer = Writer();
    if (shadowed) {
        writer.SetFillColor(kShadow);
        FillBox(x1 + 0.015, y1 + 0.03, x2 + 0.075, y2 + 0.06, rounded);
    }
    if (framed) {
        // The inner box drawn next leaves this one visible as a 0.015 cm border.
        writer.SetFillColor(state.accentColour);
        FillBox(x1 - 0.015, y1 - 0.015, x2 + 0.015, y2 + 0.015, rounded);
    }
    writer.SetFillColor(state.boxColour);
    FillBox(x1, y1, x2, y2, rounded);
    // A caption or a value wider than the box is drawn just small enough to stay inside it.
    if (!caption.isEmpty()) {
        writer.SetFillColor(kCaption);
        writer.DrawText(x1 + 0.15, state.pageHeight - (y1 + size / 48), caption, kBoldFont,
                        SizeWithin(caption, size - 4, true, x2 - x1 - 0.3), TextAlign::Start, 0);
    }
    writer.SetFillColor(state.accentColour);
    if (!value.isEmpty()) {
        const double baseline = state.pageHeight - (y2 - 0.15);
        const QString shown = valueRight ? value : TextOf(value);
        const double shownSize = SizeWithin(shown, size, true, x2 - x1 - 0.2);
        if (valueRight)
            writer.DrawText(x2 - 0.1, baseline, shown, kBoldFont, shownSize, TextAlign::End, 0);
        else
            writer.DrawText(x1 + 0.1, baseline, shown, kBoldFont, shownSize, TextAlign::Start, 0);
    }
    writer.SetFillColor(kBlack);
}

void PrintLine(double x1, double y1, double x2, double y2)
{
    const double pageHeight = Printing().pageHeight;
    PdfWriter& writer = Writer();
    writer.SetDash(0.5, 0.3);
    writer.DrawLine(x1, pageHeight - y1, x2, pageHeight - y2);
}

void PrintImage(const QString& imageFile, double x1, double y1, double x2, double y2)
{
    PdfWriter& writer = Writer();
    // A logo file that was no bitmap defined no image, and the document goes on without it.
    if (imageFile.isEmpty() || !writer.HasImage(kLogo))
        return;
    writer.DrawImage(kLogo, x1, Printing().pageHeight - y1, x2 - x1, y2 - y1);
}

void PrintPageFooter(const QString& leftText, const QString& rightText)
{
    PrintLine(1, 28.5, 20, 28.5);
    // Placed from the bottom edge, not through pageHeight, high enough for the descenders to
    // stay 0.5 cm inside the sheet, where printers still print.
    PdfWriter& writer = Writer();
    writer.DrawText(1, kFooterBaseline, leftText, kBoldFont, 8, TextAlign::Start, 0);
    writer.DrawText(20, kFooterBaseline, rightText, kBoldFont, 8, TextAlign::End, 0);
    writer.EndPage();
}

void ClosePrintDocument()
{
    PrintState& state = Printing();
    // Nothing of the document stays in memory, whether or not its file could be written.
    const auto forget = qScopeGuard([&state] {
        state.writer.reset();
        state.fileName.clear();
    });
    Writer().Close();
    if (!Seam<PdfViewer>::current().Open(state.fileName)) {
        state.unshown = state.fileName;
        qCWarning(lcPrinting).noquote() << QStringLiteral("Nessun visualizzatore PDF trovato: il documento è in ") +
                                               state.fileName;
    }
}

QString TakeUnshownDocument()
{
    return std::exchange(Printing().unshown, QString());
}

void RemoveTemporaryDocuments()
{
    PrintState& state = Printing();
    for (const QString& file : std::as_const(state.temporaryFiles))
        QFile::remove(file);
    state.temporaryFiles.clear();

    QFile record(documentRecord());
    if (!record.open(QIODevice::ReadOnly))
        return;
    // Only the program's own names: the record is a file like any other.
    static const QRegularExpression temporaryName(QStringLiteral("^~[0-9A-F]+\\.pdf$"));
    QByteArray kept;
    for (const QByteArray& line : record.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        if (running(line.left(space).toLongLong())) {
            kept += line + '\n';
            continue;
        }
        const QString path = QString::fromUtf8(line.mid(space + 1));
        if (temporaryName.match(QFileInfo(path).fileName()).hasMatch())
            QFile::remove(path);
    }
    record.close();
    if (kept.isEmpty()) {
        record.remove();
        return;
    }
    QSaveFile rest(record.fileName());
    if (!rest.open(QIODevice::WriteOnly) || rest.write(kept) < 0 || !rest.commit())
        qWarning("%s: %s", qPrintable(rest.fileName()), qPrintable(rest.errorString()));
}
