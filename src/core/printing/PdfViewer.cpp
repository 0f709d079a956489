#include "core/printing/PdfViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Hands the file to the program the desktop has registered for PDF; the path travels as a
// URL, never as part of a command line.
class SystemPdfViewer final : public PdfViewer {
public:
    void Open(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

PdfViewer* g_installed = nullptr;

} // namespace

PdfViewer& CurrentPdfViewer()
{
    static SystemPdfViewer system;
    return g_installed ? *g_installed : system;
}

void InstallPdfViewer(PdfViewer* viewer)
{
    g_installed = viewer;
}
