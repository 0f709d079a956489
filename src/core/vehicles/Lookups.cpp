/*
 * Read() keeps a code table's rows in read order and indexes the first row of each code and of
 * each non-Null text. textOf() and codeOf() resolve through those two indexes.
 */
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
    for (int row = 0; row < count; ++row) {
        read.m_rows.append({rows.valueAt(row, key).toLongLong(), rows.valueAt(row, text)});
        const Row& added = read.m_rows.constLast();
        if (!read.m_byCode.contains(added.code))
            read.m_byCode.insert(added.code, row);
        // Rows with a Null text are not indexed, and among equal texts the first row wins: (5,
        // "Red") then (8, "Red") makes codeOf("Red") return 5.
        if (!added.text.isNull() && !read.m_byText.contains(added.text.toString()))
            read.m_byText.insert(added.text.toString(), row);
    }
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
    const auto found = m_byCode.constFind(code.toLongLong());
    if (found == m_byCode.cend())
        return std::nullopt;
    // A row found by its code whose text is Null yields an empty string, not nothing.
    return m_rows[*found].text.toString();
}

std::optional<int> LookupRows::codeOf(const QString& text) const
{
    const auto found = m_byText.constFind(text);
    if (found == m_byText.cend())
        return std::nullopt;
    return int(m_rows[*found].code);
}
