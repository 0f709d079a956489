/*
 * Opens recordsets on a table or on a caller's statement, and writes batches of new rows. Both
 * OpenTable overloads end in OpenRs on a recordset that was reset first. AppendRows checks every
 * column against the schema, then sends multi-row INSERTs through readRows, each holding at most
 * MaxBoundValues bound values.
 */
#include "storage/OpenTable.h"

#include "storage/ColumnValues.h"
#include "storage/RowReader.h"

#include <algorithm>

namespace {

// Bound values one statement takes at most; both backends allow far more.
constexpr qsizetype MaxBoundValues = 30000;

} // namespace

void OpenTable(DbRecordset& recordset, const DbConnection& connection, const QString& table, const QString& orderColumn)
{
    QString sql = QStringLiteral("SELECT * FROM ") + Schema::tableReference(connection.backend(), table);
    // An order column of only spaces counts as blank, so no ORDER BY is added.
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

void AppendRows(const DbConnection& connection, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows)
{
    const TableDef* def = Schema::findTable(table);
    if (!def)
        throw DbError(DbCode::StatementFailed, QStringLiteral("no table named %1").arg(table));
    std::vector<const ColumnDef*> kinds;
    QStringList names; // as the schema spells them
    for (const QString& name : columns) {
        const ColumnDef* column = def->column(name);
        // Unknown columns, the key column and the row-version column are refused before anything
        // is sent, since the table itself gives each row its key.
        if (!column || column == &def->keyDef ||
            name.compare(QLatin1String(Schema::RowVersionColumn), Qt::CaseInsensitive) == 0)
            throw DbError(DbCode::RowNotLocatable, QStringLiteral("column %1 cannot be written").arg(name));
        kinds.push_back(column);
        names << QLatin1String(column->name);
    }
    const QString doing = QStringLiteral("adding rows to ") + table;
    const QString into = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(Schema::tableReference(connection.backend(), table), names.join(QLatin1String(", ")));
    // One placeholder group, such as "(?,?,?)" for three columns, repeated count times in each
    // statement.
    const QString marks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    // Rows per statement: with 7 columns, 30000 / 7 gives 4285, so 10000 rows go out as 4285, 4285
    // and 1430. More than 30000 columns still give one row per statement.
    const qsizetype perStatement = std::max<qsizetype>(1, MaxBoundValues / std::max<qsizetype>(1, columns.size()));
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const qsizetype count = std::min(perStatement, rows.size() - first);
        QVariantList binds;
        binds.reserve(count * columns.size());
        for (qsizetype r = first; r < first + count; ++r) {
            if (rows[r].size() != columns.size())
                throw DbError(
                    DbCode::StatementFailed,
                    QStringLiteral("a row of %1 values for %2 columns").arg(rows[r].size()).arg(columns.size()), doing);
            for (qsizetype c = 0; c < columns.size(); ++c)
                binds << ColumnValues::toStorage(connection.backend(),
                                                 ColumnValues::normalised(*kinds[size_t(c)], rows[r][c]));
        }
        // The INSERT goes through readRows, and whatever it returns is not used.
        readRows(connection, into + QStringList(count, marks).join(u','), binds);
    }
}
