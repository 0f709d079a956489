#pragma once

#include "storage/DbBackend.h"
#include "storage/DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

// A connection to one database. Copies share the same underlying connection, so a
// recordset keeps its connection alive for as long as it needs it.
class DbConnection final {
public:
    explicit DbConnection(DbBackend backend = DbBackend::Sqlite);

    DbBackend backend() const;

    // For sqlite, host is the data folder and the database is the file <host>/<database>.sqlite,
    // which must exist already. Never throws: status and ErrorState tell whether it worked.
    void OpenConnection(const QString& host, const QString& user, const QString& password, const QString& database,
                        qint32 port, qint32& status);
    void CloseConnection();
    // 0 while the connection is usable.
    qint32 ErrorState() const;
    // Why the connection is not usable; empty while it is.
    QString lastError() const;
    // Which opening of the connection this is: it changes whenever it is opened or closed.
    quint64 session() const;

    QSqlDatabase database() const;
    // Runs one statement with bound values; throws DbError on failure.
    QSqlQuery exec(const QString& statement, const QVariantList& binds = {}, const QString& doing = {}) const;
    // The same on a query the caller has set up (forward-only or not, number precision).
    void run(QSqlQuery& query, const QString& statement, const QVariantList& binds, const QString& doing) const;
    // Turns a driver error into the component's numbers, and notes a lost connection.
    [[noreturn]] void fail(const QSqlQuery& query, const QString& doing) const;

    bool inTransaction() const;

    // Database names become file names and server identifiers: letters, digits and '_' only.
    static bool isValidDatabaseName(QStringView name);

private:
    friend class DbTransaction;
    struct Impl;
    std::shared_ptr<Impl> d;
};

// A unit of writes that stands or falls together: rolls back unless Commit() was called.
// Nested transactions join the outer one.
class DbTransaction final {
public:
    explicit DbTransaction(const DbConnection& connection);
    ~DbTransaction();
    Q_DISABLE_COPY_MOVE(DbTransaction)

    void Commit();

private:
    DbConnection m_connection;
    bool m_owner = false;
    bool m_done = false;
};
