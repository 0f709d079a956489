#include "storage/DbRecordset.h"

#include "storage/Amount.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <numeric>

namespace {

bool isSelect(const QString& statement)
{
    return QStringView(statement).trimmed().left(6).compare(u"SELECT", Qt::CaseInsensitive) == 0;
}

// "SELECT [ALL] * FROM <table>", perhaps with WHERE and ORDER BY: its columns are the table's
// own, in the table's order, known without reading a row.
bool readsWholeTable(const QString& statement, const TableDef& table)
{
    static const QRegularExpression whole(
        QStringLiteral(
            "^\\s*SELECT\\s+(ALL\\s+)?\\*\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(\\s+(WHERE|ORDER\\s+BY)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = whole.match(statement);
    return match.hasMatch() && match.capturedView(2).compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0;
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
        if (column.limit > 0 && text.size() > column.limit)
            throw DbError(DbCode::ValueTooLong, QStringLiteral("%1 characters do not fit column %2 (at most %3)")
                                                    .arg(text.size())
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

DbRecordset& DbRecordset::operator=(DbRecordset&& other) noexcept
{
    if (this != &other) {
        m_query.reset();
        this->~DbRecordset();
        new (this) DbRecordset(std::move(other));
    }
    return *this;
}

QString DbRecordset::doing(const char* what) const
{
    return QLatin1String(what) + QLatin1String(" on \"") + m_statement + u'"';
}

void DbRecordset::requireOpen() const
{
    if (!m_open)
        throw DbError(DbCode::NotOpen, QStringLiteral("the recordset is not open"));
}

void DbRecordset::OpenRs(const DbConnection& connection, const QString& statement, const QVariantList& binds,
                         const QString& table)
{
    CloseRecordset();
    m_connection = connection;
    m_epoch = connection.epoch();
    m_statement = statement;
    m_binds = binds;
    m_table = table.isEmpty() ? nullptr : Schema::findTable(table);
    if (!table.isEmpty() && !m_table)
        throw DbError(DbCode::StatementFailed, QStringLiteral("no table named %1").arg(table));
    m_wholeTable = m_table && readsWholeTable(statement, *m_table);
    if (!isSelect(statement)) {
        connection.exec(statement, binds);
        m_fetched = true; // a DELETE leaves no rows
    }
    m_open = true;
}

void DbRecordset::CloseRecordset()
{
    m_open = false;
    m_fetched = false;
    m_query.reset(); // before the connection it belongs to
    m_connection.reset();
    m_statement.clear();
    m_binds.clear();
    m_table = nullptr;
    m_wholeTable = false;
    m_names.clear();
    m_columns.clear();
    m_keyColumn = m_versionColumn = -1;
    m_read = PackedRows();
    m_query.reset();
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
    m_names.clear();
    m_columns.clear();
    m_names << QLatin1String(m_table->key) << QLatin1String(Schema::RowVersionColumn);
    for (const ColumnDef& c : m_table->columns)
        m_names << QLatin1String(c.name);
    for (const QString& name : std::as_const(m_names))
        m_columns.push_back(m_table->column(name));
    m_keyColumn = 0;
    m_versionColumn = 1;
}

void DbRecordset::fetch()
{
    // Where the driver holds the whole result on the client (PostgreSQL), the rows stay there
    // and are read in place. Otherwise (SQLite) they are read to the end now and packed: the
    // count is known, and SQLite lets go of its read lock.
    const bool resultOnClient = m_connection->database().driver()->hasFeature(QSqlDriver::QuerySize);
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(!resultOnClient);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision); // numeric amounts arrive as exact text
    m_connection->run(query, m_statement, m_binds, m_statement);

    QStringList names;
    std::vector<const ColumnDef*> columns;
    int key = -1, version = -1;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        // A name seen before belongs to another table of a join: never the table's own column.
        const bool repeated = std::any_of(names.cbegin(), names.cend(), [&](const QString& seen) {
            return seen.compare(name, Qt::CaseInsensitive) == 0;
        });
        names << name;
        columns.push_back(m_table && !repeated ? m_table->column(name, i) : nullptr);
        if (repeated)
            continue;
        if (m_table && name.compare(QLatin1String(m_table->key), Qt::CaseInsensitive) == 0)
            key = i;
        if (name.compare(QLatin1String(Schema::RowVersionColumn), Qt::CaseInsensitive) == 0)
            version = i;
    }

    PackedRows rows(int(names.size()));
    if (!resultOnClient) {
        while (query.next())
            for (int i = 0; i < rows.width(); ++i)
                rows.append(query.value(i));
        if (query.lastError().isValid())
            m_connection->fail(query, m_statement);
    }
    const int count = resultOnClient ? std::max(query.size(), 0) : rows.rowCount();

    // Rows added before the first read (the layout is the table's, the same as the one read) are
    // among the rows just read unless the statement's filter leaves them out: those stay as they
    // were. Either way the current row stays the one added last.
    std::vector<std::vector<QVariant>> added;
    for (int row : m_rows)
        if (row < 0)
            added.push_back(std::move(m_local[size_t(-1 - row)]));
    m_names = std::move(names);
    m_columns = std::move(columns);
    m_keyColumn = key;
    m_versionColumn = version;
    m_read = std::move(rows);
    m_epoch = m_connection->epoch();
    if (resultOnClient)
        m_query = std::move(query);
    else
        m_query.reset();
    m_local.clear();
    m_rows.resize(size_t(count));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_fetched = true;
    m_position = 0;
    m_onDeletedRow = false;
    for (std::vector<QVariant>& values : added) {
        const qlonglong addedKey = key >= 0 ? values[size_t(key)].toLongLong() : -1;
        int found = -1;
        for (int row = 0; row < count && found < 0 && key >= 0; ++row)
            if (cell(row, key).toLongLong() == addedKey)
                found = row;
        if (found < 0) {
            m_local.push_back(std::move(values));
            m_rows.push_back(-int(m_local.size()));
            found = heldRows() - 1;
        }
        m_position = found;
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
    return m_read.value(source, column);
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
    cancelEdit();
    m_onDeletedRow = false;
    m_position = 0;
}

void DbRecordset::MoveLast()
{
    ensureFetched();
    cancelEdit();
    m_onDeletedRow = false;
    m_position = heldRows() == 0 ? 0 : heldRows() - 1;
}

void DbRecordset::MoveNext()
{
    ensureFetched();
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
    cancelEdit();
}

void DbRecordset::Requery()
{
    requireOpen();
    if (!isSelect(m_statement)) // a DELETE is not sent twice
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

QVariant DbRecordset::reserveKey()
{
    const DbConnection& db = *m_connection;
    const QString table = QLatin1String(m_table->name);
    if (db.backend() == DbBackend::Postgres) {
        QSqlQuery query =
            db.exec(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?))"),
                    {Schema::tableReference(DbBackend::Postgres, table), QString::fromLatin1(m_table->key).toLower()},
                    doing("reserving a key"));
        query.next();
        return query.value(0).toInt();
    }
    DbTransaction transaction(db);
    QSqlQuery bump = db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = ?"), {table},
                             doing("reserving a key"));
    if (bump.numRowsAffected() == 0) // a table that has never had a row and no sequence entry yet
        db.exec(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT ?, COALESCE(MAX(%1), 0) + 1 FROM %2")
                    .arg(QLatin1String(m_table->key), Schema::tableReference(DbBackend::Sqlite, table)),
                {table}, doing("reserving a key"));
    QSqlQuery read = db.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    read.next();
    const QVariant key = read.value(0).toInt();
    transaction.Commit();
    return key;
}

void DbRecordset::AddNew()
{
    requireOpen();
    if (!m_table)
        throw DbError(DbCode::RowNotLocatable, QStringLiteral("rows can only be added to a table"),
                      doing("adding a row"));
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
    keepLocally(m_position, std::move(m_editRow));
    cancelEdit();
}

void DbRecordset::Delete()
{
    requireOpen();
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
    m_rows.erase(m_rows.begin() + m_position);
    m_onDeletedRow = true;
}
