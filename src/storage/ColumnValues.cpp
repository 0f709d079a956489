/*
 * Converts a column's values between what callers write, what they read and what each backend
 * binds and returns, choosing by the column's kind. normalised checks a caller's value and brings
 * it to the caller's form, toStorage turns that into what the backend binds, and fromStorage turns
 * a returned raw value back. isNull decides NULL in every direction. On SQLite, amounts travel as
 * integer ten-thousandths and dates as ISO text.
 */
#include "storage/ColumnValues.h"

#include "storage/Amount.h"
#include "storage/DbError.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// Characters as SQLite's length() and PostgreSQL's varchar(n) count them: code points, a
// surrogate pair being one. The text is well-formed UTF-16.
qsizetype characterCount(QStringView text)
{
    // Each surrogate pair counts once because its high half is subtracted: "a" plus one emoji is
    // three UTF-16 units but two characters.
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isHighSurrogate(); });
}

} // namespace

namespace ColumnValues {

QVariant fromStorage(DbBackend backend, const ColumnDef* column, const QVariant& raw)
{
    if (raw.isNull())
        return {};
    if (!column)
        return raw;
    switch (column->kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
    case ColumnKind::Flag:
        return raw.toInt();
    case ColumnKind::Amount:
        if (raw.metaType() == QMetaType::fromType<Amount>())
            return raw;
        // SQLite returns the stored ten-thousandths: 12500 becomes an amount of 1.25.
        if (backend == DbBackend::Sqlite)
            return QVariant::fromValue(Amount{raw.toLongLong()});
        // Other backends return exact numerics, read as text; text that does not parse gives a
        // zero amount instead of failing.
        return QVariant::fromValue(Amount::fromDecimal(raw.toString()).value_or(Amount{}));
    case ColumnKind::Date:
        if (raw.metaType() == QMetaType::fromType<QDate>())
            return raw;
        // Text that is not ISO gives an invalid QDate, which isNull then treats as NULL.
        return QVariant(QDate::fromString(raw.toString(), Qt::ISODate));
    case ColumnKind::Text:
        return raw;
    }
    return raw;
}

bool isNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        // Only a null QString counts; an empty but non-null one is a value.
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    default:
        return false;
    }
}

QVariant normalised(const ColumnDef& column, const QVariant& value)
{
    if (isNull(value))
        return {};
    auto conversionFailed = [&] {
        return DbError(
            DbCode::ConversionFailed,
            QStringLiteral("value \"%1\" does not fit column %2").arg(value.toString(), QLatin1String(column.name)));
    };
    switch (column.kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
    case ColumnKind::Flag: {
        bool ok = false;
        // An Amount gives its own number and leaves ok false, so the check that follows excludes
        // it.
        const double number =
            value.metaType() == QMetaType::fromType<Amount>() ? value.value<Amount>().toDouble() : value.toDouble(&ok);
        if (!ok && value.metaType() != QMetaType::fromType<Amount>())
            throw conversionFailed();
        // Rounded to the nearest whole, halves away from zero: 2.5 becomes 3.
        return int(std::lround(number));
    }
    case ColumnKind::Amount: {
        if (value.metaType() == QMetaType::fromType<Amount>())
            return value;
        // Text is parsed exactly, not through a double, so "0.1" stays exactly 1000 units.
        if (value.metaType() == QMetaType::fromType<QString>()) {
            if (auto amount = Amount::fromDecimal(value.toString()))
                return QVariant::fromValue(*amount);
            throw conversionFailed();
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // 9e14 times 10000 is 9e18, just under the qint64 maximum of about 9.22e18, so fromDouble
        // stays in range.
        if (!ok || !std::isfinite(number) || std::abs(number) >= 9e14) // beyond 64-bit ten-thousandths
            throw conversionFailed();
        return QVariant::fromValue(Amount::fromDouble(number));
    }
    case ColumnKind::Date: {
        // Text must be ISO yyyy-MM-dd; other types go through QVariant's own date conversion.
        QDate date = value.metaType() == QMetaType::fromType<QString>()
                         ? QDate::fromString(value.toString(), Qt::ISODate)
                         : value.toDate();
        if (!date.isValid())
            throw conversionFailed();
        return date;
    }
    case ColumnKind::Text: {
        QString text = value.toString();
        // A lone surrogate has no UTF-8 form: SQLite would store broken text, PostgreSQL refuse it.
        if (!text.isValidUtf16())
            throw DbError(DbCode::ConversionFailed,
                          QStringLiteral("the text for column %1 holds a broken character (a lone surrogate)")
                              .arg(QLatin1String(column.name)));
        // Code points never outnumber UTF-16 units, so counting is skipped when size() is within
        // the limit. With a limit of 3, "abcd" fails and reports 4 characters.
        if (column.limit > 0 && text.size() > column.limit && characterCount(text) > column.limit)
            throw DbError(DbCode::ValueTooLong, QStringLiteral("%1 characters do not fit column %2 (at most %3)")
                                                    .arg(characterCount(text))
                                                    .arg(QLatin1String(column.name))
                                                    .arg(column.limit));
        return text;
    }
    }
    return value;
}

QVariant toStorage(DbBackend backend, const QVariant& value)
{
    if (isNull(value))
        return {};
    const bool sqlite = backend == DbBackend::Sqlite;
    // Amounts are bound as integer units on SQLite and as decimal text such as "1250.5" elsewhere.
    if (value.metaType() == QMetaType::fromType<Amount>())
        return sqlite ? QVariant(value.value<Amount>().units) : QVariant(value.value<Amount>().toDecimal());
    // Only SQLite turns a date into text; any other value is bound unchanged.
    if (value.metaType() == QMetaType::fromType<QDate>() && sqlite)
        return value.toDate().toString(Qt::ISODate);
    return value;
}

} // namespace ColumnValues
