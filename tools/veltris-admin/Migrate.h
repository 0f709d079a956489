#pragma once

#include "storage/DbAdmin.h"

#include <QString>

// Copies the dealer database `name` and the accounts of the central database `central` from
// the SQLite files of `from` (a data folder) to the PostgreSQL server `to`: every table, key
// and row version as they are, each key sequence moved past the highest key it gave out.
// The dealer database must not exist on the server; its rows are copied in one transaction
// and a failure leaves nothing behind. When the server holds the central database already,
// the accounts of this dealer that it lacks are added to it. Returns what to report.
QString MigrateToServer(const DbServer& from, const DbServer& to, const QString& central, const QString& name);
