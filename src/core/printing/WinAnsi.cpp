#include "core/printing/WinAnsi.h"

#include "core/printing/Transliteration.h"

#include <algorithm>
#include <array>

namespace {

// The code points of CP1252 0x80-0x9F; 0 marks the codes without a character.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of c; 0 when Windows ANSI has no glyph for it.
char WinAnsiByte(char32_t c)
{
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Line breaks and tabs of a several-line box have no glyph: they print as a blank.
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return ' ';
    if (c > 0xFF && c <= 0xFFFF) {
        const auto it = std::find(kHighControls.begin(), kHighControls.end(), char16_t(c));
        if (it != kHighControls.end())
            return char(0x80 + (it - kHighControls.begin()));
    }
    return 0;
}

} // namespace

QByteArray ToWinAnsi(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A character beyond the BMP is one character, so it gets one stand-in.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (const char byte = WinAnsiByte(c)) {
            bytes.append(byte);
            continue;
        }
        // A letter of another alphabet is spelt in Latin letters, as the invoice spells it.
        const char32_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        for (const QChar latin : c > 0xFF ? LatinSpelling(c, next) : QStringLiteral("?")) {
            const char byte = WinAnsiByte(latin.unicode());
            bytes.append(byte ? byte : '?');
        }
    }
    return bytes;
}
