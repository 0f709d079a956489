#pragma once

#include "storage/DbConnection.h"

// Where the databases live: for sqlite, host is the data folder.
struct DbServer {
    DbBackend backend = DbBackend::Sqlite;
    QString host;
    qint32 port = 32006;
    QString user;
    QString password;
};

enum class DatabaseKind { Central, Dealer };

// Opens a connection to one database of the server; throws DbError when that fails.
DbConnection connectTo(const DbServer& server, const QString& database);
bool databaseExists(const DbServer& server, const QString& name);
// Creates the database with all its tables and the schema version, or nothing at all:
// on any failure what was begun is removed again and the DbError is thrown.
void createDatabase(const DbServer& server, const QString& name, DatabaseKind kind);
