#pragma once

#include "storage/DbAdmin.h"
#include "storage/DbError.h"

#include <QString>

// What the user is told about a database failure, in Italian upper case, by error number: the
// one table every window uses to name the real cause, e.g.
// "IL VEICOLO NON E' STATO SALVATO: " + FailureCause(error).
QString FailureCause(const DbError& error);

// Why a database could not be opened or read, naming where it lives: the SQLite file (or its
// folder) with what is wrong with it, or the PostgreSQL server.
QString DatabaseFailure(const DbServer& server, const QString& database, const DbError& error);
