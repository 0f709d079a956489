#pragma once

#include "storage/DbBackend.h"
#include "storage/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

// What the program says differently to SQLite and to PostgreSQL. Everything else it sends is
// the same on both.
namespace SqlDialect {

// The table name as the statements of the backend must spell it.
QString tableReference(DbBackend backend, const QString& table);

// A column's type in CREATE TABLE and ALTER TABLE ... ADD COLUMN, with what enforces its limit.
QString columnType(DbBackend backend, const ColumnDef& column);

// What a new table needs besides CREATE TABLE and its indexes so that reserveKey works at once.
QStringList keySequenceStatements(DbBackend backend, const TableDef& table);

// Draws the key of a new row of the table from the server, so that it stays the row's own
// whatever other connections add meanwhile. doing is what the caller was doing, for errors.
// Throws DbError.
QVariant reserveKey(const DbConnection& connection, const TableDef& table, const QString& doing);

// The statement that begins a transaction.
QString beginTransaction(DbBackend backend);

// What follows a SELECT, inside a transaction, so that the rows read stay as they are until it
// ends: another connection that wants them waits.
QString lockForUpdate(DbBackend backend);

// The statements that list what a database holds, besides the server's own: its tables' columns
// as rows (table, column), and its triggers and views as rows (kind, name), the kind being
// "trigger" or "view". A table outside PostgreSQL's schema "public" is named "schema.table".
struct Catalog {
    QString columns;
    QString triggersAndViews;
    // Each index a table of the program's has: its name and 1 when it is unique.
    QString indexes;
};
Catalog catalog(DbBackend backend);

} // namespace SqlDialect
