#include "storage/StatementKind.h"

#include <QRegularExpression>

bool runsLater(const QString& statement)
{
    const QStringView text = QStringView(statement).trimmed();
    auto startsWith = [&](QStringView word) {
        return text.startsWith(word, Qt::CaseInsensitive) &&
               (text.size() == word.size() || !(text[word.size()].isLetterOrNumber() || text[word.size()] == u'_'));
    };
    return startsWith(u"SELECT") || startsWith(u"VALUES");
}

bool readsWholeTable(const QString& statement, const TableDef& table)
{
    static const QRegularExpression whole(
        QStringLiteral(
            "^\\s*SELECT\\s+(ALL\\s+)?\\*\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(\\s+(WHERE|ORDER\\s+BY)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = whole.match(statement);
    return match.hasMatch() && match.capturedView(2).compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0;
}
