/*
 * Brings a stored database up to the program's schema version, and reads and compares what a
 * database holds against the schema definition. upgradeSchema reads the version without a lock,
 * tells a central database from a dealer one by whether the account table exists, and calls
 * takeStep once for each missing version in ascending order. takeStep re-reads the version under a
 * row lock inside its own transaction. It then runs any data check listed in steps for that
 * version, the schema's upgrade statements for every table, and the version update, and commits.
 * readStoredSchema fills a StoredSchema from the backend's catalog statements, and
 * schemaDifferences compares that with the tables, columns and indexes the definition gives at the
 * stored version.
 */
#include "storage/SchemaUpgrade.h"

#include "storage/DbTransaction.h"
#include "storage/SqlDialect.h"

#include <QSqlQuery>
#include <iterator>

namespace {

// Spells the table name as the connection's backend needs it in a statement, so the same check
// text works on SQLite and PostgreSQL.
QString reference(const DbConnection& connection, const char* table)
{
    return Schema::tableReference(connection.backend(), QLatin1String(table));
}

// The context text every error of an upgrade step carries, naming the version being reached.
QString doing(int version)
{
    return QStringLiteral("aggiornamento del database alla versione %1 dello schema").arg(version);
}

// Refuses the step when the statement finds rows: their values are named.
void refuseIfFound(const DbConnection& connection, const QString& statement, int code, const QString& what,
                   const QString& remedy, int version)
{
    // Every row's first column becomes one value, in the statement's own order. No rows means the
    // data allow the step, and the function returns without effect.
    QSqlQuery found = connection.exec(statement);
    QStringList values;
    while (found.next())
        values << found.value(0).toString();
    // Throwing here, inside takeStep's transaction, means Commit is never reached and the stored
    // version is not raised.
    if (!values.isEmpty())
        throw DbError(code, QStringLiteral("%1: %2; %3").arg(what, values.join(QLatin1String(", ")), remedy),
                      doing(version), {}, values);
}

// Version 2 makes plates unique whatever their letter case, and user names unique: nothing is
// dropped to get there.
void refuseDuplicates(const DbConnection& connection, DatabaseKind kind)
{
    // Grouping by upper(TARGA) gathers plates that differ only in case, and every spelling in such
    // a group is listed. With "fg652ny" and "FG652NY" both are named, ordered by upper(TARGA) and
    // then TARGA, as the test expects "FG652NY, fg652ny".
    if (kind == DatabaseKind::Dealer) {
        const QString vehicles = reference(connection, "VEICOLI");
        refuseIfFound(connection,
                      QStringLiteral("SELECT TARGA FROM %1 WHERE upper(TARGA) IN (SELECT upper(TARGA) FROM %1 GROUP BY "
                                     "upper(TARGA) HAVING count(*) > 1) ORDER BY upper(TARGA), TARGA")
                          .arg(vehicles),
                      DbCode::DuplicatePlates, QStringLiteral("targhe che differiscono solo per maiuscole e minuscole"),
                      QStringLiteral("dare a ogni veicolo una targa sua"), 2);
    } else {
        // User names are grouped exactly as stored, so names that differ only in case are not
        // duplicates here. GROUP BY names a repeated name only once however often it occurs.
        refuseIfFound(connection,
                      QStringLiteral("SELECT username FROM %1 GROUP BY username HAVING count(*) > 1 ORDER BY username")
                          .arg(reference(connection, Schema::accountTable().name)),
                      DbCode::DuplicateUserNames, QStringLiteral("nomi utente presenti piu' di una volta"),
                      QStringLiteral("tenere un solo account per nome"), 2);
    }
}

// A version whose changes the schema definition holds in full needs no entry here; an entry
// adds what the definition cannot say: a check of the data, or data to move.
struct UpgradeStep {
    // The schema version this step leads to; prepare runs before that version's statements, inside
    // the same transaction.
    int version;
    void (*prepare)(const DbConnection& connection, DatabaseKind kind);
};

// takeStep scans every entry, so any entry whose version matches runs, in array order.
constexpr UpgradeStep steps[] = {
    {2, refuseDuplicates},
};
// Only the last entry is checked, so keeping the entries in ascending version order makes the
// check cover all of them.
static_assert(std::end(steps)[-1].version <= Schema::Version);

int storedVersion(const DbConnection& connection, bool forUpdate)
{
    // The row lock makes a second workstation upgrading at the same time wait for the first.
    QSqlQuery version = connection.exec(Schema::versionReadStatement(connection.backend(), forUpdate));
    // No row in the version table gives 0, the value StoredSchema uses for "no version".
    return version.next() ? version.value(0).toInt() : 0;
}

void takeStep(const DbConnection& connection, DatabaseKind kind, int version)
{
    // Commit is reached only after the check, every upgrade statement and the version update
    // succeed; the early return and any exception leave the scope without it.
    DbTransaction transaction(connection);
    // Another workstation may have taken this step since upgradeSchema's unlocked read: with 1
    // read there and 2 stored meanwhile, this reads 2 and does nothing.
    if (storedVersion(connection, true) >= version)
        return;
    for (const UpgradeStep& step : steps)
        if (step.version == version)
            step.prepare(connection, kind);
    // Each table contributes whatever statements the schema gives for it at this version, possibly
    // none.
    for (const TableDef& table : Schema::tables(kind))
        for (const QString& statement : Schema::upgradeStatements(connection.backend(), table, version))
            connection.exec(statement, {}, doing(version));
    // No WHERE clause: every row of the version table gets the new version.
    connection.exec(QStringLiteral("UPDATE %1 SET VERSIONE = ?").arg(reference(connection, Schema::VersionTable)),
                    {version}, doing(version));
    transaction.Commit();
}

} // namespace

