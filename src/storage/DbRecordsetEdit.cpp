// DbRecordset: the edit buffer of the current row or of a row being added, and the statements
// that write it (INSERT, UPDATE and DELETE of one row located by its key and row version).

#include "storage/DbRecordset.h"

#include "storage/ColumnValues.h"
#include "storage/RowReader.h"
#include "storage/SqlDialect.h"

namespace {

// The table as the statements of the connection spell it.
QString reference(const DbConnection& connection, const TableDef& table)
{
    // Every INSERT, UPDATE, DELETE and lookup below spells the table through SqlDialect for the
    // connection's backend.
    return SqlDialect::tableReference(connection.backend(), QLatin1String(table.name));
}

} // namespace

void DbRecordset::setValue(int column, const QVariant& value)
{
    requireOpen();
    // Kept before the buffer starts, so a rollback brings back the row as it read before this
    // change.
    keepForTransaction(m_connection);
    // A row being added, or one already being edited, needs no current row; a first change does.
    if (m_edit == Edit::None) {
        ensureCurrentRow();
        if (!hasCurrentRow())
            throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("writing a field"));
    }
    const ColumnDef* def = m_columns[size_t(column)];
    // Refused here are columns that are not the table's, the key, and the row version, which
    // Update raises itself. Any column of a recordset opened without a table is refused too.
    if (!def || column == m_keyColumn || column == m_versionColumn || !m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("column %1 cannot be written").arg(m_names[column]));
    const QVariant normal = ColumnValues::normalised(*def, value);
    // The first change copies the whole current row, converted as value() shows it, so unchanged
    // columns read as stored. m_changed marks the only columns Update will send.
    if (m_edit == Edit::None) {
        m_edit = Edit::Change;
        m_editRow.clear();
        for (int i = 0; i < columnCount(); ++i)
            m_editRow.push_back(
                ColumnValues::fromStorage(m_connection->backend(), m_columns[size_t(i)], cell(m_position, i)));
        m_changed.assign(size_t(columnCount()), false);
    }
    m_editRow[size_t(column)] = normal;
    m_changed[size_t(column)] = true;
}

void DbRecordset::CancelUpdate()
{
    requireOpen();
    keepForTransaction(m_connection);
    cancelEdit();
}

void DbRecordset::cancelEdit()
{
    // Only the buffer goes; the rows, the position and the journal stay.
    m_edit = Edit::None;
    m_editRow.clear();
    m_changed.clear();
}

void DbRecordset::AddNew()
{
    requireOpen();
    if (!m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("rows can only be added to a table"),
                      doing("adding a row"));
    keepForTransaction(m_connection);
    // An edit in progress on the current row is dropped, not written.
    cancelEdit();
    if (m_names.isEmpty()) {
        // Adding to the whole table needs no read of it; any other statement shows its own columns.
        if (m_wholeTable)
            setColumnsFromTable();
        else
            ensureFetched();
    }
    // For example, SELECT name FROM t opened for table t never reads t's key, so no row can be
    // added through it.
    if (m_keyColumn < 0)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("adding a row"));
    // The key is reserved on the server before the edit begins, so a failed reservation leaves no
    // edit. The key of the row is then known while it is still being edited.
    const QVariant key = SqlDialect::reserveKey(*m_connection, *m_table, doing("reserving a key"));
    m_edit = Edit::Add;
    m_editRow.assign(size_t(columnCount()), QVariant());
    m_changed.assign(size_t(columnCount()), false);
    m_editRow[size_t(m_keyColumn)] = key;
    // The buffer shows row version 0. The INSERT below sends only the key and the columns set.
    if (m_versionColumn >= 0)
        m_editRow[size_t(m_versionColumn)] = 0;
}

