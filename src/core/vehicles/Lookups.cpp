#include "core/vehicles/Lookups.h"

#include "storage/OpenTable.h"

QStringList FillLookupList(const LookupDef& lookup)
{
    SessionState& s = Session();
    DbRecordset& rows = s.*lookup.recordset;
    const QString column = QString::fromLatin1(lookup.column);
    OpenTable(rows, s.Connection, QString::fromLatin1(lookup.table), column);
    QStringList texts;
    const int textColumn = rows.columnIndex(column);
    const int count = rows.rowCount();
    texts.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QVariant text = rows.valueAt(row, textColumn);
        if (!text.isNull())
            texts << text.toString();
    }
    return texts;
}

std::optional<QString> LookupTextOf(const LookupDef& lookup, const QVariant& code)
{
    DbRecordset& rows = Session().*lookup.recordset;
    const QString key = QString::fromLatin1(Schema::findTable(QString::fromLatin1(lookup.table))->key);
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const QVariant id = rows.Fields(key).Value();
        if (!code.isNull() && !id.isNull() && id.toLongLong() == code.toLongLong())
            return rows.Fields(QString::fromLatin1(lookup.column)).Value().toString();
    }
    return std::nullopt;
}

std::optional<int> LookupCodeOf(const LookupDef& lookup, const QString& text)
{
    DbRecordset& rows = Session().*lookup.recordset;
    const QString key = QString::fromLatin1(Schema::findTable(QString::fromLatin1(lookup.table))->key);
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const QVariant shown = rows.Fields(QString::fromLatin1(lookup.column)).Value();
        if (!shown.isNull() && shown.toString() == text)
            return rows.Fields(key).Value().toInt();
    }
    return std::nullopt;
}
