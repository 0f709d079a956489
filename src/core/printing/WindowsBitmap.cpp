#include "core/printing/WindowsBitmap.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>

namespace {

quint32 U32At(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

} // namespace

QImage ReadWindowsBitmap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // File header (14 bytes) and at least the Windows BITMAPINFOHEADER (40 bytes).
    const QByteArray data = file.read(54);
    if (data.size() < 54 || !data.startsWith("BM"))
        return {};
    const quint32 pixelOffset = U32At(data, 10);
    const quint32 headerSize = U32At(data, 14);
    const qint32 width = qint32(U32At(data, 18));
    const qint32 height = qint32(U32At(data, 22));
    const quint16 bitCount = qFromLittleEndian<quint16>(data.constData() + 28);
    const quint32 compression = U32At(data, 30);
    if (headerSize < 40 || compression != 0 || width <= 0 || height == 0)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return {};

    // Qt's reader hands back a partly filled picture for a cut-off file, so the rows are
    // counted here: each is padded to whole 32-bit words. The rows the file holds are counted
    // by division: the header's sizes may multiply past any 64-bit number.
    const qint64 rowBytes = (qint64(width) * bitCount + 31) / 32 * 4;
    const qint64 pixelBytes = file.size() - qint64(pixelOffset);
    if (pixelBytes < 0 || std::abs(qint64(height)) > pixelBytes / rowBytes)
        return {};

    file.seek(0);
    QImageReader reader(&file, "BMP");
    return reader.read();
}
