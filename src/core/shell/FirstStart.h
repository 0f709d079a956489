#pragma once

#include "core/shell/Settings.h"

#include <optional>

// The first start on the embedded database: a data folder without the central database gets
// it, with the guest dealer and its demo data, so that a new user can log in as the guest
// straight from the menu entry. Nothing happens on PostgreSQL, where databases are made only
// with veltris-admin, nor when the central database is there. Returns the failure of a first
// start that could not be completed; nothing half-made is left behind.
std::optional<DbError> CreateFirstStartDatabases(const AppSettings& settings);
