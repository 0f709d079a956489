/*
 * Checks Italian tax identifiers and words the warnings shown beside the VAT and fiscal-code
 * boxes. FiscalCodeCheck sums position-weighted values of the first fifteen characters of a fiscal
 * code into its check letter. VatCheckDigit computes a VAT number's check digit by the alternating
 * doubling rule. FiscalCodeWarning hands an eleven-character text to TaxNumberWarning, so a
 * company's code gets the same VAT verdict in both boxes.
 */
#include "core/clients/TaxNumber.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The values of the fiscal-code check, each one more than in the published tables; the
// fifteen characters then add 15 too many, which the check takes off.
int evenValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0' + 1;
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A' + 1;
    return 0;
}

int oddValue(QChar c)
{
    static constexpr std::array<int, 10> Digits{2, 1, 6, 8, 10, 14, 16, 18, 20, 22};
    static constexpr std::u16string_view Letters = u"BAKPLCQDREVOSFTGUHMINJWZYX";
    if (isDigit(c))
        return Digits[c.unicode() - u'0'];
    if (c >= u'A' && c <= u'Z')
        return int(Letters.find(c.unicode())) + 1;
    return 0;
}

const QString FiscalCodeWrongText = QStringLiteral("Il codice fiscale è sbagliato, forzo la scrittura...");

} // namespace

QChar FiscalCodeCheck(QStringView firstFifteen)
{
    // Example: a sum of 15 gives 0 % 26 + 65, the code of 'A'; a sum of 41 gives 26 % 26 + 65,
    // again 'A'.
    int sum = 0;
    // The size test lets a shorter view through; positions past its end add nothing.
    for (int i = 0; i < 15 && i < firstFifteen.size(); ++i) {
        const QChar c = firstFifteen[i].toUpper();
        sum += i % 2 == 0 ? oddValue(c) : evenValue(c); // i = 0 is position 1, an odd one
    }
    // C++ keeps the sign of sum - 15 in the remainder, as the check wants for short texts.
    return QChar(char16_t((sum - 15) % 26 + 65));
}

int VatCheckDigit(QStringView firstTen)
{
    const auto digit = [&firstTen](int i) { return firstTen[i].unicode() - u'0'; };
    int odd = 0;
    int even = 0;
    for (int i = 0; i < 10; i += 2)
        odd += digit(i);
    for (int i = 1; i < 10; i += 2) {
        const int twice = 2 * digit(i);
        // A doubled digit above 9 counts the sum of its two digits: a 7 doubles to 14 and counts
        // 5.
        even += twice > 9 ? twice - 9 : twice;
    }
    // The outer % 10 turns a total ending in 0 into check 0 instead of 10; a total of 43 gives 10
    // - 3 = 7.
    return (10 - (odd + even) % 10) % 10;
}

qint16 FiscalCodeWrong(const QString& text)
{
    // Padded with spaces or cut to exactly sixteen characters, so code[15] always exists.
    const QString code = text.leftJustified(16, u' ', true);
    const QChar expected = FiscalCodeCheck(QStringView(code).left(15));
    return code[15].toUpper() == expected ? qint16(0) : qint16(expected.unicode());
}

QString TaxNumberWarning(const QString& text)
{
    // Anything longer than a VAT number is checked only as a fiscal code.
    if (text.size() > 11)
        return FiscalCodeWrong(text) != 0 ? FiscalCodeWrongText : QString();
    if (text.size() != 11 || !std::all_of(text.begin(), text.end(), isDigit))
        return QStringLiteral("Il numero dei caratteri della Partita IVA non corrisponde (11 caratteri), "
                              "forzo la scrittura...");

    const int check = VatCheckDigit(text);
    if (check == text[10].unicode() - u'0')
        return {};
    return QStringLiteral("La partita I.V.A. è sbagliata.\rL'ultimo carattere dovrebbe essere: ") +
           QString::number(check) + QStringLiteral(", forzo la scrittura...");
}

QString FiscalCodeWarning(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    // Eleven characters go through the VAT check and any other length through the fiscal-code
    // check, so a ten-character text fails as a fiscal code.
    const bool right = text.size() == 11 ? TaxNumberWarning(text).isEmpty() : FiscalCodeWrong(text) == 0;
    return right ? QString() : FiscalCodeWrongText;
}
