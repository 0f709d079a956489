#include "core/company/CompanyHeader.h"

#include "core/shell/SessionState.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

namespace {

constexpr HeaderField kFields[] = {
    {"Intesta", "txtFields(1)", 50, StoredAs::Typed},
    {"Indiriz", "txtFields(2)", 50, StoredAs::BlankToSpace},
    {"Cap", "txtFields(3)", 5, StoredAs::BlankToSpace},
    {"Citta", "txtFields(4)", 30, StoredAs::BlankToSpace},
    {"Prov", "txtFields(5)", 5, StoredAs::BlankToSpace},
    {"Piva", "txtFields(6)", 11, StoredAs::BlankToSpace},
    {"CodFisc", "txtFields(0)", 16, StoredAs::BlankToSpace},
    {"Titol", "txtFields(8)", 30, StoredAs::BlankToSpace},
    {"Tel", "Text1", 20, StoredAs::Typed},
    {"Tel2", "Text2", 20, StoredAs::Typed},
    {"Tel3", "Text3", 20, StoredAs::Typed},
    {"Cell1", "Text4", 20, StoredAs::Typed},
    {"Cell2", "Text5", 20, StoredAs::Typed},
    {"Fax", "Text6", 20, StoredAs::Typed},
    // The box under "E-mail:" holds the web site and the one under "Sito internet:" the
    // e-mail address; the printed documents rely on the columns as they are.
    {"Sito", "Text7", 50, StoredAs::Typed},
    {"Mail", "Text8", 40, StoredAs::Typed},
    {"NomeMitt", "Text9", 0, StoredAs::Typed},
    {"MailMitt", "Text10", 0, StoredAs::Typed},
    {"SMTP", "Text11", 0, StoredAs::Typed},
    {"NoteG", "Text21", 0, StoredAs::Typed},
    {"DocFisc", "Text23", 0, StoredAs::Typed},
    {"Privacy", "Text34", 100, StoredAs::Trimmed},
    {"ArcPath", "Text12", 0, StoredAs::Trimmed},
};

const QString kTable = QStringLiteral("intesta");
const QString kKey = QString::fromLatin1(Schema::HiddenKeyColumn);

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
    return text;
}

// The table normally holds one row; should it hold more, every reader takes the same one.
void openHeader(DbRecordset& header, const DbConnection& connection)
{
    OpenTable(header, connection, kTable, kKey);
}

const QString kTaxRegime = QLatin1String(TaxRegimeColumn);
const QString kPrivacyForm = QLatin1String(PrivacyFormColumn);

ShownValues readHeader(DbRecordset& header)
{
    ShownValues shown;
    for (const HeaderField& field : kFields)
        attempt([&] {
            shown.insert(QLatin1String(field.control),
                         header.Fields(QString::fromLatin1(field.column)).Value().toString());
        });
    attempt([&] {
        const QString regime = header.Fields(kTaxRegime).Value().toString().trimmed();
        shown.insert(QLatin1String(TaxRegimeBox), regime.isEmpty() ? QStringLiteral("RF01") : regime);
    });
    attempt([&] { shown.insert(QLatin1String(PrivacyFormBox), header.Fields(kPrivacyForm).Value().toInt() != 0); });
    return shown;
}

void writeHeader(DbRecordset& header, const QString& box, const QVariant& shown)
{
    for (const HeaderField& field : kFields)
        if (box == QLatin1String(field.control))
            header.Fields(QString::fromLatin1(field.column)).setValue(storedText(field.stored, shown.toString()));
    if (box == QLatin1String(TaxRegimeBox))
        header.Fields(kTaxRegime).setValue(shown.toString());
    else if (box == QLatin1String(PrivacyFormBox))
        header.Fields(kPrivacyForm).setValue(qint16(shown.toBool() ? 1 : 0));
}

} // namespace

std::span<const HeaderField> CompanyHeaderFields()
{
    return kFields;
}

HeaderValues ReadCompanyHeader()
{
    HeaderValues values;
    DbRecordset header;
    bool empty = true;
    if (attempt([&] {
            openHeader(header, Session().Connection);
            empty = header.Eof();
        }) ||
        empty)
        return values;
    for (const HeaderField& field : kFields) {
        const QString column = QLatin1String(field.column);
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
    return header.Eof() ? QVariant() : header.Fields(kKey).Value();
}

ShownRow::Binding CompanyHeaderBinding()
{
    return {kTable, kKey, readHeader, writeHeader};
}
