#pragma once

#include "core/shell/Settings.h"

#include <QString>

// Backups are the user's own files. SQLite: a copy of the database file made inside one read
// transaction. PostgreSQL: pg_dump's custom format, made and read back by the server's own
// version of pg_dump and pg_restore. Both return what to report; failures throw AdminError or
// DbError with one line.
// An existing file is replaced only with force.
QString BackupDatabase(const AppSettings& settings, const QString& name, const QString& file, bool force);
// Puts the database back as the backup holds it. The backup is first restored beside the
// database and checked; the database is replaced only after that, in one step, so a failed or
// interrupted restore leaves it as it was. An existing database is replaced only with force.
QString RestoreDatabase(const AppSettings& settings, const QString& name, const QString& file, bool force);
