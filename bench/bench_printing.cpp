// The one-page sample sheet through the print layer, against the same drawing calls made
// straight on libharu.
#include "BenchMain.h"

#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/SessionState.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <hpdf.h>

namespace {

constexpr double kCm = 72 / 2.54;

class NoViewer final : public PdfViewer {
public:
    bool Open(const QString&) override { return true; }
};

struct Fixture {
    QTemporaryDir folder;
    QString logo;
    NoViewer viewer;

    Fixture()
    {
        Session().ArchivePath = folder.path() + QLatin1Char('/');
        Session().BaseFontName = QStringLiteral("Times New Roman");
        Seam<PdfViewer>::install(&viewer);
        // A 600 x 250 logo with some drawing in it, as a 24-bit bitmap.
        QImage picture(600, 250, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, (x / 40 + y / 25) % 3 ? qRgb(160, 0, 0) : qRgb(255, 255, 255));
        logo = folder.filePath(QStringLiteral("LOGO.BMP"));
        picture.save(logo, "BMP");
    }
};

Fixture& Setup()
{
    static Fixture fixture;
    return fixture;
}

const QString kTitle = QStringLiteral("SCHEDA TECNICA VEICOLO");
const QString kWrapped[2] = {
    QStringLiteral("Vettura in ottime condizioni generali, tagliandi regolari presso la casa madre, unico "
                   "proprietario, mai incidentata, gomme nuove, climatizzatore automatico, navigatore."),
    QStringLiteral("Garanzia dodici mesi. Il prezzo comprende passaggio di proprieta', revisione e voltura; "
                   "finanziamenti personalizzati a richiesta presso la nostra sede."),
};

QString Caption(int i)
{
    return QStringLiteral("CAMPO %1").arg(i + 1);
}
QString Value(int i)
{
    return QStringLiteral("Valore %1").arg(i * 1234);
}
QString Line(int i)
{
    return QStringLiteral("Riga di testo numero %1 della scheda").arg(i + 1);
}

void BoxCorners(int i, double& x1, double& y1, double& x2, double& y2)
{
    x1 = 1 + (i % 2) * 9.75;
    y1 = 4 + (i / 2) * 1.3;
    x2 = x1 + 9.25;
    y2 = y1 + 1.1;
}

// 25 field boxes, two wrapped texts, 20 text lines and the logo.
void PrintSampleSheet(const QString& path, const QString& logo)
{
    OpenPrintDocument(kTitle, path, logo, QString());
    NewPrintPage();
    PrintImage(logo, 1, 0.5, 7, 3);
    PrintTextRight(20, 2, kTitle, 0, 16, true);
    for (int i = 0; i < 25; ++i) {
        double x1, y1, x2, y2;
        BoxCorners(i, x1, y1, x2, y2);
        PrintFieldBox(x1, y1, x2, y2, 12, true, Caption(i), true, true, Value(i), i % 2 == 1);
    }
    int lastLine = 0;
    PrintWrappedText(1, 21.2, kWrapped[0], 0, 10, false, 90, 0.4, lastLine);
    lastLine = 0;
    PrintWrappedText(1, 22.6, kWrapped[1], 0, 10, false, 90, 0.4, lastLine);
    for (int i = 0; i < 20; ++i) {
        if (i % 2)
            PrintTextRight(20, 24 + (i / 2) * 0.4, Line(i), 0, 9, false);
        else
            PrintTextLeft(1, 24 + (i / 2) * 0.4, Line(i), 0, 9, false);
    }
    PrintPageFooter(QStringLiteral("VELTRIS - Concessionaria"), QStringLiteral("Pagina 1"));
    ClosePrintDocument();
}

// The same calls on libharu as a plain user of it would make them.
struct Raw {
    HPDF_Doc doc;
    HPDF_Page page = nullptr;
    HPDF_Font bold = nullptr;
    HPDF_Font regular = nullptr;

    static float Y(double y) { return float((29.6 - y) * kCm); }

    void Fill(int r, int g, int b) { HPDF_Page_SetRGBFill(page, float(r / 255.0), float(g / 255.0), float(b / 255.0)); }

    // x in centimetres, y in points from the bottom edge; align 1 ends the text at x.
    void Text(double x, float y, const QString& text, HPDF_Font font, double size, int align)
    {
        const QByteArray bytes = text.toLatin1();
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, float(size));
        const float width = align ? HPDF_Page_TextWidth(page, bytes.constData()) : 0;
        HPDF_Page_TextOut(page, float(x * kCm) - width, y, bytes.constData());
        HPDF_Page_EndText(page);
    }

    void Box(double x1, double y1, double x2, double y2)
    {
        const float left = float(x1 * kCm), right = float(x2 * kCm), top = Y(y1), bottom = Y(y2);
        const float r = float(0.12 * kCm), k = r * 0.5522847f;
        HPDF_Page_MoveTo(page, left + r, bottom);
        HPDF_Page_LineTo(page, right - r, bottom);
        HPDF_Page_CurveTo(page, right - r + k, bottom, right, bottom + r - k, right, bottom + r);
        HPDF_Page_LineTo(page, right, top - r);
        HPDF_Page_CurveTo(page, right, top - r + k, right - r + k, top, right - r, top);
        HPDF_Page_LineTo(page, left + r, top);
        HPDF_Page_CurveTo(page, left + r - k, top, left, top - r + k, left, top - r);
        HPDF_Page_LineTo(page, left, bottom + r);
        HPDF_Page_CurveTo(page, left, bottom + r - k, left + r - k, bottom, left + r, bottom);
        HPDF_Page_ClosePath(page);
        HPDF_Page_Fill(page);
    }

