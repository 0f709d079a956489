/*
 * Turns database and box values into text and amounts in the locale's number format, and holds
 * small key and file helpers. Text goes through ownText, which formats by type, and then
 * trimSpaces. Amounts go through amountOfValue, which picks a whole, double or text reader by
 * type; each reader gives nothing on overflow or unreadable input, and AmountOf turns that into
 * zero. AmountOfText checks the text against a stricter pattern first and then uses the same text
 * reader.
 */
#include "core/shell/CommonRoutines.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The locale's number format without thousands separators, as values are shown in boxes.
QLocale plainLocale()
{
    QLocale locale;
    // Group separators are left out, so a box shows 1250 rather than 1.250 in a locale that groups
    // with dots, and the text reads back as one number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The value's own text: numbers and dates in the locale's format, anything else as it is.
QString ownText(const QVariant& value)
{
    // A Null value gives empty text whatever its type.
    if (value.isNull())
        return {};
    const QLocale locale = plainLocale();
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Dates use a fixed day/month/year pattern, whatever the locale's own date format is.
        return locale.toString(value.toDate(), u"dd/MM/yyyy");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, so that 0.1 + 0.2 shows as "0,3".
        return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return locale.toString(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        // Signed kinds widen to qint64 and unsigned ones to quint64, so large unsigned values do
        // not come out negative.
        return locale.toString(value.toULongLong());
    default:
        // Amount has no fixed QMetaType id to switch on, so it is recognised by its registered
        // meta type.
        if (value.metaType() == QMetaType::fromType<Amount>())
            return value.value<Amount>().toText(locale);
        return value.toString();
    }
}

// Only spaces are trimmed: line breaks at the ends of a note belong to it.
QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only ' ' counts as a space, so tabs and line breaks at either end stay; a text of spaces
    // only gives "".
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

// This is the largest whole number whose units still fit in qint64; amountOfWhole and
// amountOfDouble refuse anything past it.
constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max() / Amount::Scale;

std::optional<Amount> amountOfWhole(qint64 whole)
{
    if (whole > MaxWhole || whole < -MaxWhole)
        return std::nullopt;
    return Amount{whole * Amount::Scale};
}

std::optional<Amount> amountOfDouble(double number)
{
    // NaN, infinities and magnitudes from MaxWhole upwards give nothing.
    if (!std::isfinite(number) || std::abs(number) >= double(MaxWhole))
        return std::nullopt;
    return Amount::fromDouble(number);
}

std::optional<Amount> amountOfText(const QString& text)
{
    const QLocale locale;
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    // Read the digits exactly where the text is a plain decimal; a double only for the rest
    // ("1,5E3").
    QString decimal = text.trimmed();
    // For example, with "." grouping and "," decimals, " 1.250,50 " becomes "1250.50", which
    // fromDecimal reads exactly.
    decimal.remove(locale.groupSeparator());
    decimal.replace(locale.decimalPoint(), QStringLiteral("."));
    decimal.replace(locale.negativeSign(), QStringLiteral("-"));
    decimal.replace(locale.positiveSign(), QStringLiteral("+"));
    if (const std::optional<Amount> exact = Amount::fromDecimal(decimal))
        return exact;
    return amountOfDouble(number);
}

std::optional<Amount> amountOfValue(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return amountOfText(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return amountOfDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return amountOfWhole(value.toLongLong());
    case QMetaType::ULongLong:
        // The value is compared before the cast, because a value above the signed range would turn
        // negative in qint64.
        return value.toULongLong() > quint64(MaxWhole) ? std::nullopt : amountOfWhole(qint64(value.toULongLong()));
    default:
        if (value.metaType() == QMetaType::fromType<Amount>())
            return value.value<Amount>();
        return std::nullopt;
    }
}

} // namespace

QString TextOf(const QVariant& value)
{
    return trimSpaces(ownText(value));
}

QString TextOf(const DbField& field)
{
    return TextOf(field.Value());
}

Amount AmountOf(const QVariant& value)
{
    // Null, unreadable and too-large values all give a zero Amount.
    return amountOfValue(value).value_or(Amount{});
}

std::optional<Amount> AmountOfText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The locale takes "16.8" as 168: a group of the thousands has three digits.
    static const QRegularExpression italian(QStringLiteral("^[-+]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    // "16.800,50" matches the grouped branch and "16800,5" the plain one. "16.8" fails because a
    // group needs three digits, and "1,2,3" fails because only one comma is allowed.
    if (!italian.match(trimmed).hasMatch())
        return std::nullopt;
    return amountOfText(trimmed);
}

QString EuroText(Amount amount)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions); // with the thousands separators
    // The amount is formatted through a double with two decimals, so the text is rounded to the
    // cent.
    return locale.toString(amount.toDouble(), 'f', 2);
}

QString AmountText(const QVariant& value)
{
    // A zero amount and any value AmountOf cannot read both give "".
    if (AmountOf(value) == Amount{})
        return {};
    return ownText(value);
}

qint16 FileExists(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo file(path);
    // A directory or an unreadable file gives 0.
    return file.isFile() && file.isReadable() ? -1 : 0;
}

qint16 UpperCaseKey(qint16& keyCode)
{
    // Only ASCII a to z are shifted; 32 is the ASCII gap between the cases, so 'q' becomes 'Q'.
    if (keyCode >= u'a' && keyCode <= u'z')
        keyCode = qint16(keyCode - 32);
    return keyCode;
}

qint16 FilterAmountKey(qint16& keyCode)
{
    // Every code at or below '9' passes, including control keys, '-', ',' and '.'.
    if (keyCode > u'9')
        keyCode = 0;
    return keyCode;
}

qint16 FilterNumericKey(qint16& keyCode)
{
    // A typed point becomes the decimal comma; other codes above '9' are swallowed.
    if (keyCode == u'.')
        keyCode = u',';
    else if (keyCode > u'9')
        keyCode = 0;
    return keyCode;
}
