#pragma once

#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <QHash>
#include <QString>
#include <optional>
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

// Every column, in the order a save writes them.
std::span<const HeaderField> CompanyHeaderFields();

// Texts by column name.
using HeaderTexts = QHash<QString, QString>;

// The texts of the current row, read anew from the database (a pending edit is dropped), as
// stored; a column without a value is left out. When the recordset has no current row a new
// row is begun, which the form then edits.
HeaderTexts LoadCompanyHeader(DbRecordset& header);

struct HeaderSaveResult {
    enum Kind { Saved, TooLong, NotSaved };
    Kind kind;
    std::optional<DbError> error; // why the row was not stored
};

// Writes every column into the current row of header, sets the session's ArchivePath from
// ArcPath and stores the row. A text too long for its column stops the save at that column.
// When the row is not stored, what was written into it is dropped again.
HeaderSaveResult SaveCompanyHeader(DbRecordset& header, const HeaderTexts& texts);
