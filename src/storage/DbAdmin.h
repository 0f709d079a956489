#pragma once

#include "storage/DbConnection.h"
#include "storage/Schema.h"

// Where the databases live: for sqlite, host is the data folder.
struct DbServer {
    DbBackend backend = DbBackend::Sqlite;
    QString host;
    qint32 port = 32006;
    QString user;
    QString password;
};

// Opens a connection to one database of the server; throws DbError when that fails. The schema
// version is read at once, and an older database upgraded, unless readSchema is false (a
// database whose tables are not made yet, or one looked at as it is).
DbConnection connectTo(const DbServer& server, const QString& database, bool readSchema = true);
// PostgreSQL's own maintenance database, where databases are created, looked up and dropped.
DbConnection connectToServer(const DbServer& server);
bool databaseExists(const DbServer& server, const QString& name);
// Creates the database with all its tables and the schema version, or nothing at all:
// on any failure what was begun is removed again and the DbError is thrown. A database of that
// name that is there already fails with DatabaseExists when it opens as usual, and otherwise
// with the reason it does not (DatabaseDamaged, DatabaseUnreadable, DatabaseReadOnly, ...).
void createDatabase(const DbServer& server, const QString& name, DatabaseKind kind);
