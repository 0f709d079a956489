#pragma once

#include <QString>

// The failures the database libraries report, as the numbers of DbCode.
namespace ErrorMap {

// SQLite's extended result code, with the system's error number (errno) where it matters and
// the error's text, which names a failed CHECK.
int fromSqlite(int extended, int systemError, const QString& text);

// PostgreSQL's SQLSTATE. An empty one is an error of the client library or of Qt itself, which
// the connection looks into (StatementFailed here).
int fromPostgres(const QString& state);

// A SQLSTATE of a connection exception, or of the server shutting down or not yet accepting
// connections.
bool isConnectionState(const QString& state);

} // namespace ErrorMap
