// The logo file: any bytes as LOGO.BMP, read and loaded as the document's image.
#include "FuzzSupport.h"

#include "core/printing/PdfWriter.h"
#include "core/printing/WindowsBitmap.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Path of LOGO.BMP in the run's temporary folder, set once at start and rewritten with each input.
QString path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    // Static, so the folder outlives this call and stays for the whole run.
    static QTemporaryDir folder;
    path = folder.filePath(QStringLiteral("LOGO.BMP"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qsizetype(size))
        std::abort();
    file.close();
    const QImage picture = ReadWindowsBitmap(path);
    PdfWriter writer;
    // The writer's load must succeed exactly when the standalone reader decodes a non-null image.
    FUZZ_REQUIRE(writer.LoadBitmapImage(QStringLiteral("Img1"), path) == !picture.isNull());
    return 0;
}
