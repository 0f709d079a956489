#include "core/clients/ClientRegister.h"

#include "core/shell/CommonRoutines.h"
#include "storage/Attempt.h"

namespace {

constexpr ClientField kFields[] = {
    {"RagioneSociale", 8}, {"Cognome", 16}, {"Indirizzo", 17},     {"Citta", 3},     {"Cap", 0},
    {"Provincia", 12},     {"PIVA", 11},    {"CodiceFiscale", 22}, {"Telefono", 13}, {"Cellulare", 1},
    {"Nome", 2},           {"Fax", 6},      {"EMail", 19},         {"Notee", 9},
};

const QString kPostalCode = QStringLiteral("Cap");
constexpr int kPostalCodeDigits = 5;

// What a failing save step leads to, by error number; every other number stops the save.
enum class OnError { AddRowAndRetry, Stop };
struct ErrorRule {
    int number;
    OnError action;
};
constexpr ErrorRule kSaveRules[] = {
    {DbCode::NoCurrentRow, OnError::AddRowAndRetry},
};

OnError ruleFor(const DbError& error)
{
    for (const ErrorRule& rule : kSaveRules)
        if (rule.number == error.number())
            return rule.action;
    return OnError::Stop;
}

// Runs one save step; a missing current row is answered with a new row and one more try.
template <typename Step> std::optional<DbError> saveStep(DbRecordset& clients, Step step)
{
    std::optional<DbError> error = attempt(step);
    if (error && ruleFor(*error) == OnError::AddRowAndRetry) {
        if (const auto added = attempt([&] { clients.AddNew(); }))
            return added;
        error = attempt(step);
    }
    return error;
}

QVariant storedValue(const QString& column, const QString& text)
{
    // The postal code column holds a number; its leading zeros come back when it is shown.
    if (column == kPostalCode)
        return QVariant::fromValue(AmountOf(TextOf(text)));
    return TextOf(text);
}

// After a save refused because another workstation changed or deleted the row: the row as it
// is now becomes current, or none when it is gone, so that the next save does not fail again.
void readRowAgain(DbRecordset& clients)
{
    const auto key = [&clients] { return clients.Fields(QString::fromLatin1(Schema::HiddenKeyColumn)).Value(); };
    std::optional<QVariant> current;
    attempt([&] { current = key(); });
    attempt([&] { clients.CancelUpdate(); });
    attempt([&] {
        clients.Requery();
        clients.MoveFirst();
        while (!clients.Eof() && (!current || key() != *current))
            clients.MoveNext();
    });
}

} // namespace

std::span<const ClientField> ClientFields()
{
    return kFields;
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

ClientTexts ReadClient(DbRecordset& clients)
{
    ClientTexts texts;
    bool atEnd = true;
    attempt([&] { atEnd = clients.Eof(); });
    if (atEnd)
        return texts;
    for (const ClientField& field : kFields) {
        const QString column = QLatin1String(field.column);
        attempt([&] { texts.insert(column, ClientText(column, clients.Fields(column).Value())); });
    }
    return texts;
}

bool FindClient(DbRecordset& clients, const QString& surname)
{
    if (TextOf(surname).isEmpty())
        return false;
    bool found = false;
    attempt([&] {
        if (clients.RecordCount() <= 0)
            return;
        clients.MoveFirst();
        while (!clients.Eof()) {
            // A row whose surname cannot be read ends the search there.
            if (clients.Fields(u"Cognome").Value().toString() == surname) {
                found = true;
                return;
            }
            clients.MoveNext();
        }
    });
    return found;
}

ClientSaveResult SaveClient(DbRecordset& clients, const ClientTexts& texts)
{
    for (const ClientField& field : kFields) {
        const QString column = QLatin1String(field.column);
        const QVariant value = storedValue(column, texts.value(column));
        if (const auto error = saveStep(clients, [&] { clients.Fields(column).setValue(value); }))
            return {false, column, error};
    }
    if (const auto error = saveStep(clients, [&] { clients.Update(); })) {
        if (error->number() == DbCode::RowChanged)
            readRowAgain(clients);
        return {false, QString(), error};
    }
    return {true, QString(), std::nullopt};
}
