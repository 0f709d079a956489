#pragma once

#include "storage/DbRecordset.h"

// The one way forms open a table or send a statement. The caller's recordset is replaced by a
// new one: "SELECT * FROM <table>", with " ORDER BY <orderColumn> ASC" when orderColumn is not
// blank, or the given statement unchanged (table and order column are then ignored).
// Failures reach the caller as DbError.
void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table, const QString& statement,
               const QString& orderColumn);
inline void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table)
{
    OpenTable(recordset, connection, table, QString(), QString());
}

// The same for a statement that takes values typed by the user, bound in place of its '?'.
// (Four arguments always mean this form, so a braced value list never passes for a statement.)
void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& statement,
               const QVariantList& binds);
