#pragma once

#include <QImage>
#include <QString>

// The picture of an uncompressed Windows bitmap file of 1, 4, 8 or 24 bits per pixel ("BM" at
// its start, all its pixel rows present); a null image for anything else, a missing, truncated
// or compressed file included.
QImage ReadWindowsBitmap(const QString& path);
