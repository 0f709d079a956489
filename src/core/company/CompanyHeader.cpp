/*
 * Maps the company header table, intesta, onto the header form. The kFields table ties each text
 * column to a ShownHeader member, a box limit and a storing rule. readHeader, writeHeader,
 * Fields() and ReadCompanyHeader all walk that same table and add the tax-regime and privacy-form
 * columns by hand. CompanyHeaderBinding hands readHeader and writeHeader to ShownRow, while
 * ReadCompanyHeader and CompanyHeaderKey open a recordset of their own for callers outside the
 * form.
 */
#include "core/company/CompanyHeader.h"

#include "core/shell/SessionState.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <vector>

namespace {

using H = ShownHeader;
// Adding a text column takes one entry here; every reader and writer below picks it up in this
// order.
constexpr HeaderField kFields[] = {
    {"Intesta", &H::name, 50, StoredAs::Typed},
    {"Indiriz", &H::address, 50, StoredAs::BlankToSpace},
    {"Cap", &H::postalCode, 5, StoredAs::BlankToSpace},
    {"Citta", &H::city, 30, StoredAs::BlankToSpace},
    {"Prov", &H::province, 5, StoredAs::BlankToSpace},
    {"Piva", &H::vatNumber, 11, StoredAs::BlankToSpace},
    {"CodFisc", &H::fiscalCode, 16, StoredAs::BlankToSpace},
    {"Titol", &H::owner, 30, StoredAs::BlankToSpace},
    {"Tel", &H::phone1, 20, StoredAs::Typed},
    {"Tel2", &H::phone2, 20, StoredAs::Typed},
    {"Tel3", &H::phone3, 20, StoredAs::Typed},
    {"Cell1", &H::mobile1, 20, StoredAs::Typed},
    {"Cell2", &H::mobile2, 20, StoredAs::Typed},
    {"Fax", &H::fax, 20, StoredAs::Typed},
    {"Sito", &H::website, 50, StoredAs::Typed},
    {"Mail", &H::email, 40, StoredAs::Typed},
    {"NomeMitt", &H::senderName, 0, StoredAs::Typed},
    {"MailMitt", &H::senderEmail, 0, StoredAs::Typed},
    {"SMTP", &H::smtp, 0, StoredAs::Typed},
    {"NoteG", &H::dailyNotes, 0, StoredAs::Typed},
    {"DocFisc", &H::fiscalDocumentsPlace, 0, StoredAs::Typed},
    {"Privacy", &H::privacyOfficer, 100, StoredAs::Trimmed},
    {"ArcPath", &H::archivePath, 0, StoredAs::Trimmed},
};

const QString kTable = QStringLiteral("intesta");
const QString kKey = QString::fromLatin1(Schema::HiddenKeyColumn);

// Example: BlankToSpace stores "  " as " " but keeps " Via Roma" with its leading space, where
// Trimmed would store "Via Roma".
QString storedText(StoredAs stored, const QString& text)
{
    switch (stored) {
    case StoredAs::Typed:
        return text;
    case StoredAs::BlankToSpace:
        return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
    case StoredAs::Trimmed:
        return text.trimmed();
    }
    // Reached only by a value outside the enum; the text is then kept unchanged.
    return text;
}

// The table normally holds one row; should it hold more, every reader takes the same one.
void openHeader(DbRecordset& header, const DbConnection& connection)
{
    OpenTable(header, connection, kTable, kKey);
}

const QString kTaxRegime = QLatin1String(TaxRegimeColumn);
const QString kPrivacyForm = QLatin1String(PrivacyFormColumn);

ShownHeader readHeader(DbRecordset& header)
{
    ShownHeader shown;
    // Each column is read in its own attempt, so an unreadable column leaves only its box empty
    // and the rest still fill.
    for (const HeaderField& field : kFields)
        attempt([&] { shown.*field.value = header.Fields(QString::fromLatin1(field.column)).Value().toString(); });
    attempt([&] {
        const QString regime = header.Fields(kTaxRegime).Value().toString().trimmed();
        // A blank stored regime shows as RF01, the same default a new header starts with.
        shown.taxRegime = regime.isEmpty() ? QStringLiteral("RF01") : regime;
    });
    // Any nonzero stored value ticks the box, while writeHeader stores only 1 or 0.
    attempt([&] { shown.privacyNotice = header.Fields(kPrivacyForm).Value().toInt() != 0; });
    return shown;
}

// The field's name is its column.
void writeHeader(DbRecordset& header, const ShownHeader& shown, const QString& column)
{
    // Only the entry whose column matches the saved one is written, with that entry's storing
    // rule.
    for (const HeaderField& field : kFields)
        if (column == QLatin1String(field.column))
            header.Fields(column).setValue(storedText(field.stored, shown.*field.value));
    if (column == kTaxRegime)
        header.Fields(kTaxRegime).setValue(shown.taxRegime);
    else if (column == kPrivacyForm)
        header.Fields(kPrivacyForm).setValue(qint16(shown.privacyNotice ? 1 : 0));
}

} // namespace

std::span<const HeaderField> CompanyHeaderFields()
{
    return kFields;
}

std::span<const ShownField<ShownHeader>> ShownHeader::Fields()
{
    // Built once, on the first call, from kFields followed by the two choice columns.
    static const std::vector<ShownField<ShownHeader>> fields = [] {
        std::vector<ShownField<ShownHeader>> all;
        for (const HeaderField& field : kFields)
            all.push_back({field.column, field.value});
        all.push_back({TaxRegimeColumn, &H::taxRegime});
        all.push_back({PrivacyFormColumn, &H::privacyNotice});
        return all;
    }();
    return fields;
}

HeaderValues ReadCompanyHeader()
{
    HeaderValues values;
    DbRecordset header;
    bool empty = true;
    // attempt yields true on failure, so an open that throws and a table with no row both give an
    // empty result.
    if (attempt([&] {
            openHeader(header, Session().Connection);
            empty = header.Eof();
        }) ||
        empty)
        return values;
    for (const HeaderField& field : kFields) {
        const QString column = QLatin1String(field.column);
        // Values go in as stored, Null included, unlike readHeader, which turns them into text.
        attempt([&] { values.insert(column, header.Fields(column).Value()); });
    }
    for (const QString& column : {kTaxRegime, kPrivacyForm})
        attempt([&] { values.insert(column, header.Fields(column).Value()); });
    return values;
}

QVariant CompanyHeaderKey(const DbConnection& connection)
{
    DbRecordset header;
    openHeader(header, connection);
    // Without attempt here, a DbError from opening or reading reaches the caller.
    return header.Eof() ? QVariant() : header.Fields(kKey).Value();
}

ShownRow<ShownHeader>::Binding CompanyHeaderBinding()
{
    return {kTable, kKey, readHeader, writeHeader};
}
