#include "storage/DbRecordset.h"

#include "storage/Amount.h"
#include "storage/StatementKind.h"

#include <QDate>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>
#include <numeric>
#include <sqlite3.h>

namespace {

// Characters as SQLite's length() and PostgreSQL's varchar(n) count them: code points, a
// surrogate pair being one. The text is well-formed UTF-16.
qsizetype characterCount(QStringView text)
{
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isHighSurrogate(); });
}

// A value as the server returned it, turned into what callers see. Rows keep the server's
// values and convert them as they are read, so a walk pays only for the columns it reads;
// values already converted (rows written through the recordset) pass unchanged.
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
        if (backend == DbBackend::Sqlite)
            return QVariant::fromValue(Amount{raw.toLongLong()});
        return QVariant::fromValue(Amount::fromDecimal(raw.toString()).value_or(Amount{}));
    case ColumnKind::Date:
        if (raw.metaType() == QMetaType::fromType<QDate>())
            return raw;
        return QVariant(QDate::fromString(raw.toString(), Qt::ISODate));
    case ColumnKind::Text:
        return raw;
    }
    return raw;
}

// A value a caller wrote, checked and normalised for its column.
QVariant normalised(const ColumnDef& column, const QVariant& value)
{
    if (value.isNull())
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
        const double number =
            value.metaType() == QMetaType::fromType<Amount>() ? value.value<Amount>().toDouble() : value.toDouble(&ok);
        if (!ok && value.metaType() != QMetaType::fromType<Amount>())
            throw conversionFailed();
        return int(std::lround(number));
    }
    case ColumnKind::Amount: {
        if (value.metaType() == QMetaType::fromType<Amount>())
            return value;
        if (value.metaType() == QMetaType::fromType<QString>()) {
            if (auto amount = Amount::fromDecimal(value.toString()))
                return QVariant::fromValue(*amount);
            throw conversionFailed();
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number) || std::abs(number) >= 9e14) // beyond 64-bit ten-thousandths
            throw conversionFailed();
        return QVariant::fromValue(Amount::fromDouble(number));
    }
    case ColumnKind::Date: {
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

} // namespace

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
    m_query.reset();
}

// The variable takes the other's rows; what it held when an open transaction began stays kept.
DbRecordset& DbRecordset::operator=(DbRecordset&& other) noexcept
{
    if (this != &other) {
        try {
            settle();
        } catch (const DbError&) {
            m_journal.reset(); // in doubt and not to be looked up now: what it held goes anyway
        }
        keepForTransaction(m_connection);
        std::optional<Journal> journal = std::move(m_journal);
        m_query.reset();
        this->~DbRecordset();
        new (this) DbRecordset(std::move(other));
        m_journal = std::move(journal);
    }
    return *this;
}

void DbRecordset::settle()
{
    if (!m_journal || m_journal->outcome->isOpen())
        return;
    if (!m_journal->outcome->committed())
        static_cast<DbRecordsetState&>(*this) = std::move(m_journal->before);
    m_journal.reset();
}

void DbRecordset::keepForTransaction(const std::optional<DbConnection>& connection)
{
    if (m_journal || !connection)
        return;
    if (std::shared_ptr<DbTransactionOutcome> outcome = connection->transactionOutcome())
        m_journal = Journal{std::move(outcome), static_cast<const DbRecordsetState&>(*this)};
}

bool DbRecordset::isOpen()
{
    settle();
    return m_open;
}

QString DbRecordset::doing(const char* what) const
{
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
    keepForTransaction(m_connection);
    keepForTransaction(connection);
    CloseRecordset();
    m_connection = connection;
    m_epoch = connection.epoch();
    m_statement = statement;
    m_binds = binds;
    m_table = table.isEmpty() ? nullptr : Schema::findTable(table);
    if (!table.isEmpty() && !m_table)
        throw DbError(DbCode::StatementFailed, QStringLiteral("no table named %1").arg(table));
    m_wholeTable = m_table && readsWholeTable(statement, *m_table);
    if (!runsLater(statement))
        fetch();
    m_open = true;
}

void DbRecordset::CloseRecordset()
{
    settle();
    keepForTransaction(m_connection);
    m_open = false;
    m_fetched = false;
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
    QSqlQuery query = connection.exec(statement);
    if (affected)
        *affected = query.numRowsAffected();
}

