#include "storage/RowReader.h"

#include "storage/DbTransaction.h"
#include "storage/PostgresRowReader.h"
#include "storage/SqliteRowReader.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

RowsRead readThroughQt(const DbConnection& connection, const QString& statement, const QVariantList& binds,
                       const QString& doing)
{
    // Where the driver holds the whole result on the client (PostgreSQL), the rows stay there
    // and are read in place. Otherwise they are read to the end now and packed: the count is
    // known, and SQLite lets go of its read lock.
    const bool resultOnClient = connection.database().driver()->hasFeature(QSqlDriver::QuerySize);
    QSqlQuery query(connection.database());
    query.setForwardOnly(!resultOnClient);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision); // numeric amounts arrive as exact text
    connection.run(query, statement, binds, doing);

    RowsRead result;
    result.hasRows = query.isSelect();
    if (!result.hasRows) {
        result.affected = query.numRowsAffected();
        return result;
    }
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
        connection.fail(query, doing);
    result.count = result.rows.rowCount();
    return result;
}

} // namespace

RowsRead readRows(const DbConnection& connection, const QString& statement, const QVariantList& binds,
                  const QString& doing)
{
    const QString& what = doing.isEmpty() ? statement : doing;
    // SQLite's rows are read straight from its own library where Qt's driver uses the same one:
    // Qt would turn every value of every row into a QVariant first.
    connection.database(); // reopens a lost connection, or says why there is none
    DbStep::beforeStatement(connection);
    if (sqlite3* native = connection.sqliteHandle())
        return readSqliteRows(connection, native, statement, binds, what);
    if (pg_conn* pg = connection.postgresHandle())
        return readPostgresRows(connection, pg, statement, binds, what);
    return readThroughQt(connection, statement, binds, what);
}
