#include "storage/OpenTable.h"

void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table, const QString& orderColumn)
{
    QString sql = QStringLiteral("SELECT * FROM ") + Schema::tableReference(connection.backend(), table);
    if (!orderColumn.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderColumn + QStringLiteral(" ASC");
    OpenTable(recordset, connection, table, sql, QVariantList());
}

void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table, const QString& statement,
               const QVariantList& binds)
{
    recordset = DbRecordset();
    recordset.CloseRecordset();
    recordset.OpenRs(connection, statement, binds, table);
}
