#include "../sales/SaleFixture.h"
#include "AdminProcess.h"
#include "TestClock.h"
#include "TestDatabases.h"
#include "core/sales/DocumentFiles.h"
#include "core/sales/Sale.h"
#include "storage/OpenTable.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTcpServer>

using namespace TestDatabases;

namespace {

// Every row of every table, in key order, as text: two databases with equal contents give
// equal lists.
QStringList contentsOf(const DbServer& server, const QString& name, bool central = false)
{
    const DbConnection db = connectTo(server, name);
    const std::span<const TableDef> tables =
        central ? std::span<const TableDef>(&Schema::accountTable(), 1) : Schema::dealerTables();
    QStringList rows;
    for (const TableDef& table : tables) {
        QSqlQuery query = db.exec(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                .arg(Schema::tableReference(db.backend(), QLatin1String(table.name)), QLatin1String(table.key)));
        while (query.next()) {
            QStringList values{QLatin1String(table.name)};
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << values.join(u'|');
        }
    }
    return rows;
}

void execute(const DbServer& server, const QString& name, const QString& statement)
{
    connectTo(server, name).exec(statement);
}

QString agenda(DbBackend backend)
{
    return Schema::tableReference(backend, QStringLiteral("AGENDA"));
}

} // namespace

class TestBackup final : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        addBackendColumn();
        QTest::addColumn<bool>("central");
        for (DbBackend b : backends()) {
            newRow(b, "dealer with demo data") << false;
            newRow(b, "central accounts") << true;
        }
    }
    void roundTrip()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, central);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer});
        ADMIN_OK(admin,
                 {QStringLiteral("add-user"), QStringLiteral("mario"), QStringLiteral("--db"), dealer,
                  QStringLiteral("--upload-url"), QStringLiteral("http://vetrina.example/upload/"),
                  QStringLiteral("--password-stdin")},
                 "segreta-1\n");
        const QString name = central ? admin.central() : dealer;
        const QStringList before = contentsOf(admin.server(), name, central);
        QVERIFY(before.size() > (central ? 0 : 100));

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copia.bak"));
        ADMIN_OK(admin, {QStringLiteral("backup"), name, file});
        constexpr QFile::Permissions anyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(file).permissions() & anyone, QFile::ReadOwner | QFile::WriteOwner);
        // The file is there now: another backup replaces it only when told to.
        ADMIN_OK(admin, {QStringLiteral("backup"), name, file, QStringLiteral("--force")});

        // Changed after the backup; the restore brings the old rows back.
        if (central)
            execute(admin.server(), name,
                    QStringLiteral("DELETE FROM ") + Schema::tableReference(backend, QStringLiteral("user")));
        else
            execute(admin.server(), name,
                    QStringLiteral("UPDATE %1 SET Tel = '0000'")
                        .arg(Schema::tableReference(backend, QStringLiteral("intesta"))));
        QVERIFY(contentsOf(admin.server(), name, central) != before);

        const Outcome restored = admin.run({QStringLiteral("restore"), name, file, QStringLiteral("--force")});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
        QCOMPARE(contentsOf(admin.server(), name, central), before);

        if (!central) {
            // Into a database that does not exist yet, with the keys going on after the copied ones.
            const QString copy = uniqueName("R");
            ADMIN_OK(admin, {QStringLiteral("restore"), copy, file});
            QCOMPARE(contentsOf(admin.server(), copy), before);
            DbConnection db = connectTo(admin.server(), copy);
            DbRecordset rs;
            OpenTable(rs, db, QStringLiteral("VEICOLI"));
            rs.AddNew();
            rs.Fields(u"TARGA").setValue(QStringLiteral("ZZ999ZZ"));
            rs.Update();
            QSqlQuery highest = db.exec(QStringLiteral("SELECT MAX(ID_CNT) FROM ") +
                                        Schema::tableReference(backend, QStringLiteral("VEICOLI")) +
                                        QStringLiteral(" WHERE TARGA <> 'ZZ999ZZ'"));
            QVERIFY(highest.next());
            QVERIFY(rs.Fields(u"ID_CNT").Value().toInt() > highest.value(0).toInt());
        }
    }

    // A backup taken after the first sale is restored over the database after the second: the
    // next sale reads the second back from the document folder and takes the numbers after it,
    // and no file is written over.
    void restoreThenSale_data()
    {
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "");
    }
    void restoreThenSale()
    {
        QFETCH(DbBackend, backend);
        const QDate day(2026, 12, 14);
        const TestClock clock(QDateTime(day, QTime(12, 0)));
        const Admin admin(server(backend));
        const QString dealer = uniqueName("V");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        QTemporaryDir folder;
        const QString documents = folder.path() + u'/';
        SaleFixture::Dealer d;
        QVariant third;
        const auto sell = [&](const QVariant& vehicle, const QVariant& client) {
            const DbConnection db = connectTo(admin.server(), dealer);
            SaleRequest r;
            r.vehicle = vehicle;
            r.client = client;
            r.date = day;
            r.price = SaleFixture::euros(8500).value<Amount>();
            r.treatment = VatTreatment::Margin;
            r.payment = QStringLiteral("MP05");
            return RecordSale(db, r, documents);
        };
        {
            const DbConnection db = connectTo(admin.server(), dealer);
            d = SaleFixture::seed(db, day);
            third = SaleFixture::addRow(db, "VEICOLI", {{u"TARGA", QStringLiteral("GB123CD")}});
        }
        QCOMPARE(sell(d.usedCar, d.privateClient).kind, SaleOutcome::Done);
        const QString file = folder.filePath(QStringLiteral("copia.bak"));
        ADMIN_OK(admin, {QStringLiteral("backup"), dealer, file});
        const SaleOutcome second = sell(d.newCar, d.company);
        QCOMPARE(second.document.number, QStringLiteral("2"));
        const QByteArray secondXml = [&] {
            QFile f(second.file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        ADMIN_OK(admin, {QStringLiteral("restore"), dealer, file, QStringLiteral("--force")});

        const SaleOutcome next = sell(third, d.soleTrader);
        QVERIFY2(next.kind == SaleOutcome::Done, qPrintable(next.problems.join(u'\n')));
        QCOMPARE(next.document.number, QStringLiteral("3"));
        QCOMPARE(next.document.progressive, QStringLiteral("00003"));
        QCOMPARE(next.problems.value(1), QStringLiteral("FATTURA N. 2 DEL 14/12/2026 (IT02456780713_00002.xml)"));
        QFile kept(second.file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), secondXml);
        const DbConnection db = connectTo(admin.server(), dealer);
        QCOMPARE(count(db, "FATTURE"), 3);
        QCOMPARE(sell(d.newCar, d.company).problems.value(0).left(32), QStringLiteral("IL VEICOLO E' GIA' STATO VENDUTO"));
    }

    // Each write adds two appointments with the same name in one transaction: a consistent
    // snapshot holds every name exactly twice.
    void backupWhileWriting_data()
    {
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "writer in a loop");
    }
    void backupWhileWriting()
    {
        QFETCH(DbBackend, backend);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer});
        const DbConnection writer = connectTo(admin.server(), dealer);
        const QString insert = QStringLiteral("INSERT INTO %1 (NOME, MOTIVO) VALUES (?, ?)").arg(agenda(backend));

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copia.bak"));
        QProcess backup;
        admin.start(backup, {QStringLiteral("backup"), dealer, file});
        int written = 0;
        const QDeadlineTimer patience(std::chrono::minutes(2));
        while (backup.state() != QProcess::NotRunning && !patience.hasExpired()) {
            DbTransaction pair(writer);
            const QString name = QStringLiteral("SCRITTURA %1").arg(++written);
            writer.exec(insert, {name, QStringLiteral("prima")});
            writer.exec(insert, {name, QStringLiteral("seconda")});
            pair.Commit();
            backup.waitForFinished(1);
        }
        QCOMPARE(backup.state(), QProcess::NotRunning);
        QVERIFY2(backup.exitStatus() == QProcess::NormalExit && backup.exitCode() == 0,
                 backup.readAllStandardError().constData());
        QVERIFY(written > 1);

        const QString copy = uniqueName("R");
        ADMIN_OK(admin, {QStringLiteral("restore"), copy, file});
        const DbConnection restored = connectTo(admin.server(), copy);
        QSqlQuery halves = restored.exec(QStringLiteral("SELECT NOME, COUNT(*) FROM %1 WHERE NOME LIKE 'SCRITTURA %' "
                                                        "GROUP BY NOME HAVING COUNT(*) <> 2")
                                             .arg(agenda(backend)));
        QVERIFY2(!halves.next(), qPrintable(halves.value(0).toString()));
    }

    // A restore killed at any moment leaves the database either as it was or wholly restored,
    // and the next restore works.
    void interruptedRestore_data()
    {
        addBackendColumn();
        QTest::addColumn<int>("delay"); // milliseconds before the kill
        for (DbBackend b : backends())
            for (int delay : {0, 30, 100, 250, 600})
                newRow(b, qPrintable(QStringLiteral("kill after %1 ms").arg(delay))) << delay;
    }
    void interruptedRestore()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, delay);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer});
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copia.bak"));
        ADMIN_OK(admin, {QStringLiteral("backup"), dealer, file});
        const QStringList backedUp = contentsOf(admin.server(), dealer);
        execute(admin.server(), dealer, QStringLiteral("DELETE FROM ") + agenda(backend));
        const QStringList current = contentsOf(admin.server(), dealer);

        QProcess restore;
        admin.start(restore, {QStringLiteral("restore"), dealer, file, QStringLiteral("--force")});
        QVERIFY(restore.waitForStarted());
        QTest::qWait(delay);
        restore.kill();
        restore.waitForFinished();

        const QStringList after = contentsOf(admin.server(), dealer);
        QVERIFY2(after == current || after == backedUp, "the database is neither the old one nor the backup");
        ADMIN_OK(admin, {QStringLiteral("restore"), dealer, file, QStringLiteral("--force")});
        QCOMPARE(contentsOf(admin.server(), dealer), backedUp);
    }

    void refusals_data()
    {
        addBackendColumn();
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");   // what the file given holds
        QTest::addColumn<QString>("target"); // DEALER stands for the existing dealer
        QTest::addColumn<bool>("force");
        const QString dealer = QStringLiteral("DEALER");
        const QString restore = QStringLiteral("restore");
        for (DbBackend b : backends()) {
            newRow(b, "existing database without --force") << restore << "backup" << dealer << false;
            newRow(b, "a text file") << restore << "text" << dealer << true;
            newRow(b, "an empty file") << restore << "empty" << QStringLiteral("NUOVO") << true;
            newRow(b, "a damaged backup") << restore << "damaged" << dealer << true;
            newRow(b, "a backup of the other kind of server") << restore << "other" << dealer << true;
            newRow(b, "a central backup as a dealer") << restore << "central" << dealer << true;
            newRow(b, "an invalid name") << restore << "backup" << QStringLiteral("X\"; DROP DATABASE x; --") << true;
            newRow(b, "a missing file") << restore << "none" << dealer << true;
            newRow(b, "backup of a missing database")
                << QStringLiteral("backup") << "none" << QStringLiteral("NESSUNO") << false;
            newRow(b, "backup into a missing folder")
                << QStringLiteral("backup") << "missing folder" << dealer << false;
            newRow(b, "backup over an existing file without --force")
                << QStringLiteral("backup") << "text" << dealer << false;
        }
    }
    void refusals()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(bool, force);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("copia.bak"));
        const bool sqlite = backend == DbBackend::Sqlite;
        const QByteArray sqliteHeader("SQLite format 3\0", 16);
        const QMap<QString, QByteArray> contents{
            {QStringLiteral("text"), "TARGA;PREZZO\nAB123CD;1000\n"},
            {QStringLiteral("empty"), ""},
            {QStringLiteral("damaged"), (sqlite ? sqliteHeader : QByteArray("PGDMP")) + QByteArray(4000, 'x')},
            {QStringLiteral("other"), (sqlite ? QByteArray("PGDMP") : sqliteHeader) + QByteArray(4000, 'x')},
        };
        if (file == QLatin1String("backup")) {
            ADMIN_OK(admin, {QStringLiteral("backup"), dealer, path});
        } else if (file == QLatin1String("central")) {
            ADMIN_OK(admin, {QStringLiteral("backup"), admin.central(), path});
        } else if (contents.contains(file)) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(contents[file]);
        }
        const QStringList existing =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString given =
            file == QLatin1String("missing folder") ? folder.filePath(QStringLiteral("no/copia.bak")) : path;
        execute(admin.server(), dealer, QStringLiteral("DELETE FROM ") + agenda(backend));
        const QStringList before = contentsOf(admin.server(), dealer);

        QStringList arguments{command, target == QLatin1String("DEALER") ? dealer : target, given};
        if (force)
            arguments << QStringLiteral("--force");
        const Outcome o = admin.run(arguments);
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QCOMPARE(contentsOf(admin.server(), dealer), before);
        // Nothing left behind: no half-written backup, no work folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), existing);
        if (contents.contains(file)) {
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), contents[file]);
        }
    }

    // A backup is restored only when it holds the program's own tables and columns, no trigger
    // or view, and a schema version this program knows; an older one is restored and brought to
    // this program's version. A refused one leaves nothing behind.
    void schemaOfTheBackup_data()
    {
        addBackendColumn();
        QTest::addColumn<QStringList>("changes"); // made to the database in the backup
        QTest::addColumn<QString>("says");        // empty: restored
        for (DbBackend b : backends()) {
            auto table = [b](const char* name) { return Schema::tableReference(b, QLatin1String(name)); };
            const QStringList older = downgradeStatements(b, DatabaseKind::Dealer, 1);
            newRow(b, "a table dropped") << QStringList{QStringLiteral("DROP TABLE ") + table("FOTO")}
                                         << QStringLiteral("manca la tabella foto");
            newRow(b, "a table added") << QStringList{QStringLiteral("CREATE TABLE extra (x integer)")}
                                       << QStringLiteral("la tabella extra non e' del programma");
            newRow(b, "a column added")
                << QStringList{QStringLiteral("ALTER TABLE %1 ADD COLUMN extra integer").arg(table("VEICOLI"))}
                << QStringLiteral("la colonna veicoli.extra non e' del programma");
            // A number, a progressive or a plate the database would then take twice.
            newRow(b, "the unique index of the invoice numbers dropped")
                << QStringList{QStringLiteral("DROP INDEX fatture_numero")}
                << QStringLiteral("manca l'indice fatture_numero");
            newRow(b, "the unique index of the plates made plain")
                << QStringList{QStringLiteral("DROP INDEX veicoli_targa"),
                               QStringLiteral("CREATE INDEX veicoli_targa ON %1 (upper(TARGA))").arg(table("VEICOLI"))}
                << QStringLiteral("l'indice veicoli_targa non e' univoco");
            newRow(b, "a trigger")
                << (b == DbBackend::Sqlite
                        ? QStringList{QStringLiteral("CREATE TRIGGER svuota AFTER INSERT ON \"VEICOLI\" BEGIN "
                                                     "DELETE FROM \"CLIENTI\"; END")}
                        : QStringList{QStringLiteral("CREATE FUNCTION svuota() RETURNS trigger LANGUAGE plpgsql AS "
                                                     "$$BEGIN DELETE FROM \"clienti\"; RETURN NEW; END$$"),
                                      QStringLiteral("CREATE TRIGGER svuota AFTER INSERT ON \"veicoli\" FOR EACH ROW "
                                                     "EXECUTE FUNCTION svuota()")})
                << QStringLiteral("un trigger, svuota");
            newRow(b, "a view") << QStringList{QStringLiteral("CREATE VIEW elenco AS SELECT TARGA FROM ") +
                                               table("VEICOLI")}
                                << QStringLiteral("una vista, elenco");
            newRow(b, "schema version 99")
                << QStringList{QStringLiteral("UPDATE %1 SET VERSIONE = 99").arg(table(Schema::VersionTable))}
                << QStringLiteral("versione 99 dello schema, piu' recente");
            newRow(b, "schema version 1") << older << QString();
            newRow(b, "schema version 1, plates differing in case")
                << older +
                       QStringList{
                           QStringLiteral("UPDATE %1 SET TARGA = lower(TARGA) WHERE ID_CNT = 1").arg(table("VEICOLI")),
                           QStringLiteral("INSERT INTO %1 (TARGA) SELECT upper(TARGA) FROM %1 WHERE "
                                          "ID_CNT = 1")
                               .arg(table("VEICOLI"))}
                << QStringLiteral("non puo' essere aggiornato");
            if (b == DbBackend::Postgres)
                newRow(b, "a table of another schema, first on the search path")
                    << QStringList{QStringLiteral("CREATE SCHEMA veltris"),
                                   QStringLiteral("CREATE TABLE veltris.veicoli (targa text)")}
                    << QStringLiteral("la tabella veltris.veicoli non e' del programma");
        }
    }
    void schemaOfTheBackup()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QStringList, changes);
        QFETCH(QString, says);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer});
        const qint64 vehicles = count(connectTo(admin.server(), dealer), "VEICOLI");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copia.sqlite"));
        auto change = [&](const DbConnection& db) {
            for (const QString& statement : std::as_const(changes))
                db.exec(statement);
        };
        // PostgreSQL's backup is pg_dump's archive: the database is changed before it is backed up.
        // SQLite's is a database file itself, changed once it is written.
        if (backend == DbBackend::Postgres)
            change(connectTo(admin.server(), dealer, false));
        ADMIN_OK(admin, {QStringLiteral("backup"), dealer, file});
        if (backend == DbBackend::Sqlite) {
            DbServer backupFolder;
            backupFolder.host = folder.path();
            change(connectTo(backupFolder, QStringLiteral("copia"), false));
        }

        const QString target = uniqueName("R");
        const auto dataFolder = [&] {
            return QDir(admin.server().host).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList before = backend == DbBackend::Sqlite ? dataFolder() : QStringList();
        const Outcome o = admin.run({QStringLiteral("restore"), target, file});
        if (says.isEmpty()) {
            QVERIFY2(o.exitCode == 0, qPrintable(o.err));
            const DbConnection restored = connectTo(admin.server(), target, false);
            QSqlQuery version = restored.exec(QStringLiteral("SELECT VERSIONE FROM ") +
                                              Schema::tableReference(backend, QLatin1String(Schema::VersionTable)));
            QVERIFY(version.next());
            QCOMPARE(version.value(0).toInt(), Schema::Version);
            QCOMPARE(count(restored, "VEICOLI"), vehicles);
            return;
        }
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        QVERIFY(!databaseExists(admin.server(), target));
        if (backend == DbBackend::Sqlite) {
            QCOMPARE(dataFolder(), before);
        } else {
            QSqlQuery staging = connectToServer(admin.server())
                                    .exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname LIKE ?"),
                                          {QStringLiteral("\\_restore\\_") + target});
            QVERIFY(!staging.next());
        }
    }

    void unreachableServer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("backup") << QStringLiteral("backup");
        QTest::newRow("restore") << QStringLiteral("restore");
    }
    void unreachableServer()
    {
        QFETCH(QString, command);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const DbServer closed{DbBackend::Postgres, QStringLiteral("127.0.0.1"), qint32(probe.serverPort()),
                              QStringLiteral("veltris"), QStringLiteral("nessuna")};
        probe.close();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copia.bak"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("PGDMP");
        out.close();

        const Outcome o = Admin(closed).run({command, QStringLiteral("PROVA"), file});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(!o.err.contains(QLatin1String("nessuna")), "the password stays out of messages");
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