void DbRecordset::Update()
{
    requireOpen();
    keepForTransaction(m_connection);
    // m_table is set whenever an edit exists, because both setValue and AddNew refuse to begin one
    // without a table.
    if (m_edit == Edit::None)
        throw DbError(DbCode::NothingToUpdate, QStringLiteral("no row is being edited"), doing("updating"));
    const QString table = reference(*m_connection, *m_table);
    QStringList names;
    QVariantList binds;
    if (m_edit == Edit::Add) {
        for (int i = 0; i < columnCount(); ++i) {
            // Only the key and the columns set are named, each with one ? mark. For example, key
            // id and a set name give INSERT INTO t (id, name) VALUES (?, ?).
            if (i == m_keyColumn || m_changed[size_t(i)]) {
                names << QLatin1String(m_columns[size_t(i)]->name);
                binds << ColumnValues::toStorage(m_connection->backend(), m_editRow[size_t(i)]);
            }
        }
        QStringList marks(names.size(), QStringLiteral("?"));
        readRows(*m_connection,
                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                 binds, doing("adding a row"));
        // Noted only after the INSERT returned; a failed INSERT throws above and leaves the buffer
        // in place for another try.
        noteWritten(Written::Added, m_editRow[size_t(m_keyColumn)]);
        // The new row goes to the end of the held rows as a local row and becomes current. It
        // takes its place in the statement's order only after Requery.
        m_local.push_back(std::move(m_editRow));
        m_rows.push_back(-int(m_local.size()));
        m_position = heldRows() - 1;
        m_onDeletedRow = false;
        cancelEdit();
        return;
    }

    // Changing an existing row needs both its key and its version to locate it.
    if (m_keyColumn < 0 || m_versionColumn < 0)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("updating"));
    // Never empty here: an edit of kind Change begins only in setValue, which marks a column. For
    // example, changing name gives SET name = ?, followed by the version raised by one.
    for (int i = 0; i < columnCount(); ++i) {
        if (m_changed[size_t(i)]) {
            names << QLatin1String(m_columns[size_t(i)]->name) + QStringLiteral(" = ?");
            binds << ColumnValues::toStorage(m_connection->backend(), m_editRow[size_t(i)]);
        }
    }
    // The key and the version come from the row as held, not from the buffer, so they match what
    // was read.
    const QVariant key = cell(m_position, m_keyColumn);
    const int version = cell(m_position, m_versionColumn).toInt();
    binds << key << version;
    const RowsRead written = readRows(*m_connection,
                                      QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = ? AND %3 = ?")
                                          .arg(table, names.join(QLatin1String(", ")),
                                               QLatin1String(Schema::RowVersionColumn), QLatin1String(m_table->key)),
                                      binds, doing("updating"));
    // Any count but 1 means the key and version no longer match: another connection changed or
    // deleted the row. The buffer stays for the caller.
    if (written.affected != 1)
        throw DbError(DbCode::RowChanged, QStringLiteral("the row was changed or deleted by someone else"),
                      doing("updating"));
    // For example, a row read at version 4 now holds 5, so a later Update or Delete matches the
    // row as it is now stored.
    m_editRow[size_t(m_versionColumn)] = version + 1;
    noteWritten(Written::Changed, key);
    keepLocally(m_position, std::move(m_editRow));
    cancelEdit();
}

void DbRecordset::Delete()
{
    requireOpen();
    keepForTransaction(m_connection);
    if (m_edit == Edit::Add) { // the new row never reached the table
        cancelEdit();
        return;
    }
    // Reads the rows if they are not read yet.
    ensureFetched();
    if (!hasCurrentRow())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("deleting"));
    if (m_keyColumn < 0 || m_versionColumn < 0 || !m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("deleting"));
    // A pending change of this row is dropped before the row is deleted.
    cancelEdit();
    const RowsRead deleted =
        readRows(*m_connection,
                 QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                     .arg(reference(*m_connection, *m_table), QLatin1String(m_table->key),
                          QLatin1String(Schema::RowVersionColumn)),
                 {cell(m_position, m_keyColumn), cell(m_position, m_versionColumn)}, doing("deleting"));
    if (deleted.affected != 1)
        throw DbError(DbCode::RowChanged, QStringLiteral("the row was changed or deleted by someone else"),
                      doing("deleting"));
    // The key is read while the row is still in m_rows.
    noteWritten(Written::Deleted, cell(m_position, m_keyColumn));
    // The position stays where it was: the following row now sits there, and m_onDeletedRow makes
    // reads, Bof and Eof see no current row until the next move.
    m_rows.erase(m_rows.begin() + m_position);
    m_onDeletedRow = true;
}

void DbRecordset::noteWritten(Written how, const QVariant& key)
{
    const std::shared_ptr<DbTransactionOutcome> outcome = m_connection->transactionOutcome();
    // Nothing is noted outside a transaction, or when the outcome wants no witness for this kind
    // of write.
    if (!outcome || !outcome->wantsWitness(how == Written::Added))
        return;
    // The row as this write left it: its version and the values written.
    QStringList names{QLatin1String(Schema::RowVersionColumn)};
    std::vector<std::pair<const ColumnDef*, QVariant>> written;
    // The buffer already holds the raised version, so only a change has a version to compare. Adds
    // and deletes look only at whether the row is there.
    const int version = how == Written::Changed ? m_editRow[size_t(m_versionColumn)].toInt() : 0;
    if (how == Written::Changed) {
        for (int i = 0; i < columnCount(); ++i) {
            if (m_changed[size_t(i)]) {
                names << QLatin1String(m_columns[size_t(i)]->name);
                written.emplace_back(m_columns[size_t(i)], m_editRow[size_t(i)]);
            }
        }
    }
    // For example, a change of name gives SELECT, the version column, name FROM t WHERE id = ?. An
    // add or a delete selects the version alone.
    const QString statement =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(names.join(QLatin1String(", ")), reference(*m_connection, *m_table), QLatin1String(m_table->key));
    // A row added under the key reserved for it can only be there through this write.
    outcome->noteWritten(
        [connection = *m_connection, statement, key, how, version, written] {
            QSqlQuery row =
                connection.exec(statement, {key}, QStringLiteral("looking up whether a lost COMMIT was carried out"));
            // With no row the write counts as carried out only for a delete.
            if (!row.next())
                return how == Written::Deleted;
            // For an add or a delete the row's presence settles it; a change whose version differs
            // is taken as not carried out.
            if (how != Written::Changed || row.value(0).toInt() != version)
                return how == Written::Added;
            // Every written value must read back equal, converted as value() shows it.
            for (size_t i = 0; i < written.size(); ++i)
                if (ColumnValues::fromStorage(connection.backend(), written[i].first, row.value(int(i) + 1)) !=
                    written[i].second)
                    return false;
            return true;
        },
        how == Written::Added);
}
