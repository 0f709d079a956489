#pragma once

#include "storage/RowReader.h"

struct sqlite3;

// Reads a statement's rows through SQLite's own handle on the connection (see
// DbConnection::sqliteHandle), with its values bound and its columns named as Qt's driver would,
// so that both ways find and show the same rows. Throws DbError naming doing.
RowsRead readSqliteRows(const DbConnection& connection, sqlite3* db, const QString& sql, const QVariantList& binds,
                        const QString& doing);
