/*
 * Implements the reading side of a recordset: opening and closing it, moving the current row,
 * reading fields and grid cells, and the journal that puts back the state a transaction that was
 * not committed found. The entries that use the recordset's state start with settle(), so a
 * rolled-back transaction is undone before anything is read. The entries that move or edit call
 * keepForTransaction() first, so the state at the transaction's start is kept once. Each position
 * in m_rows maps either to a row of the held query or packed result, or to a row kept locally.
 * cell() resolves that mapping and refuses once the connection's epoch has moved on.
 */
#include "storage/DbRecordset.h"

#include "storage/ColumnValues.h"
#include "storage/StatementKind.h"

#include <QSqlQuery>
#include <algorithm>

// Goes through the recordset's value(), so a pending edit's buffered value is read before the
// stored row.
QVariant DbField::Value() const
{
    return m_recordset->value(m_column);
}

void DbField::setValue(const QVariant& value) const
{
    m_recordset->setValue(m_column, value);
}

QString DbField::name() const
{
    return m_recordset->m_names.at(m_column);
}

DbRecordset::DbRecordset() = default;
DbRecordset::DbRecordset(DbRecordset&&) noexcept = default;

// A result goes before the connection it was read through, which may be its last holder.
DbRecordset::~DbRecordset()
{
    // The query is dropped before any member destructor runs, so it never outlives the connection
    // handle held in m_connection.
    m_query.reset();
}

// The variable takes the other's rows; what it held when an open transaction began stays kept.
DbRecordset& DbRecordset::operator=(DbRecordset&& other) noexcept
{
    if (this != &other) {
        try {
            // A finished transaction is applied first, so the state kept below is the one to carry
            // on from.
            settle();
        } catch (const DbError&) {
            m_journal.reset(); // in doubt and not to be looked up now: what it held goes anyway
        }
        // Keeps the current state for a transaction open on this variable's connection, before its
        // rows are replaced, so a rollback can bring them back into this variable.
        keepForTransaction(m_connection);
        // The journal is lifted out because destroying and rebuilding the object would drop it. It
        // is put back after the move, so the kept state belongs to this variable rather than to
        // the rows moved in.
        std::optional<Journal> journal = std::move(m_journal);
        m_query.reset();
        // Destroying and then move-constructing in place reuses the move constructor for every
        // member instead of assigning each one.
        this->~DbRecordset();
        new (this) DbRecordset(std::move(other));
        m_journal = std::move(journal);
    }
    return *this;
}

void DbRecordset::settle()
{
    // There is nothing to do without a journal, or while its transaction is still open, since the
    // outcome is not known yet.
    if (!m_journal || m_journal->outcome->isOpen())
        return;
    // Not committed: the whole client-side state, including the connection, rows, position and
    // pending edit, goes back to what it was when the transaction began.
    if (!m_journal->outcome->committed())
        static_cast<DbRecordsetState&>(*this) = std::move(m_journal->before);
    // Committed or restored, the kept state is no longer needed, and the next transaction keeps
    // one anew.
    m_journal.reset();
}

void DbRecordset::keepForTransaction(const std::optional<DbConnection>& connection)
{
    // Only the first change inside a transaction is kept, so later changes cannot overwrite the
    // state the transaction began with. A recordset never opened has no connection to ask.
    if (m_journal || !connection)
        return;
    if (std::shared_ptr<DbTransactionOutcome> outcome = connection->transactionOutcome())
        m_journal = Journal{std::move(outcome), static_cast<const DbRecordsetState&>(*this)};
}

bool DbRecordset::isOpen()
{
    // Settles first, since a rolled-back transaction may bring back an open or a closed state.
    settle();
    return m_open;
}

QString DbRecordset::doing(const char* what) const
{
    // For example, "reading a row" on SELECT * FROM t gives: reading a row on "SELECT * FROM t".
    return QLatin1String(what) + QLatin1String(" on \"") + m_statement + u'"';
}

void DbRecordset::requireOpen()
{
    settle();
    if (!m_open)
        throw DbError(DbCode::NotOpen, QStringLiteral("the recordset is not open"));
}

void DbRecordset::OpenRs(const DbConnection& connection, const QString& statement, const QVariantList& binds,
                         const QString& table)
{
    settle();
    // The state is kept for a transaction on the old connection and on the new one. Once a journal
    // exists keepForTransaction does nothing, so the first connection with an open transaction
    // wins.
    keepForTransaction(m_connection);
    keepForTransaction(connection);
    // Every field is reset, the pending edit included, before the new statement is set.
    CloseRecordset();
    m_connection = connection;
    // The epoch is taken now; cell() refuses rows once the owner closes or reopens the connection.
    m_epoch = connection.epoch();
    m_statement = statement;
    m_binds = binds;
    m_table = table.isEmpty() ? nullptr : Schema::findTable(table);
    // An unknown table is refused after the old state is gone, so the recordset is left not open.
    if (!table.isEmpty() && !m_table)
        throw DbError(DbCode::StatementFailed, QStringLiteral("no table named %1").arg(table));
    const StatementKind kind = classifyStatement(statement);
    // A statement that reads every column of this very table (letter case ignored) lets AddNew
    // take the table's columns without reading it.
    m_wholeTable = m_table && kind.wholeTable.compare(QLatin1String(m_table->name), Qt::CaseInsensitive) == 0;
    // A plain read waits for its first use (ensureFetched); any other statement, such as a DELETE,
    // runs here at once.
    if (!kind.plainRead)
        fetch();
    // Set last, so a throw from classifyStatement or fetch leaves the recordset not open.
    m_open = true;
}

