#pragma once

#include <QByteArray>
#include <QStringView>

// The text in Windows ANSI (CP1252) bytes, as the PDF fonts of the print layer take them.
// Every character without a glyph there (outside CP1252, control characters, the five unused
// codes) becomes one "?", so that nothing the user typed vanishes from the printout unseen.
QByteArray ToWinAnsi(QStringView text);
