/*
 * Copies one dealer database, and its accounts, from SQLite files to a PostgreSQL server.
 * MigrateToServer first checks the names and holds a transaction on both source files, so every
 * read sees one state. It then creates the dealer database on the server and copies all dealer
 * tables in one transaction, followed by the accounts in a second one. copyRows maps each read
 * value to its PostgreSQL form by its column's definition, and moveSequencePast moves each key
 * sequence past the copied keys. CreatedDatabase drops the databases this call created unless
 * keep() is reached after both commits.
 */
#include "Migrate.h"

#include "AdminCommands.h"
#include "storage/Amount.h"
#include "storage/DbTransaction.h"
#include "storage/Schema.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A value read from SQLite as PostgreSQL stores it.
QVariant converted(const ColumnDef& column, const QVariant& value)
{
    // Nulls pass through unchanged for every column kind.
    if (value.isNull())
        return value;
    switch (column.kind) {
    case ColumnKind::Amount:
        // SQLite holds amounts as integers and dates as ISO text; text that does not parse becomes
        // an invalid QDate.
        return Amount{value.toLongLong()}.toDecimal();
    case ColumnKind::Date:
        return QDate::fromString(value.toString(), Qt::ISODate);
    default:
        return value;
    }
}

QString columnList(const TableDef& table)
{
    // The order is key, row version, then the declared columns, the same order definitionOf uses
    // for positions 0, 1 and 2 onward. Columns A and B give "KEY, ROWVER, A, B", and position 3 is
    // columns[1].
    QStringList names{QLatin1String(table.key), QLatin1String(Schema::RowVersionColumn)};
    for (const ColumnDef& c : table.columns)
        names << QLatin1String(c.name);
    return names.join(QLatin1String(", "));
}

const ColumnDef& definitionOf(const TableDef& table, int position)
{
    static const ColumnDef version{Schema::RowVersionColumn, ColumnKind::Integer};
    if (position == 0)
        return table.keyDef;
    if (position == 1)
        return version;
    return table.columns[size_t(position - 2)];
}

// Copies the rows of one table that `where` selects (bound values in binds); keepKeys writes
// the source's keys, otherwise the server gives new ones. Returns the number of rows.
qint64 copyRows(const DbConnection& source, const DbConnection& target, const TableDef& table, bool keepKeys,
                const QString& where = {}, const QVariantList& binds = {})
{
    // Without keepKeys, position 0 is left out of both the insert's names and each row's values.
    // The read loop starts at the same position, so positions still match definitionOf: the insert
    // becomes (ROWVER, A, B) VALUES (?, ?, ?).
    const int first = keepKeys ? 0 : 1;
    QStringList names = columnList(table).split(QLatin1String(", "));
    names = names.mid(first);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Schema::tableReference(DbBackend::Postgres, QLatin1String(table.name)),
                                    names.join(QLatin1String(", ")),
                                    QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    // Rows are read in key order, and one writer query is reused for every insert.
    QSqlQuery rows =
        source.exec(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                        .arg(columnList(table), Schema::tableReference(DbBackend::Sqlite, QLatin1String(table.name)),
                             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, QLatin1String(table.key)),
                    binds);
    QSqlQuery writer(target.database());
    qint64 copied = 0;
    while (rows.next()) {
        QVariantList values;
        for (int i = first; i < rows.record().count(); ++i)
            values << converted(definitionOf(table, i), rows.value(i));
        target.run(writer, insert, values, QStringLiteral("copia di una riga di %1").arg(QLatin1String(table.name)));
        ++copied;
    }
    return copied;
}

// The next key the server gives is above every key copied and every key SQLite ever gave out
// (AUTOINCREMENT never reuses the keys of deleted rows).
void moveSequencePast(const DbConnection& source, const DbConnection& target, const TableDef& table)
{
    // Takes the larger of SQLite's recorded sequence value and the table's highest key. Keys up to
    // 40 with a recorded 57 give setval(57, true), so the next key is 58. With no sequence row and
    // an empty table the result is NULL, read as 0, and the sequence is left alone.
    QSqlQuery given = source.exec(
        QStringLiteral("SELECT MAX(n) FROM (SELECT seq AS n FROM sqlite_sequence WHERE name = "
                       "? UNION ALL SELECT MAX(%1) FROM %2)")
            .arg(QLatin1String(table.key), Schema::tableReference(DbBackend::Sqlite, QLatin1String(table.name))),
        {QLatin1String(table.name)});
    const qint64 highest = given.next() ? given.value(0).toLongLong() : 0;
    const QString sequence = QStringLiteral("pg_get_serial_sequence(?, ?)");
    // pg_get_serial_sequence looks the column up by name, so the key column is passed lower-cased.
    const QVariantList names{Schema::tableReference(DbBackend::Postgres, QLatin1String(table.name)),
                             QString::fromLatin1(table.key).toLower()};
    if (highest > 0)
        target.exec(QStringLiteral("SELECT setval(%1, ?, true)").arg(sequence), names + QVariantList{highest});
}

