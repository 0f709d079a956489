#include "storage/DbConnection.h"

#include "storage/Schema.h"
#include "storage/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cerrno>
#include <sqlite3.h>

namespace {

// How long a statement waits for a lock another program or workstation holds on a SQLite file
// before it fails with DatabaseBusy.
constexpr int SqliteBusyTimeoutMs = 3000;

// Open transactions of this thread that began a unit of work, for the savepoints of DbStep.
thread_local std::vector<DbTransaction*> openTransactions;

// Qt's SQLite driver is linked to a libsqlite3 of its own choosing; its handle is only used
// through this program's library when both are the same build.
bool sameSqliteLibrary(const QSqlDatabase& db)
{
    static const bool same = [&] {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("SELECT sqlite_source_id()")) && query.next() &&
               query.value(0).toString() == QLatin1String(sqlite3_sourceid());
    }();
    return same;
}

sqlite3* sqliteHandleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !sameSqliteLibrary(db))
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool isPermissionError(int systemError)
{
    return systemError == EACCES || systemError == EPERM;
}

// A failed CHECK on SQLite names the constraint by its expression; the length limits the schema
// writes read "length(<column>) <= <limit>".
bool isLengthCheck(const QString& text)
{
    static const QRegularExpression lengthCheck(QStringLiteral("\\blength\\(\\w+\\) <= \\d+"));
    return lengthCheck.match(text).hasMatch();
}

// SQLite's extended result code, with the system's error number where it matters.
int mapSqlite(int extended, int systemError, const QString& text)
{
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbCode::DuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return DbCode::NullNotAllowed;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return DbCode::RelatedRowMissing;
    case SQLITE_CONSTRAINT_CHECK:
        return isLengthCheck(text) ? DbCode::ValueTooLong : DbCode::RuleViolated;
    }
    switch (extended & 0xff) {
    case SQLITE_CONSTRAINT:
        return DbCode::RuleViolated;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbCode::DatabaseBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbCode::DatabaseDamaged;
    case SQLITE_READONLY:
        return DbCode::DatabaseReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbCode::DatabaseUnreadable;
    case SQLITE_MISMATCH:
        return DbCode::ConversionFailed;
    case SQLITE_FULL:
        return DbCode::DiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        if (systemError == ENOSPC || systemError == EDQUOT)
            return DbCode::DiskFull;
        // The file went away beneath the connection, or cannot be reached at all.
        return isPermissionError(systemError) ? DbCode::DatabaseUnreadable : DbCode::ConnectionFailed;
    }
    return DbCode::StatementFailed;
}

bool isConnectionState(const QString& state)
{
    // connection exceptions, and the server shutting down or not yet accepting connections
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

// PostgreSQL's SQLSTATE; an empty one is an error of the client library or of Qt itself.
int mapPostgres(const QString& state)
{
    if (state == QLatin1String("23505"))
        return DbCode::DuplicateKey;
    if (state == QLatin1String("23502"))
        return DbCode::NullNotAllowed;
    if (state == QLatin1String("23503"))
        return DbCode::RelatedRowMissing;
    if (state.startsWith(QLatin1String("23")))
        return DbCode::RuleViolated;
    if (state == QLatin1String("22001"))
        return DbCode::ValueTooLong;
    if (state == QLatin1String("53100"))
        return DbCode::DiskFull;
    if (state.startsWith(QLatin1String("22")))
        return DbCode::ConversionFailed;
    if (isConnectionState(state))
        return DbCode::ConnectionFailed;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03") ||
        state == QLatin1String("55006"))
        return DbCode::DatabaseBusy;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return DbCode::DatabaseDamaged;
    if (state == QLatin1String("42501"))
        return DbCode::DatabaseUnreadable;
    if (state == QLatin1String("25006"))
        return DbCode::DatabaseReadOnly;
    return DbCode::StatementFailed;
}

} // namespace

struct DbConnection::Impl {
    enum class State { Closed, Open, Lost };

    DbBackend backend;
    QString baseName;
    int generation = 0;
    // Every registration with Qt since the connection was last opened on purpose, the current
    // one last. Reopening a lost connection gets a new one: results still held from before keep
    // the driver they were read through, and nothing of theirs reaches the new server session.
    QStringList names;
    bool currentWasOpened = false;
    quint64 epoch = 0; // changes when the registrations, and with them every result, are dropped