void DbRecordset::setColumnsFromTable()
{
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
        m_columns.push_back(m_table && !repeated ? m_table->column(name, i) : nullptr);
        if (repeated)
            continue;
        if (m_table && name.compare(QLatin1String(m_table->key), Qt::CaseInsensitive) == 0)
            m_keyColumn = i;
        if (name.compare(QLatin1String(Schema::RowVersionColumn), Qt::CaseInsensitive) == 0)
            m_versionColumn = i;
    }
}

DbRecordset::Result DbRecordset::readThroughQt() const
{
    // Where the driver holds the whole result on the client (PostgreSQL), the rows stay there
    // and are read in place. Otherwise they are read to the end now and packed: the count is
    // known, and SQLite lets go of its read lock.
    const bool resultOnClient = m_connection->database().driver()->hasFeature(QSqlDriver::QuerySize);
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(!resultOnClient);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision); // numeric amounts arrive as exact text
    m_connection->run(query, m_statement, m_binds, m_statement);

    Result result;
    result.hasRows = query.isSelect();
    if (!result.hasRows)
        return result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.names << record.fieldName(i);
    result.rows = PackedRows(int(result.names.size()));
    if (resultOnClient) {
        result.count = std::max(query.size(), 0);
        result.query = std::move(query);
        return result;
    }
    while (query.next())
        for (int i = 0; i < result.rows.width(); ++i)
            result.rows.append(query.value(i));
    if (query.lastError().isValid())
        m_connection->fail(query, m_statement);
    result.count = result.rows.rowCount();
    return result;
}

namespace {

// A value bound as Qt's SQLite driver binds it, so both paths find the same rows.
int bindNative(sqlite3_stmt* statement, int index, const QVariant& value)
{
    const void* data = value.constData();
    if (value.isNull() || (value.typeId() == QMetaType::QString && static_cast<const QString*>(data)->isNull()))
        return sqlite3_bind_null(statement, index);
    QString text;
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(data);
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        break;
    default: // texts, and dates as ISO text
        text = value.toString();
    }
    return sqlite3_bind_text16(statement, index, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

} // namespace

DbRecordset::Result DbRecordset::readNative(sqlite3* db) const
{
    const QString& sql = m_statement;
    sqlite3_stmt* prepared = nullptr;
    const void* tail = nullptr;
    const int status = sqlite3_prepare16_v2(db, sql.constData(), int(sql.size() * sizeof(QChar)), &prepared, &tail);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    if (status != SQLITE_OK)
        m_connection->failNative(sql);
    Result result;
    if (!prepared) // nothing but blanks or comments
        return result;
    // Qt's driver runs one statement at a time, and so does this.
    if (!QStringView(sql).sliced(static_cast<const QChar*>(tail) - sql.constData()).trimmed().isEmpty())
        throw DbError(DbCode::StatementFailed, QStringLiteral("only one statement can be run at a time"), sql);
    if (sqlite3_bind_parameter_count(prepared) != m_binds.size())
        throw DbError(DbCode::StatementFailed,
                      QStringLiteral("the statement takes %1 values, %2 given")
                          .arg(sqlite3_bind_parameter_count(prepared))
                          .arg(m_binds.size()),
                      sql);
    for (int i = 0; i < m_binds.size(); ++i)
        if (bindNative(prepared, i + 1, m_binds[i]) != SQLITE_OK)
            m_connection->failNative(sql);

    const int width = sqlite3_column_count(prepared);
    result.hasRows = width > 0;
    for (int i = 0; i < width; ++i) {
        // As Qt's driver names a column: without quotes, and without a table before a dot.
        QString name = QString(static_cast<const QChar*>(sqlite3_column_name16(prepared, i))).remove(u'"');
        result.names << name.sliced(name.lastIndexOf(u'.') + 1);
    }
    result.rows = PackedRows(width);
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < width; ++i) {
            switch (sqlite3_column_type(prepared, i)) {
            case SQLITE_INTEGER:
                result.rows.appendInteger(sqlite3_column_int64(prepared, i));
                break;
            case SQLITE_FLOAT:
                result.rows.appendDouble(sqlite3_column_double(prepared, i));
                break;
            case SQLITE_TEXT: {
                // As SQLite keeps it: no conversion, nothing allocated.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
                if (!text)
                    m_connection->failNative(sql); // out of memory
                result.rows.appendUtf8(text, size_t(sqlite3_column_bytes(prepared, i)));
                break;
            }
            case SQLITE_BLOB:
                result.rows.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(prepared, i)),
                                              sqlite3_column_bytes(prepared, i)));
                break;
            default:
                result.rows.appendNull();
            }
        }
    }
    if (step != SQLITE_DONE)
        m_connection->failNative(sql);
    result.count = result.rows.rowCount();
    return result;
}

