/*
 * Classifies a statement from its text alone. It checks whether the statement begins with the word
 * SELECT or VALUES, and whether it is a plain "SELECT [ALL] * FROM table" with an optional WHERE
 * or ORDER BY tail, whose table name it captures.
 */
#include "storage/StatementKind.h"

#include <QRegularExpression>

namespace {

bool startsWithWord(QStringView text, QStringView word)
{
    // The word must end there: "SELECTED" does not count, while "SELECT*" does.
    return text.startsWith(word, Qt::CaseInsensitive) &&
           (text.size() == word.size() || !(text[word.size()].isLetterOrNumber() || text[word.size()] == u'_'));
}

} // namespace

StatementKind classifyStatement(const QString& statement)
{
    const QStringView text = QStringView(statement).trimmed();
    StatementKind kind;
    kind.plainRead = startsWithWord(text, u"SELECT") || startsWithWord(text, u"VALUES");
    static const QRegularExpression whole(
        QStringLiteral(
            "^\\s*SELECT\\s+(ALL\\s+)?\\*\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(\\s+(WHERE|ORDER\\s+BY)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = whole.match(statement); match.hasMatch())
        kind.wholeTable = match.captured(2);
    return kind;
}
