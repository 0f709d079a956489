#pragma once

#include <QByteArray>
#include <QStringView>

// The text in Windows ANSI (CP1252) bytes, as the PDF fonts of the print layer take them. A
// letter outside CP1252 is spelt in Latin letters by the table of Transliteration.h ("Ł" is
// "L", "Ж" is "ZH"); every other character without a glyph (a letter of another script,
// control characters, the five unused codes) becomes one "?", so that nothing the user typed
// vanishes from the printout unseen.
QByteArray ToWinAnsi(QStringView text);
