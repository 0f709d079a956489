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

// What the company header form shows of the header: the text of each box. Fields() names each
// by its column of intesta.
struct ShownHeader {
    QString name;
    QString address;
    QString postalCode;
    QString city;
    QString province;
    QString vatNumber;
    QString fiscalCode;
    QString owner;
    QString phone1;
    QString phone2;
    QString phone3;
    QString mobile1;
    QString mobile2;
    QString fax;
    QString website;
    QString email;
    QString senderName;
    QString senderEmail;
    QString smtp;
    QString dailyNotes;
    QString fiscalDocumentsPlace;
    QString privacyOfficer;
    QString archivePath;
    // The two choices: the tax regime of the invoices and the privacy form printed (ticked, the
    // notice under Regulation (EU) 2016/679). A new header starts with RF01 and the tick.
    QString taxRegime = QStringLiteral("RF01");
    bool privacyNotice = true;

    static std::span<const ShownField<ShownHeader>> Fields();
};

// One column of the company header, the value of the form that shows it and how it is kept.
struct HeaderField {
    const char* column;
    QString ShownHeader::*value;
    int limit; // the box's maximum number of characters; 0 for none
    StoredAs stored;
};

// Every text column of the header with the box that shows it.
std::span<const HeaderField> CompanyHeaderFields();

// The columns of the two choices of the header: the tax regime of its invoices (a code, RF01
// when the column is empty) and the privacy form it prints (1: the notice under Regulation (EU)
// 2016/679; 0, the form of earlier versions, which a header stored before it could choose keeps).
inline constexpr char TaxRegimeColumn[] = "RegimeFiscale";
inline constexpr char PrivacyFormColumn[] = "PrivacyGDPR";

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
ShownRow<ShownHeader>::Binding CompanyHeaderBinding();
