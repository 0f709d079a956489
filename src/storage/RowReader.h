#pragma once

#include "storage/DbConnection.h"
#include "storage/PackedRows.h"

#include <QSqlQuery>
#include <QStringList>
#include <optional>

// What running a statement gave: its rows packed here, or a result the driver holds on the
// client (PostgreSQL), to be read in place.
struct RowsRead {
    bool hasRows = false; // the statement answered with rows, if only none
    QStringList names;    // its columns, as Qt's driver names them
    PackedRows rows;
    std::optional<QSqlQuery> query;
    int count = 0;
    int affected = 0; // rows a statement without rows changed

    QVariant value(int row, int column)
    {
        if (!query)
            return rows.value(row, column);
        query->seek(row);
        return query->value(column);
    }
};

// Runs a statement with bound values on the connection, reopening a lost one first, and reads
// all its rows: one round trip to a server. Throws DbError naming doing (else the statement).
RowsRead readRows(const DbConnection& connection, const QString& statement, const QVariantList& binds,
                  const QString& doing = {});