void DbRecordset::fetch()
{
    keepForTransaction(m_connection);
    // SQLite's rows are read straight from its own library where Qt's driver uses the same one:
    // Qt would turn every value of every row into a QVariant first.
    m_connection->database(); // reopens a lost connection, or says why there is none
    sqlite3* native = m_connection->sqliteHandle();
    Result result = native ? readNative(native) : readThroughQt();

    // Rows added before the first read keep the columns they were added with until they are
    // merged below.
    const QStringList addedNames = m_names;
    std::vector<std::vector<QVariant>> added;
    for (int row : m_rows)
        if (row < 0)
            added.push_back(std::move(m_local[size_t(-1 - row)]));

    m_hasRows = result.hasRows;
    setColumns(std::move(result.names));
    m_read = std::make_shared<const PackedRows>(std::move(result.rows));
    m_query = std::move(result.query);
    m_epoch = m_connection->epoch();
    m_local.clear();
    m_rows.resize(size_t(result.count));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_fetched = true;
    m_position = 0;
    m_onDeletedRow = false;
    if (!added.empty())
        mergeAdded(addedNames, std::move(added));
}

// Rows added before the first read are among the rows just read unless the statement's filter
// leaves them out: those stay as they were, their values moved to the statement's columns by
// name. Either way the current row stays the one added last.
void DbRecordset::mergeAdded(const QStringList& addedNames, std::vector<std::vector<QVariant>> added)
{
    std::vector<int> from; // for each column read, the added rows' column of that name, or -1
    for (const QString& name : std::as_const(m_names)) {
        const auto found = std::find_if(addedNames.cbegin(), addedNames.cend(), [&](const QString& addedName) {
            return addedName.compare(name, Qt::CaseInsensitive) == 0;
        });
        from.push_back(found == addedNames.cend() ? -1 : int(found - addedNames.cbegin()));
    }
    std::vector<int> rowOf(added.size(), -1);
    const int addedKey = m_keyColumn >= 0 ? from[size_t(m_keyColumn)] : -1;
    if (addedKey >= 0) {
        QHash<qlonglong, size_t> byKey;
        for (size_t i = 0; i < added.size(); ++i)
            byKey.insert(added[i][size_t(addedKey)].toLongLong(), i);
        for (int row = 0; row < heldRows(); ++row) {
            const auto found = byKey.constFind(cell(row, m_keyColumn).toLongLong());
            if (found != byKey.cend())
                rowOf[*found] = row;
        }
    }
    for (size_t i = 0; i < added.size(); ++i) {
        if (rowOf[i] < 0) {
            std::vector<QVariant> values;
            values.reserve(from.size());
            for (int column : from)
                values.push_back(column >= 0 ? std::move(added[i][size_t(column)]) : QVariant());
            m_local.push_back(std::move(values));
            m_rows.push_back(-int(m_local.size()));
            rowOf[i] = heldRows() - 1;
        }
        m_position = rowOf[i];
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
    return int(m_rows.size());
}

bool DbRecordset::hasCurrentRow() const
{
    return !m_onDeletedRow && m_position >= 0 && m_position < heldRows();
}

QVariant DbRecordset::cell(int row, int column)
{
    if (m_connection->epoch() != m_epoch)
        throw DbError(DbCode::ConnectionFailed, QStringLiteral("the connection was closed"), doing("reading a row"));
    const int source = m_rows[size_t(row)];
    if (source < 0)
        return m_local[size_t(-1 - source)][size_t(column)];
    if (m_query) {
        m_query->seek(source);
        return m_query->value(column);
    }
    return m_read->value(source, column);
}

void DbRecordset::keepLocally(int row, std::vector<QVariant> values)
{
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
    m_position = std::min(m_position, heldRows()) - 1;
}

DbField DbRecordset::Fields(QStringView name)
{
    requireOpen();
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
    if (m_edit != Edit::None)
        return m_editRow[size_t(column)];
    ensureCurrentRow();
    if (!hasCurrentRow())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("reading a field"));
    return fromStorage(m_connection->backend(), m_columns[size_t(column)], cell(m_position, column));
}