void copyTables(const DbConnection& source, const DbConnection& target, std::span<const TableDef> tables, qint64& rows)
{
    for (const TableDef& table : tables) {
        // Keys are kept in every table, so each table's sequence must be moved past them.
        rows += copyRows(source, target, table, true);
        moveSequencePast(source, target, table);
    }
}

// Drops a database this command created when a later step failed.
class CreatedDatabase final {
public:
    // createDatabase runs in the constructor. If it throws, no object exists and nothing is
    // dropped, so only a database this call actually made can be removed.
    CreatedDatabase(const DbServer& server, const QString& name, DatabaseKind kind) : m_server(server), m_name(name)
    {
        createDatabase(server, name, kind);
    }
    ~CreatedDatabase()
    {
        if (m_kept)
            return;
        try {
            // Errors from the drop are swallowed so that the exception already unwinding remains
            // the one reported.
            connectToServer(m_server).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
        } catch (const DbError&) {
            // The failure that brought us here is the one to report.
        }
    }
    Q_DISABLE_COPY_MOVE(CreatedDatabase)
    void keep() { m_kept = true; }

private:
    DbServer m_server;
    QString m_name;
    bool m_kept = false;
};

} // namespace

QString MigrateToServer(const DbServer& from, const DbServer& to, const QString& central, const QString& name)
{
    if (name == central)
        throw AdminError(QStringLiteral("%1 e' il database centrale: indicare il database del concessionario da spostare").arg(name));
    for (const QString& needed : {central, name})
        if (!databaseExists(from, needed))
            throw AdminError(QStringLiteral("il database %1 non esiste nella cartella dati %2").arg(needed, from.host));
    if (databaseExists(to, name))
        throw AdminError(QStringLiteral("il database %1 esiste gia' sul server %2:%3: nulla e' stato copiato")
                             .arg(name, to.host)
                             .arg(to.port));
    // Decides both whether the central database is created and how accounts are copied.
    const bool centralThere = databaseExists(to, central);

    const DbConnection sourceDealer = connectTo(from, name);
    const DbConnection sourceCentral = connectTo(from, central);
    // Workstations wait while the files are read, so the copy is one moment of the data.
    DbTransaction readDealer(sourceDealer);
    DbTransaction readCentral(sourceCentral);

    qint64 rows = 0;
    // Created before any copying, so a failure in any later step drops it again.
    CreatedDatabase dealer(to, name, DatabaseKind::Dealer);
    {
        const DbConnection target = connectTo(to, name);
        DbTransaction copy(target);
        copyTables(sourceDealer, target, Schema::dealerTables(), rows);
        copy.Commit();
    }

    qint64 accounts = 0;
    // Held in an optional so that the central database is dropped only when this call created it.
    std::optional<CreatedDatabase> createdCentral;
    if (!centralThere)
        createdCentral.emplace(to, central, DatabaseKind::Central);
    {
        const DbConnection target = connectTo(to, central);
        DbTransaction copy(target);
        const TableDef& table = Schema::accountTable();
        // Skips every username already on the server, for any dealer, and lets the server give new
        // keys so they cannot collide with existing accounts. With anna and marco present, where
        // becomes "DB = ? AND username <> ? AND username <> ?" bound to name, anna, marco.
        if (centralThere) {
            // Only this dealer's accounts that the server lacks, under keys the server gives.
            QSqlQuery names = target.exec(QStringLiteral("SELECT username FROM ") +
                                          Schema::tableReference(DbBackend::Postgres, QLatin1String(table.name)));
            QStringList present;
            while (names.next())
                present << names.value(0).toString();
            QString where = QStringLiteral("DB = ?");
            QVariantList binds{name};
            for (const QString& user : std::as_const(present)) {
                where += QStringLiteral(" AND username <> ?");
                binds << user;
            }
            accounts = copyRows(sourceCentral, target, table, false, where, binds);
        } else {
            // A new central database receives every account with its original key, passed as a
            // span of one table.
            copyTables(sourceCentral, target, {&table, 1}, accounts);
        }
        copy.Commit();
    }
    // Reached only after both commits. Before this, unwinding destroys createdCentral first and
    // then dealer.
    dealer.keep();
    if (createdCentral)
        createdCentral->keep();

    return QStringLiteral("copiati %1 (%2 righe) e %3 account di %4 sul server %5:%6.\n"
                          "Per lavorare sul server, scrivere backend=postgres nella sezione [database] del file "
                          "delle impostazioni di ogni postazione (host, port, user e password come ora).\n"
                          "I file SQLite restano come erano: non usarli piu'.")
        .arg(name)
        .arg(rows)
        .arg(accounts)
        .arg(central, to.host)
        .arg(to.port);
}
