/*
 * Maps backends to and from their names. Parsing ignores case and accepts "postgresql" as well as
 * "postgres".
 */
#include "storage/DbBackend.h"

QString backendName(DbBackend backend)
{
    // Every backend other than Postgres is named "sqlite".
    return backend == DbBackend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

std::optional<DbBackend> backendFromName(QStringView name)
{
    if (name.compare(u"sqlite", Qt::CaseInsensitive) == 0)
        return DbBackend::Sqlite;
    if (name.compare(u"postgres", Qt::CaseInsensitive) == 0 || name.compare(u"postgresql", Qt::CaseInsensitive) == 0)
        return DbBackend::Postgres;
    return std::nullopt;
}
