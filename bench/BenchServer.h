#pragma once

#include "storage/DbAdmin.h"

#include <QUrl>
#include <optional>

// The PostgreSQL server that VELTRIS_PG names (postgresql://user:password@host:port), if any.
inline std::optional<DbServer> BenchPostgresServer()
{
    const QUrl pg(qEnvironmentVariable("VELTRIS_PG"));
    if (pg.isEmpty() || !pg.isValid())
        return std::nullopt;
    return DbServer{DbBackend::Postgres, pg.host(), pg.port(5432), pg.userName(), pg.password()};
}
