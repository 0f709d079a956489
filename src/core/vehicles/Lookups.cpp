#include "core/vehicles/Lookups.h"

#include "storage/OpenTable.h"

LookupRows LookupRows::Read(const DbConnection& connection, const LookupDef& lookup)
{
    const QString table = QString::fromLatin1(lookup.table);
    const QString column = QString::fromLatin1(lookup.column);
    DbRecordset rows;
    OpenTable(rows, connection, table, column);
    const int key = rows.columnIndex(QString::fromLatin1(Schema::findTable(table)->key));
    const int text = rows.columnIndex(column);
    LookupRows read;
    const int count = rows.rowCount();
    read.m_rows.reserve(count);
    for (int row = 0; row < count; ++row)
        read.m_rows.append({rows.valueAt(row, key).toLongLong(), rows.valueAt(row, text)});
    return read;
}

QStringList LookupRows::texts() const
{
    QStringList texts;
    for (const Row& row : m_rows)
        if (!row.text.isNull())
            texts << row.text.toString();
    return texts;
}

std::optional<QString> LookupRows::textOf(const QVariant& code) const
{
    if (code.isNull())
        return std::nullopt;
    for (const Row& row : m_rows)
        if (row.code == code.toLongLong())
            return row.text.toString();
    return std::nullopt;
}

std::optional<int> LookupRows::codeOf(const QString& text) const
{
    for (const Row& row : m_rows)
        if (!row.text.isNull() && row.text.toString() == text)
            return int(row.code);
    return std::nullopt;
}
