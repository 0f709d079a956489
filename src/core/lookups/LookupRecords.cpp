/*
 * Reads a code table into key/text pairs for its editor, finds entries in that list by text or
 * key, and binds the editor's single TEXT box to whichever column the LookupTable names. The list
 * comes from ReadLookupEntries; both finders return an index into it, -1 when nothing matches.
 */
#include "core/lookups/LookupRecords.h"

#include "storage/Attempt.h"
#include "storage/OpenTable.h"

QList<LookupEntry> ReadLookupEntries(const DbConnection& connection, const LookupTable& table)
{
    DbRecordset rows;
    OpenTable(rows, connection, table.table, table.order);
    // Column positions are looked up once, so the loop reads each row by index.
    const int key = rows.columnIndex(table.key);
    const int text = rows.columnIndex(table.column);
    QList<LookupEntry> entries;
    const int count = rows.rowCount();
    entries.reserve(count);
    for (int row = 0; row < count; ++row)
        entries.append({rows.valueAt(row, key), rows.valueAt(row, text)});
    return entries;
}

int FirstEntryWithText(const QList<LookupEntry>& entries, const QString& text)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!entries[i].text.isNull() && entries[i].text.toString() == text)
            return int(i);
    return -1;
}

int EntryOfKey(const QList<LookupEntry>& entries, const QVariant& key)
{
    if (key.isNull())
        return -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].key.toLongLong() == key.toLongLong())
            return int(i);
    return -1;
}

std::span<const ShownField<ShownLookupText>> ShownLookupText::Fields()
{
    static const ShownField<ShownLookupText> fields[] = {{"TEXT", &ShownLookupText::text}};
    return fields;
}

ShownRow<ShownLookupText>::Binding LookupTextBinding(const LookupTable& table)
{
    // The column name is copied into both lambdas, which outlive table.
    const QString column = table.column;
    return {table.table, table.key,
            [column](DbRecordset& row) {
                QVariant text;
                // A column that cannot be read leaves text Null, which shows as an empty box.
                attempt([&] { text = row.Fields(column).Value(); });
                return ShownLookupText{text.isNull() ? QString() : text.toString()};
            },
            [column](DbRecordset& row, const ShownLookupText& shown, const QString&) {
                // An empty box is stored as an empty text, not as Null.
                row.Fields(column).setValue(shown.text.isNull() ? QString(QLatin1String("")) : shown.text);
            }};
}
