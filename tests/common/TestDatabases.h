#pragma once

#include "storage/DbAdmin.h"

#include <QList>
#include <QMetaType>
#include <QTestData>

Q_DECLARE_METATYPE(DbBackend)

// The databases tests run on: SQLite files in a temporary folder always, and the throwaway
// PostgreSQL server that scripts/test starts, named by VELTRIS_TEST_PG
// (postgresql://user:password@host:port). On CI that server is required.
namespace TestDatabases {

QList<DbBackend> backends();
DbServer server(DbBackend backend);
// A new dealer (or central) database with every table, under a name no other test uses.
QString createFresh(DbBackend backend, DatabaseKind kind = DatabaseKind::Dealer);
DbConnection freshDealer(DbBackend backend);
// What takes a database of the current version back to what the program of an older version
// made: its tables, columns and indexes, and its version row.
QStringList downgradeStatements(DbBackend backend, DatabaseKind kind, int version);

// While one lives, file permissions hold for this thread also when the tests run as root, who
// otherwise reads and writes any file: the capabilities that override them are set aside.
class FilePermissionsHold final {
public:
    FilePermissionsHold();
    ~FilePermissionsHold();
    Q_DISABLE_COPY_MOVE(FilePermissionsHold)

private:
    quint32 m_saved = 0;
};

// For _data functions: adds a "backend" column; addRow() names each row "<backend>: <case>".
void addBackendColumn();
QTestData& newRow(DbBackend backend, const char* name);

} // namespace TestDatabases
