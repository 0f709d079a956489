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

// Every text column of the header with the box that shows it.
std::span<const HeaderField> CompanyHeaderFields();

// The two choices of the header and the controls that show them: the tax regime of its
// invoices (a code, RF01 when the column is empty) and the privacy form it prints (a tick: the
// notice under Regulation (EU) 2016/679; unticked, the form of earlier versions, which a
// header stored before it could choose keeps). A new header starts with RF01 and the tick.
inline constexpr char TaxRegimeColumn[] = "RegimeFiscale";
inline constexpr char TaxRegimeBox[] = "cmbRegimeFiscale";
inline constexpr char PrivacyFormColumn[] = "PrivacyGDPR";
inline constexpr char PrivacyFormBox[] = "chkPrivacyGDPR";

// Values by column name.
using HeaderValues = QHash<QString, QVariant>;

// The company header as stored (the first row of intesta), read through a recordset of its own
// on the session's connection: each column's value by its name as CompanyHeaderFields() spells
// it, and the two choices. Empty when the table has no row or cannot be read; a column that
// cannot be read is left out.
HeaderValues ReadCompanyHeader();

// The key of the header row; Null when the table has none. Throws DbError.
QVariant CompanyHeaderKey(const DbConnection& connection);

// How the form shows the header (each box's text as stored, a column without a value as an
// empty box; the two choices) and writes a box back (typed, blank-to-space or trimmed).
ShownRow::Binding CompanyHeaderBinding();
