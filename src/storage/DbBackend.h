/*
 * The two database backends and their name conversions.
 */
#pragma once

#include <QString>
#include <optional>

enum class DbBackend { Sqlite, Postgres };

QString backendName(DbBackend backend);
std::optional<DbBackend> backendFromName(QStringView name);
