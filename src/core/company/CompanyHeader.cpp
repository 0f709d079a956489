#include "core/company/CompanyHeader.h"

#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "storage/Attempt.h"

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

// What a failing save step leads to, by error number; any other number goes on with the
// next step, except for the final Update, whose failure means the row was not stored.
enum class OnError { AddRowAndRetry, Retry, StopWithSizeAlert, GoOn };
struct ErrorRule {
    int number;
    OnError action;
};
constexpr ErrorRule kSaveRules[] = {
    {DbCode::NoCurrentRow, OnError::AddRowAndRetry},
    {DbCode::NothingToUpdate, OnError::Retry},
    {DbCode::ValueTooLong, OnError::StopWithSizeAlert},
};
// A step that keeps failing with 3020 or 3021 is tried once more, not for ever.
constexpr int kRetries = 1;

OnError ruleFor(const DbError& error)
{
    for (const ErrorRule& rule : kSaveRules)
        if (rule.number == error.number())
            return rule.action;
    return OnError::GoOn;
}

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

// Runs one save step under the rules; the error it ends with, if any.
template <typename Step> std::optional<DbError> saveStep(DbRecordset& header, Step step)
{
    for (int tries = 0;; ++tries) {
        std::optional<DbError> error = attempt(step);
        if (!error)
            return error;
        const OnError action = ruleFor(*error);
        if (tries == kRetries || (action != OnError::AddRowAndRetry && action != OnError::Retry))
            return error;
        if (action == OnError::AddRowAndRetry)
            attempt([&] { header.AddNew(); });
    }
}

// A save that did not store the row leaves nothing pending in the shared recordset, which the
// main window and the documents read: the texts stay in the form for another try.
HeaderSaveResult notStored(DbRecordset& header, HeaderSaveResult::Kind kind, const DbError& error)
{
    attempt([&] { header.CancelUpdate(); });
    return {kind, error};
}

} // namespace

std::span<const HeaderField> CompanyHeaderFields()
{
    return kFields;
}

HeaderTexts LoadCompanyHeader(DbRecordset& header)
{
    // The row as stored now, also when another workstation has changed it meanwhile.
    attempt([&] { header.Requery(); });
    HeaderTexts texts;
    for (const HeaderField& field : kFields) {
        const QString column = QLatin1String(field.column);
        const auto error = attempt([&] {
            const QVariant value = header.Fields(column).Value();
            if (!value.isNull())
                texts.insert(column, value.toString());
        });
        if (error && error->number() == DbCode::NoCurrentRow)
            attempt([&] { header.AddNew(); });
    }
    return texts;
}

HeaderSaveResult SaveCompanyHeader(DbRecordset& header, const HeaderTexts& texts)
{
    for (const HeaderField& field : kFields) {
        const QString column = QLatin1String(field.column);
        const QString value = storedText(field.stored, texts.value(column));
        const auto error = saveStep(header, [&] { header.Fields(column).setValue(value); });
        if (error && ruleFor(*error) == OnError::StopWithSizeAlert)
            return notStored(header, HeaderSaveResult::TooLong, *error);
    }
    Session().ArchivePath = ArchiveFolder(texts.value(QStringLiteral("ArcPath")));
    const auto error = saveStep(header, [&] { header.Update(); });
    if (!error)
        return {HeaderSaveResult::Saved, std::nullopt};
    return notStored(
        header, ruleFor(*error) == OnError::StopWithSizeAlert ? HeaderSaveResult::TooLong : HeaderSaveResult::NotSaved,
        *error);
}
