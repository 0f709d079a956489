// The one-page sample sheet through the print layer, against the same drawing calls made
// straight on libharu.
#include "BenchMain.h"
#include "RawPdf.h"

#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/SessionState.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <hpdf.h>

namespace {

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

// The same drawing made straight on libharu.
void PrintSampleSheetRaw(const QString& path, const QString& logo)
{
    Raw raw = Raw::Begin();
    HPDF_SetInfoAttr(raw.doc, HPDF_INFO_TITLE, kTitle.toLatin1().constData());
    const QImage picture = QImage(logo, "BMP").convertToFormat(QImage::Format_RGB888);
    HPDF_Image image = HPDF_LoadRawImageFromMem(raw.doc, picture.constBits(), HPDF_UINT(picture.width()),
                                                HPDF_UINT(picture.height()), HPDF_CS_DEVICE_RGB, 8);
    HPDF_Page_DrawImage(raw.page, image, Raw::X(1), Raw::Y(3), float(6 * kCm), float(2.5 * kCm));
    raw.Fill(160, 0, 0);
    raw.Text(20, 2, kTitle, 16, true);
    raw.Fill(0, 0, 0);
    for (int i = 0; i < 25; ++i) {
        double x1, y1, x2, y2;
        BoxCorners(i, x1, y1, x2, y2);
        const QByteArray caption = Caption(i).toLatin1();
        raw.FieldBox(x1, y1, x2, y2, 12, caption.constData(), Value(i), i % 2);
    }
    for (int block = 0; block < 2; ++block) {
        int lastLine = 0;
        double y = block ? 22.6 : 21.2;
        raw.Fill(160, 0, 0);
        for (const QString& line : WrapLines(kWrapped[block], 90, lastLine)) {
            raw.Text(1, y, line, 10, false, raw.regular);
            y += 0.4;
        }
        raw.Fill(0, 0, 0);
    }
    for (int i = 0; i < 20; ++i) {
        raw.Fill(160, 0, 0);
        raw.Text(i % 2 ? 20 : 1, 24 + (i / 2) * 0.4, Line(i), 9, i % 2, raw.regular);
        raw.Fill(0, 0, 0);
    }
    const HPDF_UINT16 dash[2] = {14, 9};
    HPDF_Page_SetDash(raw.page, dash, 2, 0);
    HPDF_Page_MoveTo(raw.page, Raw::X(1), Raw::Y(28.5));
    HPDF_Page_LineTo(raw.page, Raw::X(20), Raw::Y(28.5));
    HPDF_Page_Stroke(raw.page);
    raw.Text(1, 29.1, QStringLiteral("VELTRIS - Concessionaria"), 8, false);
    raw.Text(20, 29.1, QStringLiteral("Pagina 1"), 8, true);
    raw.Save(path);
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