void DbRecordset::setValue(int column, const QVariant& value)
{
    requireOpen();
    keepForTransaction(m_connection);
    if (m_edit == Edit::None) {
        ensureCurrentRow();
        if (!hasCurrentRow())
            throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("writing a field"));
    }
    const ColumnDef* def = m_columns[size_t(column)];
    if (!def || column == m_keyColumn || column == m_versionColumn || !m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("column %1 cannot be written").arg(m_names[column]));
    const QVariant normal = normalised(*def, value);
    if (m_edit == Edit::None) {
        m_edit = Edit::Change;
        m_editRow.clear();
        for (int i = 0; i < columnCount(); ++i)
            m_editRow.push_back(fromStorage(m_connection->backend(), m_columns[size_t(i)], cell(m_position, i)));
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

void DbRecordset::Requery()
{
    requireOpen();
    if (m_fetched && !m_hasRows) // a DELETE is not sent twice
        return cancelEdit();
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
    ensureFetched();
    if (row < 0 || row >= heldRows() || column < 0 || column >= columnCount())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no row %1, column %2").arg(row).arg(column),
                      doing("reading a row"));
    return fromStorage(m_connection->backend(), m_columns[size_t(column)], cell(row, column));
}

void DbRecordset::cancelEdit()
{
    m_edit = Edit::None;
    m_editRow.clear();
    m_changed.clear();
}

// The key a reservation answered; a missing or Null answer would make every new row key 0.
QVariant DbRecordset::reservedKey(QSqlQuery& query) const
{
    bool ok = false;
    const qlonglong key = query.next() && !query.value(0).isNull() ? query.value(0).toLongLong(&ok) : 0;
    if (!ok || key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
        throw DbError(DbCode::StatementFailed,
                      QStringLiteral("the key sequence of %1 gave no usable key").arg(QLatin1String(m_table->name)),
                      doing("reserving a key"));
    return int(key);
}

QVariant DbRecordset::reserveKey()
{
    const DbConnection& db = *m_connection;
    const QString table = QLatin1String(m_table->name);
    if (db.backend() == DbBackend::Postgres) {
        // A key drawn and never used leaves a gap, nothing more: safe to draw again.
        QSqlQuery query = db.execReopening(
            QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?))"),
            {Schema::tableReference(DbBackend::Postgres, table), QString::fromLatin1(m_table->key).toLower()},
            doing("reserving a key"));
        return reservedKey(query);
    }
    DbTransaction transaction(db);
    QSqlQuery bump = db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = ?"), {table},
                             doing("reserving a key"));
    if (bump.numRowsAffected() == 0) // a table that has never had a row and no sequence entry yet
        db.exec(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT ?, COALESCE(MAX(%1), 0) + 1 FROM %2")
                    .arg(QLatin1String(m_table->key), Schema::tableReference(DbBackend::Sqlite, table)),
                {table}, doing("reserving a key"));
    QSqlQuery read = db.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    const QVariant key = reservedKey(read);
    transaction.Commit();
    return key;
}

void DbRecordset::AddNew()
{
    requireOpen();
    if (!m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("rows can only be added to a table"),
                      doing("adding a row"));
    keepForTransaction(m_connection);
    cancelEdit();
    if (m_names.isEmpty()) {
        // Adding to the whole table needs no read of it; any other statement shows its own columns.
        if (m_wholeTable)
            setColumnsFromTable();
        else
            ensureFetched();
    }
    if (m_keyColumn < 0)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("adding a row"));
    const QVariant key = reserveKey();
    m_edit = Edit::Add;
    m_editRow.assign(size_t(columnCount()), QVariant());
    m_changed.assign(size_t(columnCount()), false);
    m_editRow[size_t(m_keyColumn)] = key;
    if (m_versionColumn >= 0)
        m_editRow[size_t(m_versionColumn)] = 0;
}

QVariant DbRecordset::bindable(const QVariant& value) const
{
    if (value.isNull())
        return value;
    const bool sqlite = m_connection->backend() == DbBackend::Sqlite;
    if (value.metaType() == QMetaType::fromType<Amount>())
        return sqlite ? QVariant(value.value<Amount>().units) : QVariant(value.value<Amount>().toDecimal());
    if (value.metaType() == QMetaType::fromType<QDate>() && sqlite)
        return value.toDate().toString(Qt::ISODate);
    return value;
}