void upgradeSchema(const DbConnection& connection)
{
    // An unlocked read is enough to skip the work when nothing is missing; takeStep reads again
    // under a lock before changing anything.
    const int from = storedVersion(connection, false);
    if (from >= Schema::Version)
        return;
    // The whole catalog is read to find the account table, its name lower-cased to match
    // readStoredSchema. Any database without that table is taken for a dealer database.
    const DatabaseKind kind =
        readStoredSchema(connection).tables.contains(QString::fromLatin1(Schema::accountTable().name).toLower())
            ? DatabaseKind::Central
            : DatabaseKind::Dealer;
    // One transaction per version: going from 1 to 3, a failure at 3 leaves version 2 committed.
    for (int version = from + 1; version <= Schema::Version; ++version)
        takeStep(connection, kind, version);
}

StoredSchema readStoredSchema(const DbConnection& connection)
{
    StoredSchema stored;
    const SqlDialect::Catalog catalog = SqlDialect::catalog(connection.backend());
    QSqlQuery columns = connection.exec(catalog.columns);
    // Each catalog row is (table, column), and both names are lower-cased so comparisons ignore
    // the backend's letter case.
    while (columns.next())
        stored.tables[columns.value(0).toString().toLower()] << columns.value(1).toString().toLower();
    QSqlQuery objects = connection.exec(catalog.triggersAndViews);
    while (objects.next())
        (objects.value(0).toString() == QLatin1String("view") ? stored.views : stored.triggers)
            << objects.value(1).toString().toLower();
    QSqlQuery indexes = connection.exec(catalog.indexes);
    // A non-zero second column marks the index unique.
    while (indexes.next())
        stored.indexes.insert(indexes.value(0).toString().toLower(), indexes.value(1).toInt() != 0);
    // The version is queried only when the version table exists, so a database without it keeps 0
    // instead of failing on a missing table.
    if (stored.tables.contains(QString::fromLatin1(Schema::VersionTable).toLower()))
        stored.version = storedVersion(connection, false);
    return stored;
}

QStringList schemaDifferences(const StoredSchema& stored, DatabaseKind kind)
{
    QStringList differences;
    // A missing or newer version is reported alone, without comparing tables that cannot be judged
    // against this program.
    if (stored.version == 0)
        return {QStringLiteral("non ha una versione dello schema")};
    if (stored.version > Schema::Version)
        return {QStringLiteral("e' della versione %1 dello schema, piu' recente della %2 di questo programma")
                    .arg(stored.version)
                    .arg(Schema::Version)};
    // The version table is expected in every database, with its single column.
    QMap<QString, QStringList> expected{
        {QString::fromLatin1(Schema::VersionTable).toLower(), {QStringLiteral("versione")}}};
    for (const TableDef& table : Schema::tables(kind)) {
        // A table introduced after the stored version is not expected, since an upgrade will
        // create it.
        if (table.since > stored.version)
            continue;
        QStringList& columns = expected[QString::fromLatin1(table.name).toLower()];
        // Every table expects its key column and the row-version column besides the columns the
        // schema gives it at the stored version.
        columns << QString::fromLatin1(table.key).toLower() << QString::fromLatin1(Schema::RowVersionColumn).toLower();
        for (const ColumnDef& column : table.columns)
            if (Schema::hasAt(column, stored.version))
                columns << QString::fromLatin1(column.name).toLower();
    }
    // Columns are compared both ways: missing ones and ones the program does not define are
    // reported.
    for (auto table = expected.cbegin(); table != expected.cend(); ++table) {
        if (!stored.tables.contains(table.key())) {
            differences << QStringLiteral("manca la tabella %1").arg(table.key());
            continue;
        }
        const QStringList& columns = stored.tables[table.key()];
        for (const QString& column : table.value())
            if (!columns.contains(column))
                differences << QStringLiteral("manca la colonna %1.%2").arg(table.key(), column);
        for (const QString& column : columns)
            if (!table.value().contains(column))
                differences << QStringLiteral("la colonna %1.%2 non e' del programma").arg(table.key(), column);
    }
    // Any stored table the program does not define is a difference, whatever its contents.
    for (auto table = stored.tables.cbegin(); table != stored.tables.cend(); ++table)
        if (!expected.contains(table.key()))
            differences << QStringLiteral("la tabella %1 non e' del programma").arg(table.key());
    for (const TableDef& table : Schema::tables(kind)) {
        if (table.since > stored.version)
            continue;
        // Indexes are checked only one way. A stored index the program lacks is not reported, and
        // neither is a unique index where a non-unique one is expected.
        for (const IndexDef& index : table.indexes) {
            if (!Schema::hasAt(index, stored.version))
                continue;
            const QString name = QString::fromLatin1(index.name).toLower();
            if (!stored.indexes.contains(name))
                differences << QStringLiteral("manca l'indice %1").arg(name);
            else if (index.unique && !stored.indexes.value(name))
                differences << QStringLiteral("l'indice %1 non e' univoco").arg(name);
        }
    }
    // Any trigger or view at all counts as a difference, since the program defines none.
    for (const QString& trigger : stored.triggers)
        differences << QStringLiteral("contiene un trigger, %1").arg(trigger);
    for (const QString& view : stored.views)
        differences << QStringLiteral("contiene una vista, %1").arg(view);
    return differences;
}