    // What the connection was opened with, to open it again when it is lost.
    struct Target {
        QString host, user, password, database;
        qint32 port = 0;
        bool readSchema = true;
    } target;

    State state = State::Closed;
    std::optional<DbError> error; // why the connection is not open; none while never opened or closed on purpose
    QString where;                // the file (SQLite) or the database's name (PostgreSQL), for errors
    sqlite3* native = nullptr;
    quint64 session = 0;
    int schemaVersion = 0; // as read when the connection was opened
    int transactionDepth = 0;
    quint64 transactionSession = 0;                // the opening transactionDepth counts for
    std::shared_ptr<DbTransactionOutcome> outcome; // of the outermost transaction open

    Impl();
    ~Impl();

    // Every connection of the process. Qt's drivers must be gone before the application object
    // is: connections still open then, such as those held by statics, are closed at that point.
    static std::vector<Impl*>& all();
    static void closeAll();

    // Qt's drivers must go before the program's end unloads them.
    void dropRegistrations()
    {
        for (const QString& name : std::as_const(names)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        names.clear();
        ++epoch;
    }

    QSqlDatabase current() const
    {
        return names.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(names.last(), false);
    }

    int liveDepth() const { return transactionSession == session ? transactionDepth : 0; }

    DbError failure(int code, const QString& text, const QString& doing = {}, const QStringList& values = {}) const
    {
        return DbError(code, text, doing, where, values);
    }

    // Why the connection cannot be used now; made only when asked, since every DbError is logged.
    DbError notUsable() const
    {
        return error ? *error : failure(DbCode::ConnectionFailed, QStringLiteral("not connected"));
    }
    int errorNumber() const { return error ? error->number() : DbCode::ConnectionFailed; }

    // A failure of the connection itself: it is lost until it is opened again.
    void noteLost(const QString& text)
    {
        if (state == State::Open) {
            state = State::Lost;
            error = failure(DbCode::ConnectionFailed, text);
        }
    }

    bool open(Target opening);
    bool open();
    bool openSqlite(QSqlDatabase& db);
    bool readSchemaVersion(const QSqlDatabase& db);
    int map(const QSqlError& error);
};

std::vector<DbConnection::Impl*>& DbConnection::Impl::all()
{
    static auto* connections = new std::vector<Impl*>; // outlives every static that holds a connection
    return *connections;
}

void DbConnection::Impl::closeAll()
{
    for (Impl* connection : all()) {
        connection->dropRegistrations();
        connection->state = State::Closed;
        connection->native = nullptr;
    }
}

DbConnection::Impl::Impl()
{
    static const bool closedAtExit = [] {
        qAddPostRoutine(closeAll);
        return true;
    }();
    Q_UNUSED(closedAtExit)
    all().push_back(this);
}

DbConnection::Impl::~Impl()
{
    std::erase(all(), this);
    dropRegistrations();
}

bool DbConnection::Impl::open(Target opening)
{
    dropRegistrations();
    target = std::move(opening);
    return open();
}

bool DbConnection::Impl::open()
{
    ++session;
    state = State::Closed;
    native = nullptr;
    if (!names.isEmpty()) {
        if (currentWasOpened)
            current().close();
        else
            QSqlDatabase::removeDatabase(names.takeLast());
    }
    // The work databases of veltris-admin (a restore in progress) begin with '_', as no database it makes can.
    const QString& named = target.database;
    if (!isValidDatabaseName(named.startsWith(u'_') ? named.sliced(1) : named)) {
        where.clear();
        error = failure(DbCode::BadDatabaseName, QStringLiteral("invalid database name \"%1\"").arg(target.database));
        return false;
    }
    const QString name = baseName + QStringLiteral("-%1").arg(++generation);
    names << name;
    currentWasOpened = false;
    QSqlDatabase db;
    if (backend == DbBackend::Sqlite) {
        where = QDir(target.host).filePath(target.database + QStringLiteral(".sqlite"));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!openSqlite(db))
            return false;
    } else {
        where = target.database;
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setUserName(target.user);
        db.setPassword(target.password);
        db.setDatabaseName(target.database);
        // A server that went silent (a cable pulled, its host off) is found out within about a
        // minute instead of TCP's own hours: keepalive probes while idle, and a bound on how
        // long sent data may stay unacknowledged while waiting for an answer.
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives_idle=30;keepalives_interval=10;"
                                            "keepalives_count=3;tcp_user_timeout=60000"));
        if (!db.open()) {
            error = failure(DbCode::ConnectionFailed, db.lastError().text());
            return false;
        }
        currentWasOpened = true;
    }
    if (target.readSchema && !readSchemaVersion(db)) {
        db.close();
        return false;
    }
    state = State::Open;
    return true;
}

