#pragma once

#include "storage/Schema.h"

#include <QString>

// How a recordset treats a statement, judged from its text alone.

// A plain SELECT (or VALUES) only reads: it is run when its rows are first needed, so that a
// recordset opened to add rows never reads the table. Any other statement, a WITH among them
// (it may write), runs at once, and the driver tells whether it answered with rows.
bool runsLater(const QString& statement);

// "SELECT [ALL] * FROM <table>", perhaps with WHERE and ORDER BY: its columns are the table's
// own, in the table's order, known without reading a row.
bool readsWholeTable(const QString& statement, const TableDef& table);
