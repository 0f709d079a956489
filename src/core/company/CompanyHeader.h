#pragma once

#include "core/shell/ShownRow.h"

#include <QHash>
#include <QString>
#include <span>

// How a save writes a box's text into its column.
enum class StoredAs {
    Typed,        // unchanged
    BlankToSpace, // a single space for a blank text, else unchanged
    Trimmed,      // without leading and trailing spaces
};

// One column of the company header and the box of the form that shows it.
struct HeaderField {
    const char* column;
    const char* control;
    int limit; // the box's maximum number of characters; 0 for none
    StoredAs stored;
};

// Every column of the header with the box that shows it.
std::span<const HeaderField> CompanyHeaderFields();

// Values by column name.
using HeaderValues = QHash<QString, QVariant>;

// The company header as stored (the first row of intesta), read through a recordset of its own
// on the session's connection: each column's value by its name as CompanyHeaderFields() spells
// it. Empty when the table has no row or cannot be read; a column that cannot be read is left
// out.
HeaderValues ReadCompanyHeader();

// The key of the header row; Null when the table has none. Throws DbError.
QVariant CompanyHeaderKey(const DbConnection& connection);

// How the form shows the header (each box's text as stored, a column without a value as an
// empty box) and writes a box back (typed, blank-to-space or trimmed).
ShownRow::Binding CompanyHeaderBinding();
