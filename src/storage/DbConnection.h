#pragma once

#include "storage/DbBackend.h"
#include "storage/DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;
struct sqlite3;
struct pg_conn;
class DbTransactionOutcome;

// A connection to one database. Copies share the same underlying connection, so a
// recordset keeps its connection alive for as long as it needs it.
//
// A connection found lost (the server went away) is opened again on its next use, once per
// use, but never while a transaction begun on it is open: that transaction is gone, its
// caller gets the error, and the use after it reconnects. What changes nothing (BEGIN, a key
// drawn) is sent again at once on the reopened connection (execReopening).
class DbConnection final {
public:
    explicit DbConnection(DbBackend backend = DbBackend::Sqlite);

    DbBackend backend() const;

    // For sqlite, host is the data folder and the database is the file <host>/<database>.sqlite,
    // which must exist already. The schema version is read at once, so a database that cannot
    // be used (damaged, unreadable, read-only, in use, not one of ours, made by a newer program)
    // is refused here; one of an older version is upgraded (SchemaUpgrade.h), or refused with
    // what stands in the way. Never throws: status and ErrorState tell whether it worked,
    // lastError why not.
    void OpenConnection(const QString& host, const QString& user, const QString& password, const QString& database,
                        qint32 port, qint32& status);
    // The same without reading the schema version: for a database whose tables are being
    // created, and for PostgreSQL's own maintenance database.
    void OpenWithoutSchema(const QString& host, const QString& user, const QString& password, const QString& database,
                           qint32 port, qint32& status);
    // Closes on purpose: unlike a lost connection, a closed one is not opened again by itself.
    void CloseConnection();
    // 0 while the connection is usable.
    qint32 ErrorState() const;
    // Why the connection is not usable, naming the database file (or the server's database);
    // nothing while it is usable.
    std::optional<DbError> lastError() const;
    // Which opening of the connection this is: it changes whenever it is opened or closed.
    quint64 session() const;
    // Changes when results read so far can no longer be read: the connection was closed or
    // opened anew by its owner. Reopening a lost connection keeps them readable.
    quint64 epoch() const;

    // The open connection; reopens a lost one first (see above). Throws DbError when there is none.
    QSqlDatabase database() const;
    // SQLite's own handle on the open connection, when the library Qt's driver uses is the one
    // this program is linked with; nullptr otherwise (and always for PostgreSQL).
    sqlite3* sqliteHandle() const;
    // libpq's connection under Qt's driver on the open PostgreSQL connection; nullptr otherwise.
    pg_conn* postgresHandle() const;
    // Runs one statement with bound values; throws DbError on failure.
    QSqlQuery exec(const QString& statement, const QVariantList& binds = {}, const QString& doing = {}) const;
    // The same for a statement that changes nothing that stays (a read, a key drawn, BEGIN) sent
    // outside a transaction: a connection found lost by it (a server restarted since the last
    // use) is opened again and the statement sent once more.
    QSqlQuery execReopening(const QString& statement, const QVariantList& binds = {}, const QString& doing = {}) const;
    // The same on a query the caller has set up (forward-only or not, number precision).
    void run(QSqlQuery& query, const QString& statement, const QVariantList& binds, const QString& doing) const;
    // Turns a driver error into the component's numbers, and notes a lost connection.
    [[noreturn]] void fail(const QSqlQuery& query, const QString& doing) const;
    [[noreturn]] void fail(const QSqlError& error, const QString& doing) const;
    // The same for a failure met through SQLite's own handle (sqliteHandle()).
    [[noreturn]] void failNative(const QString& doing) const;

    bool inTransaction() const;
    // How the outermost transaction now open on this connection ends, for the recordsets
    // edited in it; nullptr outside transactions.
    std::shared_ptr<DbTransactionOutcome> transactionOutcome() const;

    // Database names become file names and server identifiers: letters, digits and '_' only.
    static bool isValidDatabaseName(QStringView name);

private:
    friend class DbTransaction;
    friend class DbStep;
    struct Impl;
    std::shared_ptr<Impl> d;
};
