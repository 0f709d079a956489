#pragma once

#include "storage/DbError.h"

#include <QString>

// What the user is told about a database failure, in Italian upper case, by error number: the
// one table every window uses to name the real cause, e.g.
// "IL VEICOLO NON E' STATO SALVATO: " + FailureCause(error).
QString FailureCause(const DbError& error);