bool DbConnection::Impl::openSqlite(QSqlDatabase& db)
{
    // Opening must never create a database: only veltris-admin does that.
    if (!QFileInfo(where).isFile()) {
        error = failure(DbCode::ConnectionFailed, QStringLiteral("database file not found"));
        return false;
    }
    db.setDatabaseName(where);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    if (!db.open()) {
        // Qt closes SQLite's handle on failure: a handle of our own tells why the file would not open.
        sqlite3* probe = nullptr;
        sqlite3_open_v2(QFile::encodeName(where).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
        const int code = mapSqlite(sqlite3_extended_errcode(probe), sqlite3_system_errno(probe), QString());
        sqlite3_close(probe);
        error = failure(code == DbCode::DatabaseUnreadable ? code : DbCode::ConnectionFailed,
                        code == DbCode::DatabaseUnreadable ? QStringLiteral("no permission to read the database file")
                                                           : db.lastError().text());
        return false;
    }
    currentWasOpened = true;
    native = sqliteHandleOf(db);
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // SQLite quietly opens a file it may not write as read-only; every save would fail later.
    if (native && sqlite3_db_readonly(native, "main") == 1) {
        error = failure(DbCode::DatabaseReadOnly, QStringLiteral("the database file is read-only"));
        db.close();
        native = nullptr;
        return false;
    }
    return true;
}

bool DbConnection::Impl::readSchemaVersion(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    const QString statement =
        QStringLiteral("SELECT VERSIONE FROM ") + Schema::tableReference(backend, QLatin1String(Schema::VersionTable));
    if (!query.exec(statement)) {
        int code = map(query.lastError());
        QString text = query.lastError().text();
        // A database that does not hold the table is not one veltris-admin made.
        if (code == DbCode::StatementFailed) {
            code = DbCode::DatabaseDamaged;
            text = QStringLiteral("not a VELTRIS database: ") + text;
        }
        error = failure(code, text, QStringLiteral("reading the schema version"));
        return false;
    }
    if (!query.next()) {
        error = failure(query.lastError().isValid() ? map(query.lastError()) : DbCode::DatabaseDamaged,
                        query.lastError().isValid() ? query.lastError().text()
                                                    : QStringLiteral("not a VELTRIS database: no schema version"),
                        QStringLiteral("reading the schema version"));
        return false;
    }
    schemaVersion = query.value(0).toInt();
    if (schemaVersion > Schema::Version) {
        // Its tables may hold what this program would not keep when it writes a row.
        error = failure(DbCode::SchemaTooNew,
                        QStringLiteral("the database is of schema version %1, newer than this program's %2: it needs "
                                       "the newer VELTRIS that made it")
                            .arg(schemaVersion)
                            .arg(Schema::Version),
                        QStringLiteral("reading the schema version"));
        return false;
    }
    return true;
}

int DbConnection::Impl::map(const QSqlError& sqlError)
{
    const QString code = sqlError.nativeErrorCode();
    if (backend == DbBackend::Sqlite) {
        int extended = code.toInt();
        int systemError = 0;
        // Qt may report the primary code only, or none (a failed COMMIT); the handle knows the
        // extended one of the call that failed last.
        if (native && (code.isEmpty() || (sqlite3_extended_errcode(native) & 0xff) == (extended & 0xff))) {
            extended = sqlite3_extended_errcode(native);
            systemError = sqlite3_system_errno(native);
        }
        return mapSqlite(extended, systemError, sqlError.databaseText());
    }
    const int mapped = mapPostgres(code);
    if (mapped != DbCode::StatementFailed || !code.isEmpty())
        return mapped;
    // No SQLSTATE: the client library's own failure, usually the connection gone. Qt closes the
    // connection when it sees it broken; otherwise one trivial statement tells.
    QSqlDatabase db = current();
    if (!db.isOpen())
        return DbCode::ConnectionFailed;
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT 1")))
        return DbCode::StatementFailed;
    const QString probeState = probe.lastError().nativeErrorCode();
    return probeState.isEmpty() || isConnectionState(probeState) || !db.isOpen() ? DbCode::ConnectionFailed
                                                                                 : DbCode::StatementFailed;
}

DbConnection::DbConnection(DbBackend backend) : d(std::make_shared<Impl>())
{
    static std::atomic<int> counter{0};
    d->backend = backend;
    d->baseName = QStringLiteral("veltris-%1").arg(++counter);
    // Touching Qt's connection registry here makes it outlive every connection object, also
    // those held in statics, which are then destroyed before it at exit.
    QSqlDatabase::contains(d->baseName);
}

DbBackend DbConnection::backend() const
{
    return d->backend;
}

bool DbConnection::isValidDatabaseName(QStringView name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

void DbConnection::OpenConnection(const QString& host, const QString& user, const QString& password,
                                  const QString& database, qint32 port, qint32& status)
{
    status = d->open({host, user, password, database, port, true}) ? 0 : d->errorNumber();
    if (status != 0 || d->schemaVersion == Schema::Version)
        return;
    // A database of an older program is brought to this one's version as it is opened.
    try {
        upgradeSchema(*this);
    } catch (const DbError& refused) {
        CloseConnection();
        d->error = d->failure(refused.number(), refused.message(), refused.context(), refused.values());
        status = refused.number();
    }
}

void DbConnection::OpenWithoutSchema(const QString& host, const QString& user, const QString& password,
                                     const QString& database, qint32 port, qint32& status)
{
    status = d->open({host, user, password, database, port, false}) ? 0 : d->errorNumber();
}

void DbConnection::CloseConnection()
{
    ++d->session;
    d->dropRegistrations();
    d->state = Impl::State::Closed;
    d->native = nullptr;
    d->error.reset();
}

qint32 DbConnection::ErrorState() const
{
    if (d->state == Impl::State::Open && !d->current().isOpen())
        d->noteLost(QStringLiteral("the server closed the connection"));
    return d->state == Impl::State::Open ? 0 : d->errorNumber();
}

std::optional<DbError> DbConnection::lastError() const
{
    if (ErrorState() == 0)
        return std::nullopt;
    return d->notUsable();
}

quint64 DbConnection::session() const
{
    return d->session;
}

quint64 DbConnection::epoch() const
{
    return d->epoch;
}

QSqlDatabase DbConnection::database() const
{
    ErrorState(); // notes a connection the driver found broken
    if (d->state == Impl::State::Lost && d->liveDepth() == 0 && !d->open())
        d->state = Impl::State::Lost; // tried once; the next use tries again
    if (d->state != Impl::State::Open)
        throw d->notUsable();
    return d->current();
}

sqlite3* DbConnection::sqliteHandle() const
{
    return d->state == Impl::State::Open ? d->native : nullptr;
}

QSqlQuery DbConnection::exec(const QString& statement, const QVariantList& binds, const QString& doing) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    run(query, statement, binds, doing);
    return query;
}

QSqlQuery DbConnection::execReopening(const QString& statement, const QVariantList& binds, const QString& doing) const
{
    try {
        return exec(statement, binds, doing);
    } catch (const DbError& error) {
        if (error.number() != DbCode::ConnectionFailed || d->state != Impl::State::Lost || d->liveDepth() > 0)
            throw;
    }
    return exec(statement, binds, doing);
}

void DbConnection::run(QSqlQuery& query, const QString& statement, const QVariantList& binds,
                       const QString& doing) const
{
    bool ok;
    if (binds.isEmpty()) {
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        ok = ok && query.exec();
    }
    if (!ok)
        fail(query, doing.isEmpty() ? statement : doing);
}

void DbConnection::fail(const QSqlQuery& query, const QString& doing) const
{
    fail(query.lastError(), doing);
}

void DbConnection::fail(const QSqlError& error, const QString& doing) const
{
    const int code = d->map(error);
    if (code == DbCode::ConnectionFailed)
        d->noteLost(error.text());
    throw d->failure(code, error.text(), doing);
}

void DbConnection::failNative(const QString& doing) const
{
    const int code = d->native ? mapSqlite(sqlite3_extended_errcode(d->native), sqlite3_system_errno(d->native),
                                           QString::fromUtf8(sqlite3_errmsg(d->native)))
                               : DbCode::ConnectionFailed;
    const QString text = d->native ? QString::fromUtf8(sqlite3_errmsg(d->native)) : d->notUsable().message();
    if (code == DbCode::ConnectionFailed)
        d->noteLost(text);
    throw d->failure(code, text, doing);
}

bool DbConnection::inTransaction() const
{
    return d->liveDepth() > 0;
}

std::shared_ptr<DbTransactionOutcome> DbConnection::transactionOutcome() const
{
    return d->liveDepth() > 0 ? d->outcome : nullptr;
}

bool DbTransactionOutcome::committed()
{
    if (m_state == State::InDoubt)
        m_state = m_witness() ? State::Committed : State::Failed;
    return m_state == State::Committed;
}

void DbTransactionOutcome::noteWritten(Witness witness, bool added)
{
    if (!wantsWitness(added))
        return;
    m_witness = std::move(witness);
    m_witnessAdded = added;
}

void DbTransactionOutcome::finish(State state)
{
    if (m_state != State::Open)
        return;
    m_state = state == State::InDoubt && !m_witness ? State::Failed : state;
    if (m_state != State::InDoubt)
        m_witness = nullptr; // it may hold recordset state
}

DbTransaction::DbTransaction(const DbConnection& connection) : m_connection(connection)
{
    DbConnection::Impl& d = *m_connection.d;
    if (d.liveDepth() == 0) {
        // SQLite takes the write lock at once, so two writers queue instead of deadlocking later.
        m_connection.execReopening(m_connection.backend() == DbBackend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                               : QStringLiteral("BEGIN"));
        d.transactionSession = d.session;
        d.transactionDepth = 0;
        m_owner = true;
        m_outcome = std::make_shared<DbTransactionOutcome>();
        d.outcome = m_outcome;
        openTransactions.push_back(this);
    }
    m_session = d.session;
    ++d.transactionDepth;
}

DbTransaction::~DbTransaction()
{
    DbConnection::Impl& d = *m_connection.d;
    if (m_owner) {
        std::erase(openTransactions, this);
        m_outcome->finish(DbTransactionOutcome::State::Failed); // unless it ended already
        if (d.outcome == m_outcome)
            d.outcome.reset();
    }
    // A transaction of an earlier opening went with it: nothing to undo, nothing to count.
    if (m_session != d.session)
        return;
    if (m_owner && !m_done) {
        try {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // The server drops an unfinished transaction with the connection anyway.
        }
    }
    --d.transactionDepth;
}

void DbTransaction::Commit()
{
    if (m_owner && !m_done) {
        if (m_session != m_connection.d->session)
            throw m_connection.d->failure(DbCode::ConnectionFailed,
                                          QStringLiteral("the connection was closed during the transaction"),
                                          QStringLiteral("COMMIT"));
        // Through the driver: PostgreSQL answers the COMMIT of a transaction that a failed
        // statement aborted with ROLLBACK, which the driver reports as the failure it is.
        QSqlDatabase db = m_connection.database();
        if (!db.commit()) {
            try {
                m_connection.fail(db.lastError(), QStringLiteral("COMMIT"));
            } catch (const DbError& error) {
                // The server may have carried out a COMMIT whose answer the lost connection never brought.
                const bool inDoubt =
                    error.number() == DbCode::ConnectionFailed && m_connection.backend() == DbBackend::Postgres;
                m_outcome->finish(inDoubt ? DbTransactionOutcome::State::InDoubt : DbTransactionOutcome::State::Failed);
                throw;
            }
        }
        m_outcome->finish(DbTransactionOutcome::State::Committed);
    }
    m_done = true;
}

DbStep::DbStep()
{
    static quint64 counter = 0;
    try {
        for (DbTransaction* transaction : openTransactions) {
            if (transaction->m_session != transaction->m_connection.d->session)
                continue;
            const QString name = QStringLiteral("veltris_step_%1").arg(++counter);
            transaction->m_connection.exec(QStringLiteral("SAVEPOINT ") + name);
            m_marks.emplace_back(transaction->m_connection, name);
        }
    } catch (const DbError&) {
        undo();
        throw;
    }
}

DbStep::~DbStep()
{
    undo();
}

void DbStep::keep()
{
    const auto marks = std::exchange(m_marks, {});
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark)
        mark->first.exec(QStringLiteral("RELEASE SAVEPOINT ") + mark->second);
}

void DbStep::undo() noexcept
{
    const auto marks = std::exchange(m_marks, {});
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        try {
            mark->first.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + mark->second);
            mark->first.exec(QStringLiteral("RELEASE SAVEPOINT ") + mark->second);
        } catch (const DbError&) {
            // The transaction itself is gone: there is nothing left to undo.
        }
    }
}
