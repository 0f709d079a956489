#include "core/printing/PdfViewer.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Whether an installed application says it opens PDF files: every application's desktop entry
// lists the types it opens. The desktop's launcher would otherwise take the file and fail
// where nobody sees it.
bool pdfApplicationInstalled()
{
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile entry(entries.next());
            if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!entry.atEnd()) {
                const QByteArray line = entry.readLine().trimmed();
                if (line.startsWith("MimeType=") && line.mid(9).split(';').contains("application/pdf"))
                    return true;
            }
        }
    }
    return false;
}

// Hands the file to the program the desktop has registered for PDF; the path travels as a
// URL, never as part of a command line.
class SystemPdfViewer final : public PdfViewer {
public:
    bool Open(const QString& path) override
    {
        return pdfApplicationInstalled() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

} // namespace

template <> PdfViewer& Seam<PdfViewer>::system()
{
    static SystemPdfViewer viewer;
    return viewer;
}
