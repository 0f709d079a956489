#pragma once

#include <QString>

// What a recordset must know of a statement before it sends it.
struct StatementKind {
    // A plain SELECT (or VALUES) only reads: it is run when its rows are first needed, so that a
    // recordset opened to add rows never reads the table. Any other statement, a WITH among them
    // (it may write), runs at once, and the driver tells whether it answered with rows.
    bool plainRead = false;
    // For "SELECT [ALL] * FROM <table>", perhaps with WHERE and ORDER BY, the table as written
    // (without its quotes): the columns are the table's own, in the table's order, known without
    // reading a row. Empty for any other statement.
    QString wholeTable;
};

// Looks at the statement's text only; never fails, whatever the text.
StatementKind classifyStatement(const QString& statement);
