/*
 * Creates and looks up databases on a server, either SQLite files in a folder or PostgreSQL
 * databases, and opens connections that turn a failed open into a thrown DbError. createDatabase
 * checks the name and whether the database exists, then builds the schema in one transaction.
 * SQLite builds the file in a temporary folder and moves it into place; PostgreSQL creates the
 * database through the maintenance database and drops it again if building fails.
 */
#include "storage/DbAdmin.h"

#include "storage/DbTransaction.h"
#include "storage/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

void createTables(const DbConnection& connection, DatabaseKind kind)
{
    // Commit runs only after every statement has run; a throwing exec skips it.
    DbTransaction transaction(connection);
    QStringList statements = Schema::versionStatements(connection.backend());
    for (const TableDef& table : Schema::tables(kind))
        statements << Schema::createStatements(connection.backend(), table);
    for (const QString& statement : std::as_const(statements))
        connection.exec(statement);
    transaction.Commit();
}

QString sqliteFile(const DbServer& server, const QString& name)
{
    // For SQLite, host is the folder: name "shop" gives "<host>/shop.sqlite".
    return QDir(server.host).filePath(name + QStringLiteral(".sqlite"));
}

void requireValidName(const QString& name)
{
    // The same check makes the name safe to put in double quotes in CREATE and DROP DATABASE.
    if (!DbConnection::isValidDatabaseName(name))
        throw DbError(DbCode::BadDatabaseName,
                      QStringLiteral("nome di database \"%1\" non valido: solo lettere, cifre e _").arg(name));
}

} // namespace

DbConnection connectTo(const DbServer& server, const QString& database, bool readSchema)
{
    DbConnection connection(server.backend);
    // status is not read afterwards; lastError reports any failure.
    qint32 status = 0;
    if (readSchema)
        connection.OpenConnection(server.host, server.user, server.password, database, server.port, status);
    else
        connection.OpenWithoutSchema(server.host, server.user, server.password, database, server.port, status);
    if (const std::optional<DbError> error = connection.lastError())
        throw DbError(error->number(), error->message(), QStringLiteral("collegamento a %1").arg(database),
                      error->database());
    return connection;
}

DbConnection connectToServer(const DbServer& server)
{
    // The schema is not read, because the maintenance database holds no version table.
    return connectTo(server, QStringLiteral("postgres"), false);
}

bool databaseExists(const DbServer& server, const QString& name)
{
    // The name is checked before it reaches a file path or a query.
    requireValidName(name);
    if (server.backend == DbBackend::Sqlite)
        return QFileInfo(sqliteFile(server, name)).isFile();
    const DbConnection maintenance = connectToServer(server);
    QSqlQuery query = maintenance.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
    return query.next();
}

void createDatabase(const DbServer& server, const QString& name, DatabaseKind kind)
{
    if (databaseExists(server, name)) {
        // One that cannot be used is reported as such, not as there and fine.
        connectTo(server, name);
        throw DbError(DbCode::DatabaseExists, QStringLiteral("database %1 exists already").arg(name));
    }

    if (server.backend == DbBackend::Sqlite) {
        // Built in a private folder and moved into place whole, so a failure leaves nothing behind.
        if (!QDir().mkpath(server.host))
            throw DbError(DbCode::StatementFailed, QStringLiteral("impossibile creare la cartella %1").arg(server.host));
        // The work folder lies inside the target folder, so the rename stays on one file system.
        // QTemporaryDir deletes the folder and its contents when it goes out of scope, also after
        // a throw.
        QTemporaryDir work(QDir(server.host).filePath(QStringLiteral(".creating-XXXXXX")));
        DbServer staging = server;
        staging.host = work.path();
        // The empty file is made first because opening refuses a database file that does not
        // exist.
        QFile file(sqliteFile(staging, name));
        if (!work.isValid() || !file.open(QIODevice::WriteOnly))
            throw DbError(DbCode::StatementFailed, QStringLiteral("impossibile scrivere in %1").arg(server.host));
        file.close();
        {
            // Opened without reading the schema, since no version table exists yet.
            DbConnection connection = connectTo(staging, name, false);
            connection.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            createTables(connection, kind);
            // Closed in its own scope before the rename moves the file.
            connection.CloseConnection();
        }
        // QFile::rename does not overwrite, so a database made meanwhile under that name is left
        // alone and this fails.
        if (!QFile::rename(file.fileName(), sqliteFile(server, name)))
            throw DbError(DbCode::StatementFailed, QStringLiteral("impossibile creare %1").arg(sqliteFile(server, name)));
        return;
    }

    DbConnection maintenance = connectToServer(server);
    // The name has been checked to be letters, digits and '_' only.
    const QString quoted = u'"' + name + u'"';
    maintenance.exec(QStringLiteral("CREATE DATABASE ") + quoted);
    try {
        DbConnection connection = connectTo(server, name, false);
        createTables(connection, kind);
        connection.CloseConnection();
    } catch (const DbError&) {
        // Drops the half-built database through the maintenance connection, then rethrows the
        // original error.
        maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted);
        throw;
    }
}
