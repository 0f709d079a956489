#pragma once

#include "storage/DbConnection.h"

#include <QSqlDatabase>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The state DbConnection's copies share; for the files of the storage layer only.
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
    pg_conn* pg = nullptr; // libpq's connection under Qt's PostgreSQL driver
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
