/*
 * Turns navigation and key lookups into row positions: StepTo clamps a button's step to the list's
 * ends, OpenRowByKey opens one row through a bound key parameter, and RowOfKey scans a recordset's
 * rows for a key.
 */
#include "core/shell/ShownRow.h"

int StepTo(int position, int count, Step step)
{
    if (count <= 0)
        return -1;
    switch (step) {
    case Step::First:
        return 0;
    case Step::Previous:
        // With count 5, position 5 (past the last row) gives 4 and position 0 stays at 0.
        return std::max(std::min(position, count) - 1, 0);
    case Step::Next:
        // Position -1 gives 0, and position 4 of 5 stays at 4.
        return std::min(std::max(position + 1, 0), count - 1);
    case Step::Last:
        return count - 1;
    }
    return -1;
}

void OpenRowByKey(DbRecordset& row, const DbConnection& connection, const QString& table, const QString& keyColumn,
                  const QVariant& key)
{
    OpenTable(row, connection, table,
              QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                  .arg(Schema::tableReference(connection.backend(), table), keyColumn),
              {key});
}

int RowOfKey(DbRecordset& list, QStringView keyColumn, const QVariant& key)
{
    if (key.isNull())
        return -1;
    const int column = list.columnIndex(keyColumn);
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row)
        if (list.valueAt(row, column) == key)
            return row;
    return -1;
}
