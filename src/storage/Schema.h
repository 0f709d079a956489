#pragma once

#include "storage/DbBackend.h"

#include <QString>
#include <QStringList>
#include <span>

// What a column holds, which decides how values are converted on the way in and out.
enum class ColumnKind { Key, Integer, Flag, Amount, Date, Text };

struct ColumnDef {
    const char* name;
    ColumnKind kind;
    int limit = 0; // characters, text columns only; 0 = no limit
};

struct IndexDef {
    const char* name;
    const char* columns; // comma-separated
    bool unique = false;
};

// A table: its server-given key, the row version every table carries, then its data columns.
struct TableDef {
    const char* name;
    const char* key;
    std::span<const ColumnDef> columns;
    std::span<const IndexDef> indexes = {};
    ColumnDef keyDef{key, ColumnKind::Key};

    // Any column of the table, key and row version included; ignores letter case. The column
    // at position `hint` of "SELECT *" is looked at first.
    const ColumnDef* column(QStringView name, int hint = -1) const;
};

namespace Schema {
inline constexpr int Version = 1;
// Column every table carries so that an update can tell whether its row changed meanwhile.
inline constexpr char RowVersionColumn[] = "VER_RIGA";
// Key of the tables whose rows the program never numbers itself.
inline constexpr char HiddenKeyColumn[] = "ID_RIGA";
inline constexpr char VersionTable[] = "SCHEMA_VERSIONE";

const TableDef& accountTable();
std::span<const TableDef> dealerTables();
// Looks a table up by name, ignoring letter case; nullptr when the program has no such table.
const TableDef* findTable(QStringView name);

// CREATE TABLE / CREATE INDEX statements for one table, and the schema-version table.
QStringList createStatements(DbBackend backend, const TableDef& table);
QStringList versionStatements(DbBackend backend);
// The table name as the statements of the given backend must spell it.
QString tableReference(DbBackend backend, const QString& table);
} // namespace Schema
