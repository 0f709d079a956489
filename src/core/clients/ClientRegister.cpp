/*
 * Maps the CLIENTI table to the client register's boxes and walks a list of clients in surname
 * order. kFields pairs each column with its ShownClient member; the reader, the writer and
 * Fields() all go through it. Only the postal code is converted both ways: it is stored as an
 * Amount and shown as five zero-padded digits. The list functions work on a recordset opened by
 * OpenClientList, which holds only the hidden key and Cognome.
 */
#include "core/clients/ClientRegister.h"

#include "core/shell/CommonRoutines.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

namespace {

using C = ShownClient;
// Every member named here must be a QString, because readClient gets it with std::get<QString
// C::*>. The "Cap" entry must stay equal to kPostalCode, or the postal code is stored and shown as
// plain text.
constexpr ShownField<ShownClient> kFields[] = {
    {"RagioneSociale", &C::companyName},
    {"Cognome", &C::surname},
    {"Indirizzo", &C::address},
    {"Citta", &C::city},
    {"Cap", &C::postalCode},
    {"Provincia", &C::province},
    {"PIVA", &C::vatNumber},
    {"CodiceFiscale", &C::fiscalCode},
    {"Telefono", &C::phone},
    {"Cellulare", &C::mobile},
    {"Nome", &C::name},
    {"Fax", &C::fax},
    {"EMail", &C::email},
    {"Notee", &C::notes},
    // Where the exchange system delivers the client's electronic invoices.
    {"CodiceDestinatario", &C::recipientCode},
    {"PEC", &C::pec},
};

const QString kTable = QStringLiteral("CLIENTI");
// The table's hidden key column, used by the binding and by every lookup in the list.
const QString kKey = QString::fromLatin1(Schema::HiddenKeyColumn);
const QString kPostalCode = QStringLiteral("Cap");
// The minimum width the shown postal code is padded to with leading zeros; a longer number keeps
// all its digits.
constexpr int kPostalCodeDigits = 5;

// Every text passes through TextOf before it is stored. The postal code then becomes an Amount, so
// "00184" is stored as the number 184 and ClientText pads it back.
QVariant storedValue(const QString& column, const QString& text)
{
    // The postal code column holds a number; its leading zeros come back when it is shown.
    if (column == kPostalCode)
        return QVariant::fromValue(AmountOf(TextOf(text)));
    return TextOf(text);
}

ShownClient readClient(DbRecordset& row)
{
    ShownClient shown;
    for (const ShownField<ShownClient>& field : kFields) {
        const QString column = QLatin1String(field.name);
        // The member keeps its empty default unless the assignment inside attempt completes; each
        // value is shown through ClientText, the same function the boxes use.
        attempt([&] { shown.*std::get<QString C::*>(field.member) = ClientText(column, row.Fields(column).Value()); });
    }
    return shown;
}

// The field's name is its column.
void writeClient(DbRecordset& row, const ShownClient& shown, const QString& column)
{
    // A column outside kFields writes nothing, and the member's text is read back as a string
    // before conversion.
    for (const ShownField<ShownClient>& field : kFields)
        if (column == QLatin1String(field.name))
            row.Fields(column).setValue(storedValue(column, field.value(shown).toString()));
}

} // namespace

std::span<const ShownField<ShownClient>> ShownClient::Fields()
{
    return kFields;
}

QString ClientText(const QString& column, const QVariant& value)
{
    if (column != kPostalCode)
        return TextOf(value);
    const Amount code = AmountOf(value);
    // A code that converts to the zero Amount, including an empty column, shows as nothing.
    if (code == Amount{})
        return {};
    // Only a positive whole number is padded: units of 184 × Amount::Scale give arg(184, 5, 10,
    // '0') = "00184". A fraction or a negative value falls back to TextOf.
    if (code.units % Amount::Scale == 0 && code.units > 0)
        return QStringLiteral("%1").arg(code.units / Amount::Scale, kPostalCodeDigits, 10, QLatin1Char('0'));
    return TextOf(value);
}

// The binding pairs CLIENTI and its hidden key with readClient and writeClient.
ShownRow<ShownClient>::Binding ClientBinding()
{
    return {kTable, kKey, readClient, writeClient};
}

void OpenClientList(DbRecordset& list, const DbConnection& connection)
{
    // Only the key and Cognome are selected, ordered by surname and then Nome. ClientKeyAt,
    // ClientRowOf and FindClient rely on these two columns. Schema::tableReference gives the table
    // name for the connection's backend.
    OpenTable(list, connection, QString(),
              QStringLiteral("SELECT %1, Cognome FROM %2 ORDER BY Cognome, Nome")
                  .arg(kKey, Schema::tableReference(connection.backend(), kTable)),
              {});
}

QVariant ClientKeyAt(DbRecordset& list, int row)
{
    // The key column is looked up by name on every call.
    return list.valueAt(row, list.columnIndex(kKey));
}

int ClientRowOf(DbRecordset& list, const QVariant& key)
{
    // RowOfKey does the search on the key column; the -1 for a missing key comes from it.
    return RowOfKey(list, kKey, key);
}

std::optional<int> FindClient(DbRecordset& list, const QString& surname)
{
    // A surname that TextOf leaves empty finds nothing, but the comparison below uses surname as
    // given.
    if (TextOf(surname).isEmpty())
        return std::nullopt;
    const int column = list.columnIndex(u"Cognome");
    const int rows = list.rowCount();
    // A linear scan from the top, so when several clients share a surname the first in
    // surname-then-Nome order wins.
    for (int row = 0; row < rows; ++row)
        if (list.valueAt(row, column).toString() == surname)
            return row;
    return std::nullopt;
}
