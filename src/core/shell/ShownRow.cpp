#include "core/shell/ShownRow.h"

#include "storage/Attempt.h"
#include "storage/OpenTable.h"

void ShownRow::open(const DbConnection& connection, const QVariant& key)
{
    clear();
    if (key.isNull())
        return;
    OpenRowByKey(m_row, connection, m_binding.table, m_binding.keyColumn, key);
    if (m_row.Eof())
        return;
    m_read = m_binding.read(m_row);
    m_key = key;
}

void ShownRow::clear()
{
    m_row = DbRecordset();
    m_key.clear();
    m_read.clear();
}

ShownRow::Outcome ShownRow::save(const DbConnection& connection, const ShownValues& typed)
{
    if (!isShown())
        return add(connection, typed);
    const QStringList changed = ChangedValues(m_read, typed);
    if (changed.isEmpty())
        return {};
    for (const QString& box : changed)
        if (const auto error = attempt([&] { m_binding.write(m_row, box, typed.value(box)); })) {
            attempt([&] { m_row.CancelUpdate(); });
            return {Outcome::Refused, {}, error, box};
        }
    if (const auto error = attempt([&] { m_row.Update(); })) {
        if (error->number() == DbCode::RowChanged)
            return readAgain(typed, *error);
        attempt([&] { m_row.CancelUpdate(); });
        return {Outcome::Refused, {}, error, {}};
    }
    m_read = typed;
    return {};
}

ShownRow::Outcome ShownRow::add(const DbConnection& connection, const ShownValues& typed)
{
    // Opened on the whole table only to append: the table is not read.
    DbRecordset row;
    QVariant key;
    if (const auto error = attempt([&] {
            OpenTable(row, connection, m_binding.table);
            row.AddNew();
            key = row.Fields(m_binding.keyColumn).Value();
        }))
        return {Outcome::Refused, {}, error, {}};
    for (auto value = typed.constBegin(); value != typed.constEnd(); ++value)
        if (const auto error = attempt([&] { m_binding.write(row, value.key(), value.value()); }))
            return {Outcome::Refused, {}, error, value.key()};
    if (const auto error = attempt([&] { row.Update(); }))
        return {Outcome::Refused, {}, error, {}};
    // From now on the new row is the one shown, held by its key like any other; should reading
    // it fail, the next save says why.
    attempt([&] { open(connection, key); });
    m_key = key;
    m_read = typed;
    return {};
}

ShownRow::Outcome ShownRow::remove(const ShownValues& typed)
{
    if (!isShown())
        return {Outcome::Refused, {}, DbError(DbCode::NoCurrentRow, QStringLiteral("no row is shown")), {}};
    if (const auto error = attempt([&] { m_row.Delete(); })) {
        if (error->number() == DbCode::RowChanged)
            return readAgain(typed, *error);
        return {Outcome::Refused, {}, error, {}};
    }
    clear();
    return {};
}

ShownRow::Outcome ShownRow::readAgain(const ShownValues& typed, const DbError& refusal)
{
    attempt([&] { m_row.CancelUpdate(); });
    bool gone = false;
    if (const auto error = attempt([&] {
            m_row.Requery();
            gone = m_row.Eof();
        }))
        return {Outcome::Refused, {}, error, {}};
    if (gone) {
        clear();
        return {Outcome::Gone, {}, refusal, {}};
    }
    const ShownValues stored = m_binding.read(m_row);
    Outcome outcome{Outcome::Merged, MergeStoredRow(m_read, typed, stored), refusal, {}};
    m_read = stored;
    return outcome;
}

int StepTo(int position, int count, Step step)
{
    if (count <= 0)
        return -1;
    switch (step) {
    case Step::First:
        return 0;
    case Step::Previous:
        return std::max(std::min(position, count) - 1, 0);
    case Step::Next:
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
