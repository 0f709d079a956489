#pragma once

#include "storage/DbBackend.h"
#include "storage/DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;
struct sqlite3;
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

// How a transaction ended. The recordsets edited in it keep what they did when it was committed
// and take back the state they had when it began otherwise (see DbRecordset).
class DbTransactionOutcome final {
public:
    // Whether a row the transaction wrote through a recordset stands as the transaction left it;
    // throws DbError when that cannot be looked up.
    using Witness = std::function<bool()>;

    bool isOpen() const { return m_state == State::Open; }
    // Whether it was committed. A COMMIT whose answer was lost with the connection may have been
    // carried out: the first time this is asked, a row it wrote tells (throws DbError while the
    // server cannot be asked; asked again later).
    bool committed();
    // A row written: one the transaction added tells for sure, so it is kept over any other.
    bool wantsWitness(bool added) const { return !m_witness || (added && !m_witnessAdded); }
    void noteWritten(Witness witness, bool added);

private:
    friend class DbTransaction;
    enum class State { Open, Committed, Failed, InDoubt };
    void finish(State state);

    State m_state = State::Open;
    Witness m_witness;
    bool m_witnessAdded = false;
};

// A unit of writes that stands or falls together: rolls back unless Commit() was called.
// Nested transactions join the outer one. A connection found lost at BEGIN has sent nothing of
// the transaction yet: it is opened again and the transaction begins there.
class DbTransaction final {
public:
    explicit DbTransaction(const DbConnection& connection);
    ~DbTransaction();
    Q_DISABLE_COPY_MOVE(DbTransaction)

    // Throws DbError when the transaction could not be made to stand, also when the connection
    // was lost since it began: then nothing of it was written.
    void Commit();

private:
    friend class DbStep;
    DbConnection m_connection;
    quint64 m_session = 0; // the opening of the connection the transaction began in
    bool m_owner = false;
    bool m_done = false;
    std::shared_ptr<DbTransactionOutcome> m_outcome; // the outermost one's only
};

// One step of a command (see attempt()): within open transactions it runs under a savepoint,
// so that a failed step is undone alone and the transaction goes on. Outside transactions it
// costs nothing.
class DbStep final {
public:
    // Sets a savepoint in every transaction open on this thread; throws DbError when one cannot be set.
    DbStep();
    // Undoes the step unless it was kept.
    ~DbStep();
    Q_DISABLE_COPY_MOVE(DbStep)

    void keep();
    void undo() noexcept;

private:
    std::vector<std::pair<DbConnection, QString>> m_marks;
};
