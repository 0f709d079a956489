#include "storage/DbConnection.h"

#include "storage/DbConnectionImpl.h"
#include "storage/DbTransaction.h"
#include "storage/ErrorMap.h"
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
#include <sqlite3.h>

namespace {

// How long a statement waits for a lock another program or workstation holds on a SQLite file
// before it fails with DatabaseBusy.
constexpr int SqliteBusyTimeoutMs = 3000;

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

pg_conn* postgresHandleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}

} // namespace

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
        connection->pg = nullptr;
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
    pg = nullptr;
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
        error = failure(DbCode::BadDatabaseName, QStringLiteral("nome di database \"%1\" non valido").arg(target.database));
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
        pg = postgresHandleOf(db);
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
        error = failure(DbCode::ConnectionFailed, QStringLiteral("file del database non trovato"));
        return false;
    }
    db.setDatabaseName(where);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    if (!db.open()) {
        // Qt closes SQLite's handle on failure: a handle of our own tells why the file would not open.
        sqlite3* probe = nullptr;
        sqlite3_open_v2(QFile::encodeName(where).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
        const int code = ErrorMap::fromSqlite(sqlite3_extended_errcode(probe), sqlite3_system_errno(probe), QString());
        sqlite3_close(probe);
        error = failure(code == DbCode::DatabaseUnreadable ? code : DbCode::ConnectionFailed,
                        code == DbCode::DatabaseUnreadable ? QStringLiteral("nessun permesso di leggere il file del database")
                                                           : db.lastError().text());
        return false;
    }
    currentWasOpened = true;
    native = sqliteHandleOf(db);
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // SQLite quietly opens a file it may not write as read-only; every save would fail later.
    if (native && sqlite3_db_readonly(native, "main") == 1) {
        error = failure(DbCode::DatabaseReadOnly, QStringLiteral("il file del database e' in sola lettura"));
        db.close();
        native = nullptr;
        return false;
    }
    return true;
}

bool DbConnection::Impl::readSchemaVersion(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(Schema::versionReadStatement(backend))) {
        int code = map(query.lastError());
        QString text = query.lastError().text();
        // A database that does not hold the table is not one veltris-admin made.
        if (code == DbCode::StatementFailed) {
            code = DbCode::DatabaseDamaged;
            text = QStringLiteral("non e' un database di VELTRIS: ") + text;
        }
        error = failure(code, text, QStringLiteral("lettura della versione dello schema"));
        return false;
    }
    if (!query.next()) {
        error = failure(query.lastError().isValid() ? map(query.lastError()) : DbCode::DatabaseDamaged,
                        query.lastError().isValid() ? query.lastError().text()
                                                    : QStringLiteral("non e' un database di VELTRIS: manca la versione dello schema"),
                        QStringLiteral("lettura della versione dello schema"));
        return false;
    }
    schemaVersion = query.value(0).toInt();
    if (schemaVersion > Schema::Version) {
        // Its tables may hold what this program would not keep when it writes a row.
        error = failure(DbCode::SchemaTooNew,
                        QStringLiteral("il database e' della versione %1 dello schema, piu' recente della %2 di questo "
                                       "programma: serve la versione di VELTRIS che lo ha creato")
                            .arg(schemaVersion)
                            .arg(Schema::Version),
                        QStringLiteral("lettura della versione dello schema"));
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
        return ErrorMap::fromSqlite(extended, systemError, sqlError.databaseText());
    }
    const int mapped = ErrorMap::fromPostgres(code);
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
    return probeState.isEmpty() || ErrorMap::isConnectionState(probeState) || !db.isOpen() ? DbCode::ConnectionFailed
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
    d->pg = nullptr;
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

pg_conn* DbConnection::postgresHandle() const
{
    return d->state == Impl::State::Open ? d->pg : nullptr;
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
    DbStep::beforeStatement(*this);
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
    const int code = d->native
                         ? ErrorMap::fromSqlite(sqlite3_extended_errcode(d->native), sqlite3_system_errno(d->native),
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
