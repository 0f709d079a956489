/*
 * Spells one character outside Latin-1 in Latin letters. spelling() looks in the sorted Table
 * first, then falls back on the NFKD decomposition with its marks dropped. LatinSpelling applies
 * the character's case, choosing between a first capital and all capitals by the next character.
 * Transliterated walks a text by code points and passes only characters from 0x100 up through
 * LatinSpelling.
 */
#include "core/printing/Transliteration.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <optional>

namespace {

struct Spelling {
    char32_t code; // a small letter, or a sign
    const char* latin;
};

// Sorted by code. Letters are listed small; a capital is spelt as its small letter, in
// capitals. Letters whose Unicode decomposition already gives a Latin letter and a mark
// ("Č", "Ő", "ά") are not listed: the decomposition finds them.
constexpr Spelling Table[] = {
    {0x0111, "d"},
    {0x0127, "h"},
    {0x0131, "i"},
    {0x0138, "k"},
    {0x0140, "l"},
    {0x0142, "l"},
    {0x0149, "n"},
    {0x014B, "n"},
    {0x0153, "oe"},
    {0x0167, "t"},
    {0x017F, "s"},
    {0x0180, "b"},
    {0x0192, "f"},
    {0x01A5, "p"},
    {0x01B6, "z"},
    {0x01E5, "g"},
    {0x0219, "s"},
    {0x021B, "t"},
    {0x0250, "a"},
    {0x0259, "e"},
    {0x02B9, "'"},
    {0x02BA, "\""},
    {0x02BB, "'"},
    {0x02BC, "'"},
    {0x02C6, "^"},
    {0x02DC, "~"},
    // Greek
    {0x03B1, "a"},
    {0x03B2, "v"},
    {0x03B3, "g"},
    {0x03B4, "d"},
    {0x03B5, "e"},
    {0x03B6, "z"},
    {0x03B7, "i"},
    {0x03B8, "th"},
    {0x03B9, "i"},
    {0x03BA, "k"},
    {0x03BB, "l"},
    {0x03BC, "m"},
    {0x03BD, "n"},
    {0x03BE, "x"},
    {0x03BF, "o"},
    {0x03C0, "p"},
    {0x03C1, "r"},
    {0x03C2, "s"},
    {0x03C3, "s"},
    {0x03C4, "t"},
    {0x03C5, "y"},
    {0x03C6, "f"},
    {0x03C7, "ch"},
    {0x03C8, "ps"},
    {0x03C9, "o"},
    // Cyrillic
    {0x0430, "a"},
    {0x0431, "b"},
    {0x0432, "v"},
    {0x0433, "g"},
    {0x0434, "d"},
    {0x0435, "e"},
    {0x0436, "zh"},
    {0x0437, "z"},
    {0x0438, "i"},
    {0x0439, "y"},
    {0x043A, "k"},
    {0x043B, "l"},
    {0x043C, "m"},
    {0x043D, "n"},
    {0x043E, "o"},
    {0x043F, "p"},
    {0x0440, "r"},
    {0x0441, "s"},
    {0x0442, "t"},
    {0x0443, "u"},
    {0x0444, "f"},
    {0x0445, "kh"},
    {0x0446, "ts"},
    {0x0447, "ch"},
    {0x0448, "sh"},
    {0x0449, "shch"},
    {0x044A, "'"},
    {0x044B, "y"},
    {0x044C, "'"},
    {0x044D, "e"},
    {0x044E, "yu"},
    {0x044F, "ya"},
    {0x0451, "e"},
    {0x0452, "dj"},
    {0x0453, "g"},
    {0x0454, "ye"},
    {0x0455, "dz"},
    {0x0456, "i"},
    {0x0457, "yi"},
    {0x0458, "j"},
    {0x0459, "lj"},
    {0x045A, "nj"},
    {0x045B, "c"},
    {0x045C, "k"},
    {0x045E, "u"},
    {0x045F, "dz"},
    {0x0491, "g"},
    // Punctuation and signs
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2015, "-"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2020, "+"},
    {0x2022, "-"},
    {0x2026, "..."},
    {0x2030, "o/oo"},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x20AC, "EUR"},
    {0x2116, "N."},
    {0x2122, "TM"},
    {0x2212, "-"},
};

// tableSpelling's lower_bound needs this order, so an entry out of place stops the build.
static_assert(std::is_sorted(std::begin(Table), std::end(Table),
                             [](const Spelling& a, const Spelling& b) { return a.code < b.code; }));

// The spelling listed under c, or null when c is not in Table.
const char* tableSpelling(char32_t c)
{
    const auto* found = std::lower_bound(std::begin(Table), std::end(Table), c,
                                         [](const Spelling& s, char32_t code) { return s.code < code; });
    return found != std::end(Table) && found->code == c ? found->latin : nullptr;
}

bool isSmallLetter(char32_t c)
{
    return QChar::isLower(c);
}

// The spelling of one character before the case is applied; nothing when it has none.
std::optional<QString> spelling(char32_t c)
{
    // Latin-1 is its own spelling; the decomposition below reaches this for its parts from 0x80 to
    // 0xFF.
    if (c < 0x100)
        return QString(QChar(char16_t(c)));
    // A capital is found through its small letter, so "Щ" finds the entry of "щ"; the second
    // lookup serves a character listed under its own code.
    const char32_t small = QChar::toLower(c);
    if (const char* latin = tableSpelling(small))
        return QString::fromLatin1(latin);
    if (const char* latin = tableSpelling(c))
        return QString::fromLatin1(latin);
    // A letter with marks: its letter, the marks dropped; a compatibility form ("ﬁ", "²"):
    // what it stands for.
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    const QList<uint> parts = decomposed.toUcs4();
    // A character that NFKD leaves as it is has no spelling, and LatinSpelling makes it "?".
    if (parts.size() == 1 && parts.front() == c)
        return std::nullopt;
    QString out;
    // ASCII parts are kept and combining marks dropped; other parts are spelt again, and one part
    // without a spelling leaves the whole character without one. "ǆ" gives d, z and a caron, so
    // "dz". Parts of a full decomposition do not decompose further, so the recursion ends one
    // level down.
    for (const char32_t part : parts) {
        if (QChar::category(part) == QChar::Mark_NonSpacing)
            continue;
        if (part < 0x80) {
            out += QChar(char16_t(part));
        } else if (const auto inner = spelling(part)) {
            out += *inner;
        } else {
            return std::nullopt;
        }
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

// A capital before a small letter gets only its first letter capital. The last character has next
// 0, which is not small, so its spelling is all capitals: "Ш" alone is "SH".
QString LatinSpelling(char32_t c, char32_t next)
{
    const std::optional<QString> latin = spelling(c);
    if (!latin)
        return QStringLiteral("?");
    if (!QChar::isUpper(c))
        return *latin;
    // "Жанна" is "Zhanna", "ЖАННА" is "ZHANNA".
    return isSmallLetter(next) ? latin->left(1).toUpper() + latin->mid(1) : latin->toUpper();
}

// toUcs4 joins surrogate pairs, so a character beyond U+FFFF is one code with one spelling; next
// is the following code, 0 for the last.
QString Transliterated(QStringView text)
{
    const QList<uint> codes = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (c < 0x100)
            out += QChar(char16_t(c));
        else
            out += LatinSpelling(c, i + 1 < codes.size() ? codes[i + 1] : 0);
    }
    return out;
}
