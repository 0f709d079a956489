#pragma once

#include "storage/RowReader.h"

struct pg_conn;

// Runs a statement with bound values through libpq on the connection Qt's driver opened, and
// reads all its rows. One round trip, the values sent apart from the statement's text: Qt's
// driver prepares, executes and deallocates each bound statement, three round trips, with the
// values written into the EXECUTE. Throws DbError naming doing.
RowsRead readPostgresRows(const DbConnection& connection, pg_conn* pg, const QString& statement,
                          const QVariantList& binds, const QString& doing);