void DbRecordset::CloseRecordset()
{
    settle();
    // Kept before the fields are cleared, so a rollback reopens the recordset as it was.
    keepForTransaction(m_connection);
    m_open = false;
    m_fetched = false;
    // Goes back to the assumption that the statement answers with rows, until the next statement
    // runs.
    m_hasRows = true;
    m_query.reset(); // before the connection it belongs to
    m_connection.reset();
    m_statement.clear();
    m_binds.clear();
    m_table = nullptr;
    m_wholeTable = false;
    m_names.clear();
    m_columns.clear();
    m_keyColumn = m_versionColumn = -1;
    m_read.reset();
    m_local.clear();
    m_rows.clear();
    m_position = 0;
    m_onDeletedRow = false;
    cancelEdit();
}

void DbRecordset::Close()
{
    CloseRecordset();
}

void DbRecordset::Execute(const QString& statement, const DbConnection& connection, qint32, qint32, qint32,
                          qint32* affected)
{
    // Runs through exec, not execReopening, so a statement that may have changed data is not sent
    // a second time. The recordset's own state is left untouched.
    QSqlQuery query = connection.exec(statement);
    // numRowsAffected gives -1 when the driver cannot tell the count.
    if (affected)
        *affected = query.numRowsAffected();
}

void DbRecordset::setColumnsFromTable()
{
    // The order is key, then row version, then the table's columns as defined, so setColumns finds
    // m_keyColumn at 0 and m_versionColumn at 1.
    QStringList names{QLatin1String(m_table->key), QLatin1String(Schema::RowVersionColumn)};
    for (const ColumnDef& c : m_table->columns)
        names << QLatin1String(c.name);
    setColumns(std::move(names));
}

