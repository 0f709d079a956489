#pragma once

#include "storage/DbBackend.h"

#include <QString>
#include <QStringList>
#include <span>

// What a column holds, which decides how values are converted on the way in and out.
enum class ColumnKind { Key, Integer, Flag, Amount, Date, Text };

// Every table, column and index names the schema version that brought it (`since`); an index
// that a later version replaced names that version too (`until`). New databases are made at the
// current version directly; older ones are brought to it step by step (SchemaUpgrade.h).
struct ColumnDef {
    const char* name;
    ColumnKind kind;
    int limit = 0; // characters, text columns only; 0 = no limit
    int since = 1;
};

struct IndexDef {
    const char* name;
    const char* columns; // comma-separated columns or expressions
    bool unique = false;
    int since = 1;
    int until = 0; // the version that dropped it; 0 while it stays
};

enum class DatabaseKind { Central, Dealer };

// A table: its server-given key, the row version every table carries, then its data columns.
struct TableDef {
    const char* name;
    const char* key;
    std::span<const ColumnDef> columns;
    std::span<const IndexDef> indexes = {};
    int since = 1;
    ColumnDef keyDef{key, ColumnKind::Key};

    // Any column of the table, key and row version included; ignores letter case. The column
    // at position `hint` of "SELECT *" is looked at first.
    const ColumnDef* column(QStringView name, int hint = -1) const;
};

namespace Schema {
// Version 2: plates unique without regard to letter case, user names unique.
// Version 3: the invoices, the sold mark of a vehicle, the client's invoice address, the
// dealer's tax regime and privacy form.
// Version 4: the documents' state and receipts, the rejected files sent again, the first
// numbers of a year, the closed VAT year, the documents read back from the folder.
// Version 5: the purchase of each vehicle and its costs, the dealer's margin method.
inline constexpr int Version = 5;
// Column every table carries so that an update can tell whether its row changed meanwhile.
inline constexpr char RowVersionColumn[] = "VER_RIGA";
// Key of the tables whose rows the program never numbers itself.
inline constexpr char HiddenKeyColumn[] = "ID_RIGA";
inline constexpr char VersionTable[] = "SCHEMA_VERSIONE";

const TableDef& accountTable();
std::span<const TableDef> dealerTables();
// The tables of a kind of database, as the current version has them.
std::span<const TableDef> tables(DatabaseKind kind);
// Looks a table up by name, ignoring letter case; nullptr when the program has no such table.
const TableDef* findTable(QStringView name);

// CREATE TABLE / CREATE INDEX statements for one table as it is at a version, and the
// schema-version table.
QStringList createStatements(DbBackend backend, const TableDef& table, int version = Version);
QStringList versionStatements(DbBackend backend);
// Reads the schema version; forUpdate, inside a transaction, also keeps it from changing until
// the transaction ends.
QString versionReadStatement(DbBackend backend, bool forUpdate = false);
// What takes a table made at an earlier version from version - 1 to version: the table itself
// when it is new then, otherwise its new columns and indexes, and the indexes replaced.
QStringList upgradeStatements(DbBackend backend, const TableDef& table, int version);
QString indexStatement(DbBackend backend, const TableDef& table, const IndexDef& index);
// Whether a column or index belongs to the schema at that version.
bool hasAt(const ColumnDef& column, int version);
bool hasAt(const IndexDef& index, int version);
// The table name as the statements of the given backend must spell it.
QString tableReference(DbBackend backend, const QString& table);
// The length in bytes of a text column's value, as a statement of the backend asks for it.
QString byteLength(DbBackend backend, const QString& column);
} // namespace Schema
