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
