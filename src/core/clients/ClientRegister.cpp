#include "core/clients/ClientRegister.h"

#include "core/shell/CommonRoutines.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

namespace {

constexpr ClientField kFields[] = {
    {"RagioneSociale", 8},
    {"Cognome", 16},
    {"Indirizzo", 17},
    {"Citta", 3},
    {"Cap", 0},
    {"Provincia", 12},
    {"PIVA", 11},
    {"CodiceFiscale", 22},
    {"Telefono", 13},
    {"Cellulare", 1},
    {"Nome", 2},
    {"Fax", 6},
    {"EMail", 19},
    {"Notee", 9},
    // Where the exchange system delivers the client's electronic invoices.
    {"CodiceDestinatario", 23},
    {"PEC", 24},
};

const QString kTable = QStringLiteral("CLIENTI");
const QString kKey = QString::fromLatin1(Schema::HiddenKeyColumn);
const QString kPostalCode = QStringLiteral("Cap");
constexpr int kPostalCodeDigits = 5;

QVariant storedValue(const QString& column, const QString& text)
{
    // The postal code column holds a number; its leading zeros come back when it is shown.
    if (column == kPostalCode)
        return QVariant::fromValue(AmountOf(TextOf(text)));
    return TextOf(text);
}

ShownValues readClient(DbRecordset& row)
{
    ShownValues shown;
    for (const ClientField& field : kFields) {
        const QString column = QLatin1String(field.column);
        attempt([&] { shown.insert(ClientBox(field), ClientText(column, row.Fields(column).Value())); });
    }
    return shown;
}

void writeClient(DbRecordset& row, const QString& box, const QVariant& shown)
{
    for (const ClientField& field : kFields)
        if (ClientBox(field) == box) {
            const QString column = QLatin1String(field.column);
            row.Fields(column).setValue(storedValue(column, shown.toString()));
        }
}

} // namespace

std::span<const ClientField> ClientFields()
{
    return kFields;
}

QString ClientBox(const ClientField& field)
{
    return QStringLiteral("txtFields(%1)").arg(field.box);
}

QString ClientText(const QString& column, const QVariant& value)
{
    if (column != kPostalCode)
        return TextOf(value);
    const Amount code = AmountOf(value);
    if (code == Amount{})
        return {};
    if (code.units % Amount::Scale == 0 && code.units > 0)
        return QStringLiteral("%1").arg(code.units / Amount::Scale, kPostalCodeDigits, 10, QLatin1Char('0'));
    return TextOf(value);
}

ShownRow::Binding ClientBinding()
{
    return {kTable, kKey, readClient, writeClient};
}

void OpenClientList(DbRecordset& list, const DbConnection& connection)
{
    OpenTable(list, connection, QString(),
              QStringLiteral("SELECT %1, Cognome FROM %2 ORDER BY Cognome, Nome")
                  .arg(kKey, Schema::tableReference(connection.backend(), kTable)),
              {});
}

QVariant ClientKeyAt(DbRecordset& list, int row)
{
    return list.valueAt(row, list.columnIndex(kKey));
}

int ClientRowOf(DbRecordset& list, const QVariant& key)
{
    return RowOfKey(list, kKey, key);
}

std::optional<int> FindClient(DbRecordset& list, const QString& surname)
{
    if (TextOf(surname).isEmpty())
        return std::nullopt;
    const int column = list.columnIndex(u"Cognome");
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row)
        if (list.valueAt(row, column).toString() == surname)
            return row;
    return std::nullopt;
}
