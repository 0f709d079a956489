/*
 * Tests the admin tool's "migrate" command, which moves a dealer database from the embedded SQLite
 * backend to the PostgreSQL server named in the settings file. Each test builds an Admin on
 * SQLite, writes the server's keys into its settings with nameServer, runs admin commands and
 * compares contentsOf snapshots taken before and after the move. The main test checks full row
 * copies, the central account rows, key sequences and the refusal of a second move of the same
 * dealer. The other tests check that refusals and an unreachable server end with exit code 1 and a
 * one-line error.
 */
#include "AdminProcess.h"
#include "TestDatabases.h"
#include "storage/Amount.h"
#include "storage/OpenTable.h"

#include <QTcpServer>

using namespace TestDatabases;

namespace {

// Every row of every table as the program reads it (amounts and dates alike on both servers),
// in key order.
QStringList contentsOf(const DbServer& server, const QString& name, std::span<const TableDef> tables)
{
    const DbConnection db = connectTo(server, name);
    QStringList rows;
    for (const TableDef& table : tables) {
        DbRecordset rs;
        OpenTable(rs, db, QLatin1String(table.name), QLatin1String(table.key));
        // Each line holds the table name, then the key, the row version and the declared columns,
        // so rows of different tables never compare equal.
        QList<int> columns{rs.columnIndex(QString::fromLatin1(table.key)),
                           rs.columnIndex(QString::fromLatin1(Schema::RowVersionColumn))};
        for (const ColumnDef& c : table.columns)
            columns << rs.columnIndex(QString::fromLatin1(c.name));
        for (int row = 0; row < rs.rowCount(); ++row) {
            QStringList values{QLatin1String(table.name)};
            for (int column : std::as_const(columns)) {
                const QVariant value = rs.valueAt(row, column);
                // Nulls are written as "NULL", so a null and an empty text give different lines.
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
            rows << values.join(u'|');
        }
    }
    return rows;
}

// The embedded backend stays chosen; the server's keys say where to move to.
void nameServer(const Admin& admin, const DbServer& pg)
{
    QSettings ini(admin.settingsFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/host"), pg.host);
    ini.setValue(QStringLiteral("database/port"), pg.port);
    ini.setValue(QStringLiteral("database/user"), pg.user);
    ini.setValue(QStringLiteral("database/password"), pg.password);
    ini.sync();
    // The file now carries the server password, so it is left readable and writable by its owner
    // only.
    QFile::setPermissions(admin.settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
}

std::span<const TableDef> accounts()
{
    // A one-element span, so contentsOf reads only the central database's account table.
    return {&Schema::accountTable(), 1};
}

} // namespace

class TestMigrate final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerAmountConversions();
        // Every test here needs the server, so the whole case is skipped when PostgreSQL is not
        // among the test backends.
        if (!backends().contains(DbBackend::Postgres))
            QSKIP("no PostgreSQL server to move to (VELTRIS_TEST_PG)");
    }

    void demoDealerMovesWhole()
    {
        const Admin admin(server(DbBackend::Sqlite));
        const DbServer pg = server(DbBackend::Postgres);
        nameServer(admin, pg);
        const QString dealer = uniqueName("M");
        const QString other = uniqueName("M");
        ADMIN_OK(admin, {QStringLiteral("init")});
        for (const QString& name : {dealer, other}) {
            ADMIN_OK(admin, {QStringLiteral("create-dealer"), name});
            ADMIN_OK(admin, {QStringLiteral("seed-demo"), name});
        }
        auto addUser = [&](const char* user, const QString& db) {
            // Each user is tied to one dealer database through --db; the password is passed on
            // standard input.
            ADMIN_OK(admin,
                     {QStringLiteral("add-user"), QLatin1String(user), QStringLiteral("--db"), db,
                      QStringLiteral("--upload-url"), QStringLiteral("http://vetrina.example/upload/"),
                      QStringLiteral("--password-stdin")},
                     "segreta-1\n");
        };
        addUser("mario", dealer);
        addUser("anna", other);
        {
            // Keys with a gap, and a sequence beyond the highest key left.
            const DbConnection db = connectTo(admin.server(), dealer);
            // Removing key 3 and the highest key leaves a gap and a sqlite_sequence value above
            // the highest remaining key. The insert check below then tells a sequence carried over
            // from a key restarted after MAX(ID_CNT).
            db.exec(
                QStringLiteral("DELETE FROM \"VEICOLI\" WHERE ID_CNT IN (3, (SELECT MAX(ID_CNT) FROM \"VEICOLI\"))"));
        }
        // Snapshots are taken before the move, for comparison with what the server holds
        // afterwards.
        const QStringList dealerRows = contentsOf(admin.server(), dealer, Schema::dealerTables());
        const QStringList accountRows = contentsOf(admin.server(), admin.central(), accounts());
        qint64 sequence = 0;
        {
            const DbConnection db = connectTo(admin.server(), dealer);
            // sqlite_sequence keeps the last AUTOINCREMENT value handed out, including the key
            // just deleted.
            QSqlQuery given = db.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'VEICOLI'"));
            QVERIFY(given.next());
            sequence = given.value(0).toLongLong();
        }

        const Outcome moved = admin.run({QStringLiteral("migrate"), dealer});
        QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
        QVERIFY2(moved.out.contains(QLatin1String("backend=postgres")), qPrintable(moved.out));
        QCOMPARE(contentsOf(pg, dealer, Schema::dealerTables()), dealerRows);
        QCOMPARE(contentsOf(pg, admin.central(), accounts()), accountRows);

        // New rows on the server never take a key SQLite gave out.
        {
            const DbConnection db = connectTo(pg, dealer);
            DbRecordset rs;
            OpenTable(rs, db, QStringLiteral("VEICOLI"));
            rs.AddNew();
            rs.Fields(u"TARGA").setValue(QStringLiteral("ZZ999ZZ"));
            rs.Update();
            // For example, if SQLite gave out 10 and keys 3 and 10 were deleted, the server must
            // give 11 or more, not 10.
            QVERIFY2(rs.Fields(u"ID_CNT").Value().toLongLong() > sequence,
                     qPrintable(rs.Fields(u"ID_CNT").Value().toString()));
        }

        const Outcome again = admin.run({QStringLiteral("migrate"), dealer});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(isOneLine(again.err), qPrintable(again.err));
        // The refused second move must leave the server's accounts as they were, with no
        // duplicates.
        QCOMPARE(contentsOf(pg, admin.central(), accounts()), accountRows);

        // A second dealer joins the central database already on the server with its own accounts.
        ADMIN_OK(admin, {QStringLiteral("migrate"), other});
        // The SQLite copy is still readable after the move and must match the server row for row.
        QCOMPARE(contentsOf(pg, other, Schema::dealerTables()),
                 contentsOf(admin.server(), other, Schema::dealerTables()));
        const DbConnection central = connectTo(pg, admin.central());
        // "user" is reserved in PostgreSQL, hence the quotes.
        QSqlQuery users = central.exec(QStringLiteral("SELECT username, \"db\" FROM \"user\" ORDER BY username"));
        QStringList found;
        while (users.next())
            found << users.value(0).toString() + u'@' + users.value(1).toString();
        // Ordered by username: anna comes from the second move and mario from the first, each
        // listed once.
        QCOMPARE(found, (QStringList{QStringLiteral("anna@") + other, QStringLiteral("mario@") + dealer}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a dealer that does not exist") << QStringLiteral("NESSUNO");
        QTest::newRow("the central database") << QStringLiteral("CENTRAL");
        QTest::newRow("an invalid name") << QStringLiteral("a/b");
    }
    void refusals()
    {
        QFETCH(QString, name);
        const Admin admin(server(DbBackend::Sqlite));
        const DbServer pg = server(DbBackend::Postgres);
        nameServer(admin, pg);
        ADMIN_OK(admin, {QStringLiteral("init")});
        if (name == QLatin1String("CENTRAL"))
            name = admin.central();
        const Outcome o = admin.run({QStringLiteral("migrate"), name});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        // A refused move must not create the central database on the server.
        QVERIFY(!databaseExists(pg, admin.central()));
    }

    // The settings still say sqlite, yet the message is about the server being moved to.
    void unreachableServerIsNamed()
    {
        const Admin admin(server(DbBackend::Sqlite));
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), QStringLiteral("PROVA")});
        QTcpServer probe;
        // Listening on a port the system picks, then closing it, leaves a local port where nothing
        // answers, so the connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const DbServer closed{DbBackend::Postgres, QStringLiteral("127.0.0.1"), qint32(probe.serverPort()),
                              QStringLiteral("veltris"), QStringLiteral("nessuna")};
        probe.close();
        nameServer(admin, closed);
        const Outcome o = admin.run({QStringLiteral("migrate"), QStringLiteral("PROVA")});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(QStringLiteral("server PostgreSQL 127.0.0.1:%1").arg(closed.port)),
                 qPrintable(o.err));
        // The error must not point at the SQLite data folder setting, even though SQLite is still
        // the chosen backend.
        QVERIFY2(!o.err.contains(QLatin1String("data_folder")), qPrintable(o.err));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestMigrate)
#include "tst_migrate.moc"
