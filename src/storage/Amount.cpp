/*
 * Converts Amount values between doubles, '.'-decimal text and locale text, and registers Qt
 * converters for them. fromDecimal builds ten-thousandths digit by digit with overflow checks and
 * rounds on the fifth decimal. toDecimal and toText write the value back without trailing zeros.
 * The registration runs once however often it is called.
 */
#include "storage/Amount.h"

#include <cmath>

Amount Amount::fromDouble(double value)
{
    // Rounds to the nearest ten-thousandth, halves away from zero: 2.5 gives 25000 units.
    return Amount{qint64(std::llround(value * double(Scale)))};
}

std::optional<Amount> Amount::fromDecimal(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    // The sign is read after trimming; a lone "-" leaves both parts empty and gives no amount.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype dot = text.indexOf(u'.');
    const QStringView whole = dot < 0 ? text : text.left(dot);
    QStringView fraction = dot < 0 ? QStringView() : text.mid(dot + 1);
    // Fails on "." or empty text; "5." and ".5" pass because one part holds digits.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Checked arithmetic: a number too large for ten-thousandths in 64 bits is no amount.
    qint64 units = 0;
    for (QChar c : whole) {
        if (!c.isDigit() || __builtin_mul_overflow(units, 10, &units) ||
            __builtin_add_overflow(units, c.digitValue(), &units))
            return std::nullopt;
    }
    // The whole part is scaled before the fraction is added: "12" becomes 120000.
    if (__builtin_mul_overflow(units, Scale, &units))
        return std::nullopt;
    // place is the worth in units of the next fraction digit: 1000, 100, 10, 1, then 0 for any
    // later digit.
    qint64 place = Scale / 10;
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        if (!fraction[i].isDigit())
            return std::nullopt;
        qint64 add = 0;
        if (place > 0)
            add = fraction[i].digitValue() * place;
        else if (i == 4 && fraction[i].digitValue() >= 5)
            add = 1; // round half up on the fifth decimal
        if (__builtin_add_overflow(units, add, &units))
            return std::nullopt;
        place /= 10;
    }
    // units is never negative here, so negating it cannot overflow.
    return Amount{negative ? -units : units};
}

QString Amount::toDecimal() const
{
    // The magnitude is taken unsigned so the most negative qint64 also has one.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    QString text = QString::number(magnitude / Scale);
    const quint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        // Padding keeps leading zeros of the fraction: 12500 units give "2500", chopped to "25",
        // so "1.25"; 5 units give "0.0005". Zero gives "0" with no sign.
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return units < 0 ? u'-' + text : text;
}

QString Amount::toText(const QLocale& locale) const
{
    QString text = toDecimal();
    text.replace(u'.', locale.decimalPoint());
    if (units < 0)
        text.replace(0, 1, locale.negativeSign());
    return text;
}

void registerAmountConversions()
{
    // A static local is initialised once, so repeated calls do not register the converters twice.
    static const bool registered = [] {
        QMetaType::registerConverter<Amount, QString>([](Amount a) { return a.toText(); });
        QMetaType::registerConverter<Amount, double>(&Amount::toDouble);
        return true;
    }();
    Q_UNUSED(registered);
}
