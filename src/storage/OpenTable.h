#pragma once

#include "storage/DbRecordset.h"

// The one way forms open a table or send a statement; the caller's recordset is replaced by a
// new one. Rows added, changed or deleted through it are written to table (none when it is
// empty); the table is never taken from the statement's text. Failures reach the caller as
// DbError.

// "SELECT * FROM <table>", with " ORDER BY <orderColumn> ASC" when orderColumn is not blank.
void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table,
               const QString& orderColumn = QString());

// The statement unchanged, with the values typed by the user bound in place of its '?'.
void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table, const QString& statement,
               const QVariantList& binds);

// Adds rows to table in as few statements as it takes (one for any number a form saves):
// rows[r][c] is the value of columns[c], checked and stored as the recordset stores what it
// adds. The table gives each row its key, in the order of rows. Nothing is sent for no rows.
void AppendRows(const DbConnection& connection, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows);