void DbRecordset::Update()
{
    requireOpen();
    keepForTransaction(m_connection);
    if (m_edit == Edit::None)
        throw DbError(DbCode::NothingToUpdate, QStringLiteral("no row is being edited"), doing("updating"));
    const QString table = Schema::tableReference(m_connection->backend(), QLatin1String(m_table->name));
    QStringList names;
    QVariantList binds;
    if (m_edit == Edit::Add) {
        for (int i = 0; i < columnCount(); ++i) {
            if (i == m_keyColumn || m_changed[size_t(i)]) {
                names << QLatin1String(m_columns[size_t(i)]->name);
                binds << bindable(m_editRow[size_t(i)]);
            }
        }
        QStringList marks(names.size(), QStringLiteral("?"));
        m_connection->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                           binds, doing("adding a row"));
        noteWritten(Written::Added, m_editRow[size_t(m_keyColumn)]);
        m_local.push_back(std::move(m_editRow));
        m_rows.push_back(-int(m_local.size()));
        m_position = heldRows() - 1;
        m_onDeletedRow = false;
        cancelEdit();
        return;
    }

    if (m_keyColumn < 0 || m_versionColumn < 0)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("updating"));
    for (int i = 0; i < columnCount(); ++i) {
        if (m_changed[size_t(i)]) {
            names << QLatin1String(m_columns[size_t(i)]->name) + QStringLiteral(" = ?");
            binds << bindable(m_editRow[size_t(i)]);
        }
    }
    const QVariant key = cell(m_position, m_keyColumn);
    const int version = cell(m_position, m_versionColumn).toInt();
    binds << key << version;
    QSqlQuery query = m_connection->exec(QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = ? AND %3 = ?")
                                             .arg(table, names.join(QLatin1String(", ")),
                                                  QLatin1String(Schema::RowVersionColumn), QLatin1String(m_table->key)),
                                         binds, doing("updating"));
    if (query.numRowsAffected() != 1)
        throw DbError(DbCode::RowChanged, QStringLiteral("the row was changed or deleted by someone else"),
                      doing("updating"));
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
    ensureFetched();
    if (!hasCurrentRow())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("no current row"), doing("deleting"));
    if (m_keyColumn < 0 || m_versionColumn < 0 || !m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("the statement does not read the table's key"),
                      doing("deleting"));
    cancelEdit();
    QSqlQuery query =
        m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                               .arg(Schema::tableReference(m_connection->backend(), QLatin1String(m_table->name)),
                                    QLatin1String(m_table->key), QLatin1String(Schema::RowVersionColumn)),
                           {cell(m_position, m_keyColumn), cell(m_position, m_versionColumn)}, doing("deleting"));
    if (query.numRowsAffected() != 1)
        throw DbError(DbCode::RowChanged, QStringLiteral("the row was changed or deleted by someone else"),
                      doing("deleting"));
    noteWritten(Written::Deleted, cell(m_position, m_keyColumn));
    m_rows.erase(m_rows.begin() + m_position);
    m_onDeletedRow = true;
}

void DbRecordset::noteWritten(Written how, const QVariant& key)
{
    const std::shared_ptr<DbTransactionOutcome> outcome = m_connection->transactionOutcome();
    if (!outcome || !outcome->wantsWitness(how == Written::Added))
        return;
    // The row as this write left it: its version and the values written.
    QStringList names{QLatin1String(Schema::RowVersionColumn)};
    std::vector<std::pair<const ColumnDef*, QVariant>> written;
    const int version = how == Written::Changed ? m_editRow[size_t(m_versionColumn)].toInt() : 0;
    if (how == Written::Changed) {
        for (int i = 0; i < columnCount(); ++i) {
            if (m_changed[size_t(i)]) {
                names << QLatin1String(m_columns[size_t(i)]->name);
                written.emplace_back(m_columns[size_t(i)], m_editRow[size_t(i)]);
            }
        }
    }
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(names.join(QLatin1String(", ")),
                                       Schema::tableReference(m_connection->backend(), QLatin1String(m_table->name)),
                                       QLatin1String(m_table->key));
    // A row added under the key reserved for it can only be there through this write.
    outcome->noteWritten(
        [connection = *m_connection, statement, key, how, version, written] {
            QSqlQuery row =
                connection.exec(statement, {key}, QStringLiteral("looking up whether a lost COMMIT was carried out"));
            if (!row.next())
                return how == Written::Deleted;
            if (how != Written::Changed || row.value(0).toInt() != version)
                return how == Written::Added;
            for (size_t i = 0; i < written.size(); ++i)
                if (fromStorage(connection.backend(), written[i].first, row.value(int(i) + 1)) != written[i].second)
                    return false;
            return true;
        },
        how == Written::Added);
}
