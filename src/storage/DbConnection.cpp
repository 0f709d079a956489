#include "storage/DbConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

struct DbConnection::Impl {
    DbBackend backend;
    QString name;
    QString error = QStringLiteral("not connected");
    bool lost = false;
    int transactionDepth = 0;
    quint64 session = 0;

    ~Impl()
    {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};

namespace {

int mapError(DbBackend backend, const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    if (backend == DbBackend::Postgres) {
        if (code == QLatin1String("23505"))
            return DbCode::DuplicateKey;
        if (code == QLatin1String("22001"))
            return DbCode::ValueTooLong;
        if (code.startsWith(QLatin1String("23")))
            return DbCode::IntegrityViolation;
        // A lost connection comes without a state code; errors Qt raises itself do too.
        if (code.startsWith(QLatin1String("08")) || error.type() == QSqlError::ConnectionError ||
            (code.isEmpty() && text.contains(QLatin1String("connection"), Qt::CaseInsensitive)))
            return DbCode::ConnectionFailed;
        return DbCode::StatementFailed;
    }
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return DbCode::DuplicateKey;
    if (text.contains(QLatin1String("CHECK constraint failed: length(")))
        return DbCode::ValueTooLong;
    if (text.contains(QLatin1String("constraint failed")))
        return DbCode::IntegrityViolation;
    if (error.type() == QSqlError::ConnectionError)
        return DbCode::ConnectionFailed;
    return DbCode::StatementFailed;
}

} // namespace

DbConnection::DbConnection(DbBackend backend) : d(std::make_shared<Impl>())
{
    static std::atomic<int> counter{0};
    d->backend = backend;
    d->name = QStringLiteral("veltris-%1").arg(++counter);
    // Touching Qt's connection registry here makes it outlive every connection object, also
    // those held in statics, which are then destroyed before it at exit.
    QSqlDatabase::contains(d->name);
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
    CloseConnection();
    ++d->session;
    auto refuse = [&](int code, QString why) {
        d->error = std::move(why);
        status = code;
    };
    if (!isValidDatabaseName(database))
        return refuse(DbCode::BadDatabaseName, QStringLiteral("invalid database name \"%1\"").arg(database));

    QSqlDatabase db;
    if (d->backend == DbBackend::Sqlite) {
        const QString file = QDir(host).filePath(database + QStringLiteral(".sqlite"));
        // Opening must never create a database: only veltris-admin does that.
        if (!QFileInfo(file).isFile())
            return refuse(DbCode::ConnectionFailed, QStringLiteral("database file %1 not found").arg(file));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name);
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        return refuse(DbCode::ConnectionFailed, why);
    }
    if (d->backend == DbBackend::Sqlite)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    d->error.clear();
    d->lost = false;
    status = 0;
}

void DbConnection::CloseConnection()
{
    ++d->session;
    if (QSqlDatabase::contains(d->name)) {
        QSqlDatabase::database(d->name, false).close();
        QSqlDatabase::removeDatabase(d->name);
    }
    d->error = QStringLiteral("not connected");
    d->transactionDepth = 0;
}

qint32 DbConnection::ErrorState() const
{
    if (!QSqlDatabase::contains(d->name) || !QSqlDatabase::database(d->name, false).isOpen())
        return DbCode::ConnectionFailed;
    return d->lost ? DbCode::ConnectionFailed : 0;
}

quint64 DbConnection::session() const
{
    return d->session;
}

QString DbConnection::lastError() const
{
    return ErrorState() == 0 ? QString() : d->error;
}

QSqlDatabase DbConnection::database() const
{
    if (!QSqlDatabase::contains(d->name))
        throw DbError(DbCode::ConnectionFailed, d->error);
    return QSqlDatabase::database(d->name, false);
}

QSqlQuery DbConnection::exec(const QString& statement, const QVariantList& binds, const QString& doing) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    run(query, statement, binds, doing);
    return query;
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
    const QSqlError error = query.lastError();
    const int code = mapError(d->backend, error);
    if (code == DbCode::ConnectionFailed) {
        d->lost = true;
        d->error = error.text();
    }
    throw DbError(code, error.text(), doing);
}

bool DbConnection::inTransaction() const
{
    return d->transactionDepth > 0;
}

DbTransaction::DbTransaction(const DbConnection& connection) : m_connection(connection)
{
    if (m_connection.d->transactionDepth == 0) {
        // SQLite takes the write lock at once, so two writers queue instead of deadlocking later.
        m_connection.exec(m_connection.backend() == DbBackend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                      : QStringLiteral("BEGIN"));
        m_owner = true;
    }
    ++m_connection.d->transactionDepth;
}

DbTransaction::~DbTransaction()
{
    --m_connection.d->transactionDepth;
    if (m_owner && !m_done) {
        try {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // The server drops an unfinished transaction with the connection anyway.
        }
    }
}

void DbTransaction::Commit()
{
    if (m_owner && !m_done)
        m_connection.exec(QStringLiteral("COMMIT"));
    m_done = true;
}