void DbRecordset::setColumns(QStringList names)
{
    m_names = std::move(names);
    m_columns.clear();
    m_keyColumn = m_versionColumn = -1;
    for (int i = 0; i < columnCount(); ++i) {
        const QString& name = m_names[i];
        // A name seen before belongs to another table of a join: never the table's own column.
        const bool repeated = std::any_of(m_names.cbegin(), m_names.cbegin() + i, [&](const QString& seen) {
            return seen.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A column not found in the table gets nullptr; such a column reads as a plain value and
        // setValue refuses to write it. For example, names id, name, id from a join, with key id,
        // give column 2 no definition and leave m_keyColumn at 0.
        m_columns.push_back(m_table && !repeated ? m_table->column(name, i) : nullptr);
        if (repeated)
            continue;
        if (m_table && name.compare(QLatin1String(m_table->key), Qt::CaseInsensitive) == 0)
            m_keyColumn = i;
        // The row-version column is recognised even without a table.
        if (name.compare(QLatin1String(Schema::RowVersionColumn), Qt::CaseInsensitive) == 0)
            m_versionColumn = i;
    }
}

void DbRecordset::ensureFetched()
{
    requireOpen();
    if (!m_fetched)
        fetch();
}

void DbRecordset::ensureCurrentRow()
{
    requireOpen();
    // A row added before the table was read is served from here: reading it must not read the table.
    if (!m_fetched && !hasCurrentRow())
        fetch();
}

int DbRecordset::heldRows() const
{
    // Counts both read and local rows, including rows added here and leaving out those deleted.
    return int(m_rows.size());
}

bool DbRecordset::hasCurrentRow() const
{
    // For example, with 3 rows, positions 0 to 2 are rows, -1 is before the first and 3 is after
    // the last. Right after Delete there is no current row until the next move.
    return !m_onDeletedRow && m_position >= 0 && m_position < heldRows();
}

QVariant DbRecordset::cell(int row, int column)
{
    // Reopening a lost connection keeps the epoch, so rows stay readable then; a close or an
    // owner's reopening does not.
    if (m_connection->epoch() != m_epoch)
        throw DbError(DbCode::ConnectionFailed, QStringLiteral("the connection was closed"), doing("reading a row"));
    // There is no bounds check: callers pass a row below heldRows() and a column below
    // columnCount().
    const int source = m_rows[size_t(row)];
    // Negative sources count into m_local: -1 is m_local[0] and -3 is m_local[2].
    if (source < 0)
        return m_local[size_t(-1 - source)][size_t(column)];
    if (m_query) {
        // Each read seeks the held query to its row first; the query's position is not relied on
        // between reads.
        m_query->seek(source);
        return m_query->value(column);
    }
    return m_read->value(source, column);
}

void DbRecordset::keepLocally(int row, std::vector<QVariant> values)
{
    // A row already local is overwritten in place. A read row is copied to the end of m_local and
    // its m_rows entry pointed there, so the read rows themselves never change. For example, with
    // two local rows, changing read row 5 stores it at m_local[2] and sets its entry to -3.
    const int source = m_rows[size_t(row)];
    if (source < 0) {
        m_local[size_t(-1 - source)] = std::move(values);
        return;
    }
    m_local.push_back(std::move(values));
    m_rows[size_t(row)] = -int(m_local.size());
}

qint32 DbRecordset::RecordCount()
{
    ensureFetched();
    return heldRows();
}

bool DbRecordset::Bof()
{
    ensureFetched();
    // On an empty recordset Bof and Eof are both true at position 0. Right after Delete neither is
    // true, until a move.
    return !m_onDeletedRow && (m_position < 0 || heldRows() == 0);
}

bool DbRecordset::Eof()
{
    ensureFetched();
    return !m_onDeletedRow && m_position >= heldRows();
}

void DbRecordset::MoveFirst()
{
    ensureFetched();
    keepForTransaction(m_connection);
    cancelEdit();
    m_onDeletedRow = false;
    m_position = 0;
}

void DbRecordset::MoveLast()
{
    ensureFetched();
    keepForTransaction(m_connection);
    cancelEdit();
    m_onDeletedRow = false;
    m_position = heldRows() == 0 ? 0 : heldRows() - 1;
}

void DbRecordset::MoveNext()
{
    ensureFetched();
    keepForTransaction(m_connection);
    // Only a move from Eof itself is refused; a move from a deleted row is always allowed.
    if (!m_onDeletedRow && m_position >= heldRows())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("already after the last row"));
    cancelEdit();
    if (m_onDeletedRow)
        m_onDeletedRow = false; // the row after the deleted one has moved into its place
    else
        ++m_position;
}

void DbRecordset::MovePrevious()
{
    ensureFetched();
    keepForTransaction(m_connection);
    if (!m_onDeletedRow && m_position < 0)
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("already before the first row"));
    cancelEdit();
    m_onDeletedRow = false;
    // min brings a position past the end back inside. For example, with 3 rows at Eof (position 3)
    // it gives 2. After deleting row 1 of 3 the position stays 1 and the move gives 0, the row
    // before the deleted one.
    m_position = std::min(m_position, heldRows()) - 1;
}

DbField DbRecordset::Fields(QStringView name)
{
    requireOpen();
    // Column names are known only once the statement has run, so an open recordset whose rows are
    // unread is read here.
    if (m_names.isEmpty())
        ensureFetched();
    for (int i = 0; i < columnCount(); ++i) // the length test first keeps the walk of a wide row cheap
        if (name.size() == m_names[i].size() && name.compare(m_names[i], Qt::CaseInsensitive) == 0)
            return DbField(this, i);
    throw DbError(DbCode::UnknownColumn, QStringLiteral("no column named %1").arg(name));
}

QVariant DbRecordset::value(int column)
{
    settle();
    // A pending change or an added row is read from the buffer with no current row needed, so the
    // fields of an AddNew row read back at once.
    if (m_edit != Edit::None)
        return m_editRow[size_t(column)];
    ensureCurrentRow();
    if (!hasCurrentRow())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("reading a field"));
    return ColumnValues::fromStorage(m_connection->backend(), m_columns[size_t(column)], cell(m_position, column));
}

void DbRecordset::Requery()
{
    requireOpen();
    if (m_fetched && !m_hasRows) // a DELETE is not sent twice
        return cancelEdit();
    // Copies are taken first, because OpenRs clears through CloseRecordset the fields they come
    // from.
    const DbConnection connection = *m_connection;
    const QString statement = m_statement;
    const QVariantList binds = m_binds;
    const QString table = m_table ? QLatin1String(m_table->name) : QString();
    OpenRs(connection, statement, binds, table);
}

int DbRecordset::rowCount()
{
    ensureFetched();
    return heldRows();
}

int DbRecordset::columnIndex(QStringView name)
{
    return Fields(name).m_column;
}

QVariant DbRecordset::valueAt(int row, int column)
{
    // Unlike value(), this does not show a pending edit: grid reads give only the held rows.
    ensureFetched();
    if (row < 0 || row >= heldRows() || column < 0 || column >= columnCount())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no row %1, column %2").arg(row).arg(column),
                      doing("reading a row"));
    return ColumnValues::fromStorage(m_connection->backend(), m_columns[size_t(column)], cell(row, column));
}