    void DashedLine(double x1, double y1, double x2, double y2)
    {
        const HPDF_UINT16 pattern[2] = {14, 9};
        HPDF_Page_SetDash(page, pattern, 2, 0);
        HPDF_Page_MoveTo(page, float(x1 * kCm), Y(y1));
        HPDF_Page_LineTo(page, float(x2 * kCm), Y(y2));
        HPDF_Page_Stroke(page);
    }

    void Wrapped(double y, const QString& text)
    {
        int lastLine = 0;
        Fill(160, 0, 0);
        for (const QString& line : WrapLines(text, 90, lastLine)) {
            Text(1, Y(y), line, regular, 10, 0);
            y += 0.4;
        }
        Fill(0, 0, 0);
    }
};

void PrintSampleSheetRaw(const QString& path, const QString& logo)
{
    Raw raw{HPDF_New(nullptr, nullptr)};
    HPDF_SetCompressionMode(raw.doc, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(raw.doc, HPDF_INFO_TITLE, kTitle.toLatin1().constData());
    raw.bold = HPDF_GetFont(raw.doc, "Times-Bold", "WinAnsiEncoding");
    HPDF_GetFont(raw.doc, "Times-Italic", "WinAnsiEncoding");
    raw.regular = HPDF_GetFont(raw.doc, "Times-Roman", "WinAnsiEncoding");
    const QImage picture = QImage(logo, "BMP").convertToFormat(QImage::Format_RGB888);
    HPDF_Image image = HPDF_LoadRawImageFromMem(raw.doc, picture.constBits(), HPDF_UINT(picture.width()),
                                                HPDF_UINT(picture.height()), HPDF_CS_DEVICE_RGB, 8);

    raw.page = HPDF_AddPage(raw.doc);
    HPDF_Page_SetWidth(raw.page, 595.2f);
    HPDF_Page_SetHeight(raw.page, 842);
    HPDF_Page_DrawImage(raw.page, image, float(1 * kCm), raw.Y(3), float(6 * kCm), float(2.5 * kCm));
    raw.Fill(160, 0, 0);
    raw.Text(20, raw.Y(2), kTitle, raw.bold, 16, 1);
    raw.Fill(0, 0, 0);
    for (int i = 0; i < 25; ++i) {
        double x1, y1, x2, y2;
        BoxCorners(i, x1, y1, x2, y2);
        raw.Fill(171, 205, 239);
        raw.Box(x1 + 0.015, y1 + 0.03, x2 + 0.075, y2 + 0.06);
        raw.Fill(160, 0, 0);
        raw.Box(x1 - 0.015, y1 - 0.015, x2 + 0.015, y2 + 0.015);
        raw.Fill(239, 239, 239);
        raw.Box(x1, y1, x2, y2);
        raw.Fill(10, 10, 10);
        raw.Text(x1 + 0.15, raw.Y(y1 + 0.25), Caption(i), raw.bold, 8, 0);
        raw.Fill(160, 0, 0);
        if (i % 2)
            raw.Text(x2 - 0.1, raw.Y(y2 - 0.15), Value(i), raw.bold, 12, 1);
        else
            raw.Text(x1 + 0.1, raw.Y(y2 - 0.15), Value(i), raw.bold, 12, 0);
        raw.Fill(0, 0, 0);
    }
    raw.Wrapped(21.2, kWrapped[0]);
    raw.Wrapped(22.6, kWrapped[1]);
    for (int i = 0; i < 20; ++i) {
        raw.Fill(160, 0, 0);
        raw.Text(i % 2 ? 20 : 1, raw.Y(24 + (i / 2) * 0.4), Line(i), raw.regular, 9, i % 2);
        raw.Fill(0, 0, 0);
    }
    raw.DashedLine(1, 28.5, 20, 28.5);
    raw.Text(1, float(0.5 * kCm), QStringLiteral("VELTRIS - Concessionaria"), raw.bold, 8, 0);
    raw.Text(20, float(0.5 * kCm), QStringLiteral("Pagina 1"), raw.bold, 8, 1);
    HPDF_SaveToFile(raw.doc, QFile::encodeName(path).constData());
    HPDF_Free(raw.doc);
}

void BM_PrintSampleSheet(benchmark::State& state)
{
    Fixture& fixture = Setup();
    const QString path = fixture.folder.filePath(QStringLiteral("sample.pdf"));
    PrintSampleSheet(path, QString());
    state.counters["file_bytes_without_logo"] = double(QFileInfo(path).size());
    for (auto _ : state)
        PrintSampleSheet(path, fixture.logo);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_PrintSampleSheet)->Unit(benchmark::kMillisecond);

void BM_PrintSampleSheetRaw(benchmark::State& state)
{
    Fixture& fixture = Setup();
    const QString path = fixture.folder.filePath(QStringLiteral("raw.pdf"));
    for (auto _ : state)
        PrintSampleSheetRaw(path, fixture.logo);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_PrintSampleSheetRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, {{"BM_PrintSampleSheet", "BM_PrintSampleSheetRaw", 1.3}});
}
