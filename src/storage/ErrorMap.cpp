/*
 * Turns the error reports of SQLite and PostgreSQL into DbCode numbers. fromSqlite checks the full
 * extended code first and only then the primary code. fromPostgres compares SQLSTATE strings,
 * testing exact ones before the class prefixes that would otherwise swallow them. Both fall back
 * to StatementFailed when nothing matches.
 */
#include "storage/ErrorMap.h"

#include "storage/DbError.h"

#include <QRegularExpression>
#include <cerrno>
#include <sqlite3.h>

namespace {

bool isPermissionError(int systemError)
{
    return systemError == EACCES || systemError == EPERM;
}

// A failed CHECK on SQLite names the constraint by its expression; the length limits of the
// column types (SqlDialect::columnType) read "length(<column>) <= <limit>".
bool isLengthCheck(const QString& text)
{
    // Matches, for instance, "length(name) <= 40" anywhere in the message; the static expression
    // is compiled only once.
    static const QRegularExpression lengthCheck(QStringLiteral("\\blength\\(\\w+\\) <= \\d+"));
    return lengthCheck.match(text).hasMatch();
}

} // namespace

namespace ErrorMap {

int fromSqlite(int extended, int systemError, const QString& text)
{
    // Exact extended codes go first; any other constraint subtype falls through to the primary
    // code below and becomes RuleViolated.
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbCode::DuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return DbCode::NullNotAllowed;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return DbCode::RelatedRowMissing;
    case SQLITE_CONSTRAINT_CHECK:
        return isLengthCheck(text) ? DbCode::ValueTooLong : DbCode::RuleViolated;
    }
    // The low eight bits of an extended code are SQLite's primary result code, so every extended
    // I/O error lands under SQLITE_IOERR.
    switch (extended & 0xff) {
    case SQLITE_CONSTRAINT:
        return DbCode::RuleViolated;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbCode::DatabaseBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbCode::DatabaseDamaged;
    case SQLITE_READONLY:
        return DbCode::DatabaseReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbCode::DatabaseUnreadable;
    case SQLITE_MISMATCH:
        return DbCode::ConversionFailed;
    case SQLITE_FULL:
        return DbCode::DiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        // A full disk or an exhausted quota can surface as an open or I/O failure, and only the
        // errno tells it apart.
        if (systemError == ENOSPC || systemError == EDQUOT)
            return DbCode::DiskFull;
        // The file went away beneath the connection, or cannot be reached at all.
        return isPermissionError(systemError) ? DbCode::DatabaseUnreadable : DbCode::ConnectionFailed;
    }
    return DbCode::StatementFailed;
}

bool isConnectionState(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

int fromPostgres(const QString& state)
{
    // Each exact code of a class is tested before that class's prefix: 23505, if checked after the
    // "23" test, would come back as RuleViolated.
    if (state == QLatin1String("23505"))
        return DbCode::DuplicateKey;
    if (state == QLatin1String("23502"))
        return DbCode::NullNotAllowed;
    if (state == QLatin1String("23503"))
        return DbCode::RelatedRowMissing;
    if (state.startsWith(QLatin1String("23")))
        return DbCode::RuleViolated;
    // Likewise 22001 has to precede the "22" prefix below, or a too-long value would read as
    // ConversionFailed.
    if (state == QLatin1String("22001"))
        return DbCode::ValueTooLong;
    if (state == QLatin1String("53100"))
        return DbCode::DiskFull;
    if (state.startsWith(QLatin1String("22")))
        return DbCode::ConversionFailed;
    if (isConnectionState(state))
        return DbCode::ConnectionFailed;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03") ||
        state == QLatin1String("55006"))
        return DbCode::DatabaseBusy;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return DbCode::DatabaseDamaged;
    if (state == QLatin1String("42501"))
        return DbCode::DatabaseUnreadable;
    if (state == QLatin1String("25006"))
        return DbCode::DatabaseReadOnly;
    return DbCode::StatementFailed;
}

} // namespace ErrorMap
