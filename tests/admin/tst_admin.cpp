/*
 * Runs the admin tool as a real process against each test backend and checks what it writes, what
 * it refuses and what it leaves in the databases. Each test builds an Admin with its own settings
 * file and unique central database, sets up with ADMIN_OK, runs one command and checks its exit
 * code, stdout and stderr. It then connects directly to look at the rows. Data-driven tests get
 * one row per backend through addBackendColumn and newRow, with placeholders such as DEALER
 * replaced by real names at run time.
 */
#include "AdminProcess.h"
#include "TestDatabases.h"
#include "core/clients/TaxNumber.h"
#include "core/shell/PasswordHash.h"
#include "storage/DbAdmin.h"
#include "storage/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDatabases;

class TestAdmin final : public QObject {
    Q_OBJECT

private slots:
    void addUserStoresOnlyTheHash_data()
    {
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "add and list");
    }
    // Two accounts whose names differ only in case must both be stored, each with an argon2id hash
    // of its own password and never the password itself.
    void addUserStoresOnlyTheHash()
    {
        QFETCH(DbBackend, backend);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        // The "è" makes the UTF-8 reading of stdin matter: a wrong decoding would hash a different
        // password.
        const QString password = QStringLiteral("Sole di maggio è 42");
        const QString url = QStringLiteral("https://vetrina.example/veltris/upload/");
        ADMIN_OK(admin,
                 {QStringLiteral("add-user"), QStringLiteral("mario"), QStringLiteral("--db"), dealer,
                  QStringLiteral("--upload-url"), url, QStringLiteral("--password-stdin")},
                 password.toUtf8() + "\n");
        // User names are compared exactly: another letter case is another account.
        ADMIN_OK(admin,
                 {QStringLiteral("add-user"), QStringLiteral("Mario"), QStringLiteral("--db"), dealer,
                  QStringLiteral("--upload-url"), url, QStringLiteral("--password-stdin")},
                 "altra-chiave\r\n");

        const DbConnection central = connectTo(admin.server(), admin.central());
        // Every account row must carry the dealer database and upload URL given to add-user.
        QSqlQuery rows = select(central, "user", QStringLiteral("username, password, DB, httppath"));
        QMap<QString, QString> hashes;
        while (rows.next()) {
            QCOMPARE(rows.value(2).toString(), dealer);
            QCOMPARE(rows.value(3).toString(), url);
            hashes.insert(rows.value(0).toString(), rows.value(1).toString());
        }
        // QMap keys come sorted by UTF-16 code unit, so "Mario" precedes "mario"; exactly these
        // two keys also proves no third account was added.
        QCOMPARE(hashes.keys(), (QStringList{QStringLiteral("Mario"), QStringLiteral("mario")}));
        const QString hash = hashes[QStringLiteral("mario")];
        QVERIFY(!hash.contains(password));
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(VerifyPassword(password, hash));
        // A password differing only in its first letter's case must not verify.
        QVERIFY(!VerifyPassword(QStringLiteral("sole di maggio è 42"), hash));
        QVERIFY2(VerifyPassword(QStringLiteral("altra-chiave"), hashes[QStringLiteral("Mario")]), "line ending kept");

        const Outcome list = admin.run({QStringLiteral("list-users")});
        QCOMPARE(list.exitCode, 0);
        const QString listed = list.out;
        // MultilineOption makes ^ and $ match at each line, so one whole line must be the name,
        // the dealer and the URL separated by spaces.
        QVERIFY(listed.contains(QRegularExpression(QStringLiteral("^mario +%1 +%2$").arg(dealer, url),
                                                   QRegularExpression::MultilineOption)));
        QVERIFY(listed.contains(QLatin1String("Mario")));
        QVERIFY(!listed.contains(QLatin1String("$argon2")));
        // The hash's last $-separated section must not appear either, so the listing shows no part
        // of the stored hash.
        QVERIFY(!listed.contains(hash.section(u'$', -1)));
    }

    // Every refusal: a non-zero exit, one line on stderr that says what is wrong, nothing on
    // stdout, no account added.
    void refusals_data()
    {
        addBackendColumn();
        QTest::addColumn<QStringList>("arguments"); // DEALER stands for an existing dealer database
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("says");
        const QString url = QStringLiteral("http://vetrina.example/upload/");
        // Builds the full seven-argument add-user command; a row can cut it with mid to drop
        // options.
        auto addUser = [&](const QString& user, const QString& db, const QString& uploadUrl) {
            return QStringList{QStringLiteral("add-user"),
                               user,
                               QStringLiteral("--db"),
                               db,
                               QStringLiteral("--upload-url"),
                               uploadUrl,
                               QStringLiteral("--password-stdin")};
        };
        const QString dealer = QStringLiteral("DEALER");
        const QString mario = QStringLiteral("mario");
        for (DbBackend b : backends()) {
            newRow(b, "duplicate user") << addUser(mario, dealer, url) << QByteArray("other\n")
                                        << QStringLiteral("esiste gia'");
            newRow(b, "unknown database") << addUser(QStringLiteral("anna"), QStringLiteral("NESSUNO"), url)
                                          << QByteArray("pw\n") << QStringLiteral("non esiste");
            newRow(b, "database name with SQL in it")
                << addUser(QStringLiteral("anna"), QStringLiteral("X\"; DROP TABLE user; --"), url)
                << QByteArray("pw\n") << QStringLiteral("lettere, cifre e _");
            // CENTRAL is replaced by the test's central database name, which add-user must refuse
            // as a dealer.
            newRow(b, "central database as dealer") << addUser(QStringLiteral("anna"), QStringLiteral("CENTRAL"), url)
                                                    << QByteArray("pw\n") << QStringLiteral("database centrale");
            newRow(b, "empty password") << addUser(QStringLiteral("anna"), dealer, url) << QByteArray("\n")
                                        << QStringLiteral("almeno 8 caratteri");
            newRow(b, "no password at all") << addUser(QStringLiteral("anna"), dealer, url) << QByteArray()
                                            << QStringLiteral("almeno 8 caratteri");
            // The UTF-8 bytes spell seven characters in eight bytes, so the limit must be counted
            // in characters.
            newRow(b, "password of 7 characters")
                << addUser(QStringLiteral("anna"), dealer, url) << QByteArray("s3gr\xC3\xA8to\n")
                << QStringLiteral("almeno 8 caratteri");
            // mid(0, 6) drops --password-stdin. The child has no terminal to ask on, and the
            // message must name the missing option.
            newRow(b, "no terminal for the password") << addUser(QStringLiteral("anna"), dealer, url).mid(0, 6)
                                                      << QByteArray("pw\npw\n") << QStringLiteral("--password-stdin");
            newRow(b, "upload URL without trailing slash")
                << addUser(QStringLiteral("anna"), dealer, QStringLiteral("http://vetrina.example/upload"))
                << QByteArray("pw\n") << QStringLiteral("termina con \"/\"");
            newRow(b, "upload URL by ftp")
                << addUser(QStringLiteral("anna"), dealer, QStringLiteral("ftp://h.example/")) << QByteArray("pw\n")
                << QStringLiteral("https://");
            // 51 characters, one over the limit named in the message.
            newRow(b, "user name too long")
                << addUser(QString(51, u'a'), dealer, url) << QByteArray("pw\n") << QStringLiteral("supera i 50 caratteri");
            newRow(b, "user name with a leading blank")
                << addUser(QStringLiteral(" anna"), dealer, url) << QByteArray("pw\n") << QStringLiteral("spazio");
            newRow(b, "user name with a trailing blank")
                << addUser(QStringLiteral("anna "), dealer, url) << QByteArray("pw\n") << QStringLiteral("spazio");
            newRow(b, "the guest's name")
                << addUser(QStringLiteral("Ospi"), dealer, url) << QByteArray("pw\n") << QStringLiteral("ospite");
            newRow(b, "upload URL missing")
                << QStringList{QStringLiteral("add-user"), QStringLiteral("anna"), QStringLiteral("--db"), dealer}
                << QByteArray("pw\n") << QStringLiteral("manca --upload-url");
            newRow(b, "database missing")
                << QStringList{QStringLiteral("add-user"), QStringLiteral("anna"), QStringLiteral("--upload-url"), url}
                << QByteArray("pw\n") << QStringLiteral("manca --db");
            newRow(b, "database empty") << addUser(QStringLiteral("anna"), QString(), url) << QByteArray("pw\n")
                                        << QStringLiteral("--db e' vuoto");
            newRow(b, "dealer exists") << QStringList{QStringLiteral("create-dealer"), dealer} << QByteArray()
                                       << QStringLiteral("esiste gia'");
            newRow(b, "invalid dealer name") << QStringList{QStringLiteral("create-dealer"), QStringLiteral("a/b")}
                                             << QByteArray() << QStringLiteral("lettere, cifre e _");
            newRow(b, "dealer name of 100 characters")
                << QStringList{QStringLiteral("create-dealer"), QString(100, u'D')} << QByteArray()
                << QStringLiteral("troppo lungo");
            // refusals() always runs init first, so a second init finds the central database.
            newRow(b, "central exists") << QStringList{QStringLiteral("init")} << QByteArray()
                                        << QStringLiteral("esiste gia'");
            newRow(b, "seed unknown database") << QStringList{QStringLiteral("seed-demo"), QStringLiteral("NESSUNO")}
                                               << QByteArray() << QStringLiteral("non esiste");
            newRow(b, "unknown command") << QStringList{QStringLiteral("drop-all")} << QByteArray()
                                         << QStringLiteral("il comando \"drop-all\" non esiste");
            newRow(b, "unknown option") << QStringList{QStringLiteral("init"), QStringLiteral("--force")}
                                        << QByteArray() << QStringLiteral("force");
            newRow(b, "missing operand") << QStringList{QStringLiteral("seed-demo")} << QByteArray()
                                         << QStringLiteral("manca NOME");
            newRow(b, "operand too many") << QStringList{QStringLiteral("seed-demo"), dealer, QStringLiteral("ALTRO")}
                                          << QByteArray() << QStringLiteral("\"ALTRO\" e' un argomento di troppo");
        }
    }
    // Before the command, a central database, a dealer and one account with a known password
    // exist. Afterwards exactly that account must remain with its password, so a refused duplicate
    // neither adds nor overwrites.
    void refusals()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, says);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        ADMIN_OK(admin,
                 {QStringLiteral("add-user"), QStringLiteral("mario"), QStringLiteral("--db"), dealer,
                  QStringLiteral("--upload-url"), QStringLiteral("http://vetrina.example/upload/"),
                  QStringLiteral("--password-stdin")},
                 "primo-accesso\n");
        // Only an argument that is exactly a placeholder is replaced, so the SQL-bearing name
        // reaches the tool as written.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^DEALER$")), dealer);
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^CENTRAL$")), admin.central());

        const Outcome o = admin.run(arguments, input);
        // Greater than 0 also excludes the -1 of a crash.
        QVERIFY(o.exitCode > 0);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        QCOMPARE(o.out, QString());

        const DbConnection central = connectTo(admin.server(), admin.central());
        QCOMPARE(count(central, "user"), qint64(1));
        QSqlQuery first = select(central, "user", QStringLiteral("password"));
        QVERIFY(first.next());
        QVERIFY(VerifyPassword(QStringLiteral("primo-accesso"), first.value(0).toString()));
    }

    // The help, of the tool and of a command, is Italian; the commands and options keep their names.
    void italianHelp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("tool") << QStringList{QStringLiteral("--help")} << QStringLiteral("Comandi:");
        QTest::newRow("backup") << QStringList{QStringLiteral("backup"), QStringLiteral("--help")}
                                << QStringLiteral("Sostituisce FILE se esiste.");
    }
    // The SQLite backend needs no server. "Mostra questo aiuto" is the help option's own text, and
    // the English "Displays" and "Usage" must be gone from the whole output.
    void italianHelp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const Admin admin(server(DbBackend::Sqlite));
        const Outcome o = admin.run(arguments);
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(o.out.contains(says) && o.out.contains(QLatin1String("Mostra questo aiuto")), qPrintable(o.out));
        QVERIFY2(!o.out.contains(QLatin1String("Displays")) && !o.out.contains(QLatin1String("Usage")),
                 qPrintable(o.out));
    }

    void unreachableServer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("init") << QStringList{QStringLiteral("init")};
        QTest::newRow("create-dealer") << QStringList{QStringLiteral("create-dealer"), QStringLiteral("PROVA")};
        QTest::newRow("add-user") << QStringList{
            QStringLiteral("add-user"),        QStringLiteral("anna"),         QStringLiteral("--db"),
            QStringLiteral("PROVA"),           QStringLiteral("--upload-url"), QStringLiteral("http://h.example/"),
            QStringLiteral("--password-stdin")};
        QTest::newRow("seed-demo") << QStringList{QStringLiteral("seed-demo"), QStringLiteral("PROVA")};
        QTest::newRow("list-users") << QStringList{QStringLiteral("list-users")};
    }
    // Every command must fail on a PostgreSQL server that is not there, in one line naming host
    // and port with a hint. The message must not contain the configured password or the driver's
    // prefix.
    void unreachableServer()
    {
        QFETCH(QStringList, arguments);
        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        // Listening without a port lets the system pick a free one, which is closed again before
        // the tool runs.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        DbServer closed{DbBackend::Postgres, QStringLiteral("127.0.0.1"), qint32(probe.serverPort()),
                        QStringLiteral("veltris"), QStringLiteral("nessuna")};
        probe.close();

        // All commands get the same stdin, so add-user has a password to read like the others.
        const Outcome o = Admin(closed).run(arguments, "pw\n");
        QVERIFY(o.exitCode > 0);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(QStringLiteral("127.0.0.1:%1").arg(closed.port)), qPrintable(o.err));
        QVERIFY2(o.err.contains(QLatin1String("controllare host, port")), qPrintable(o.err));
        QVERIFY2(!o.err.contains(QLatin1String("nessuna")), "the password stays out of messages");
        QVERIFY2(!o.err.contains(QLatin1String("QPSQL")), "no driver's own prefix");
    }

    // A settings file that cannot be used stops every command with one line naming the file
    // and the key.
    void badSettings_data()
    {
        // The existing comment's "empty" means the rows' empty QByteArray, and "-" is compared
        // literally in badSettings.
        QTest::addColumn<QByteArray>("content"); // empty: the path is a folder; "-": there is nothing
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown backend") << QByteArray("[database]\nbackend=oracle\n")
                                         << QStringLiteral("[database] backend");
        QTest::newRow("port not a number")
            << QByteArray("[database]\nbackend=postgres\nport=abc\n") << QStringLiteral("[database] port");
        QTest::newRow("garbage") << QByteArray("\x01\x02[[[\n\xff\n") << QStringLiteral("formato INI");
        QTest::newRow("folder") << QByteArray() << QStringLiteral("e' una cartella");
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("non esiste");
        QTest::newRow("unclosed quote") << QByteArray("[database]\npassword=\"segreta\nport=5432\n")
                                        << QStringLiteral("apre le virgolette");
    }
    // Admin is bypassed because it always writes a valid file, so the process is started by hand
    // with VELTRIS_CONFIG pointing at the bad path.
    void badSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("veltris.ini"));
        if (content.isEmpty()) {
            // Creates a folder at the very path where the settings file would be.
            QVERIFY(QDir().mkpath(path));
        } else if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELTRIS_CONFIG"), path);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELTRIS_ADMIN_PATH), {QStringLiteral("list-users")});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY(process.exitCode() > 0);
        QVERIFY2(isOneLine(err), qPrintable(err));
        // The message must name the settings file, besides the key or problem in says.
        QVERIFY2(err.contains(path), qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
    }

    // A database file that is there but damaged is not taken for an existing database.
    void damagedDatabaseFile_data()
    {
        QTest::addColumn<QStringList>("arguments"); // NAME stands for the damaged database
        QTest::newRow("init --if-missing") << QStringList{QStringLiteral("init"), QStringLiteral("--if-missing")};
        QTest::newRow("create-dealer --if-missing")
            << QStringList{QStringLiteral("create-dealer"), QStringLiteral("NAME"), QStringLiteral("--if-missing")};
        QTest::newRow("seed-demo") << QStringList{QStringLiteral("seed-demo"), QStringLiteral("NAME")};
    }
    // SQLite only: the database is created normally and its file then set to 1000 bytes. The
    // command must fail with a message naming the file as damaged, rather than take --if-missing
    // as met or seed into it.
    void damagedDatabaseFile()
    {
        QFETCH(QStringList, arguments);
        const Admin admin(server(DbBackend::Sqlite));
        // init damages the central database, and the other rows damage a new dealer database.
        const bool central = arguments.first() == QLatin1String("init");
        const QString name = central ? admin.central() : uniqueName("D");
        ADMIN_OK(admin,
                 central ? QStringList{QStringLiteral("init")} : QStringList{QStringLiteral("create-dealer"), name});
        // A database's file is its name plus ".sqlite" in the data folder held in the server's
        // host field.
        QFile file(QDir(admin.server().host).filePath(name + QStringLiteral(".sqlite")));
        QVERIFY(file.resize(1000));
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^NAME$")), name);

        const Outcome o = admin.run(arguments);
        QVERIFY(o.exitCode > 0);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(QLatin1String("danneggiato")), qPrintable(o.err));
        QVERIFY2(o.err.contains(file.fileName()), qPrintable(o.err));
    }

    // A database that an upgrade to this version cannot take is refused by the command that opens
    // it, in one line that names what stands in the way, and stays as it was.
    void upgradeRefused_data()
    {
        addBackendColumn();
        QTest::addColumn<bool>("central");
        QTest::addColumn<QString>("says");
        for (DbBackend b : backends()) {
            newRow(b, "accounts with a name twice") << true << QStringLiteral("nomi utente presenti piu' di una volta: mario");
            newRow(b, "plates differing in case")
                << false << QStringLiteral("targhe che differiscono solo per maiuscole e minuscole: FG652NY, fg652ny");
        }
    }
    // Current databases are taken back to version 1 and given two rows that version 2 forbids. The
    // command that opens the database must then exit with 1, naming the rows in one line, and both
    // rows must still be there.
    void upgradeRefused()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, central);
        QFETCH(QString, says);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("init")});
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        const QString name = central ? admin.central() : dealer;
        const QString table =
            Schema::tableReference(backend, central ? QStringLiteral("user") : QStringLiteral("VEICOLI"));
        {
            const DbConnection old = connectTo(admin.server(), name, false);
            for (const QString& statement :
                 downgradeStatements(backend, central ? DatabaseKind::Central : DatabaseKind::Dealer, 1))
                old.exec(statement);
            // The plate is inserted in lower case first; the expected message still lists
            // "FG652NY" first, following refuseDuplicates' ordering rather than insertion order.
            const QStringList values = central ? QStringList{QStringLiteral("mario"), QStringLiteral("mario")}
                                               : QStringList{QStringLiteral("fg652ny"), QStringLiteral("FG652NY")};
            for (const QString& value : values)
                old.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                             .arg(table, central ? QStringLiteral("username") : QStringLiteral("TARGA")),
                         {value});
        }

        // list-users opens the central database and seed-demo opens the dealer one, so each row
        // reaches its own upgrade check.
        const Outcome o = admin.run(central ? QStringList{QStringLiteral("list-users")}
                                            : QStringList{QStringLiteral("seed-demo"), dealer});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        QVERIFY2(o.err.contains(QLatin1String("non puo' essere aggiornato")), qPrintable(o.err));
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        // Two rows afterwards means the refused step changed none of the data.
        QCOMPARE(count(connectTo(admin.server(), name, false), central ? "user" : "VEICOLI"), qint64(2));
    }

    void seedDemo_data()
    {
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "seed");
    }
    // Seeding twice with --if-missing and --if-empty must leave the same stock as seeding once. A
    // third seed-demo without --if-empty must be refused without changing any table, and the rows
    // must then hold consistent demo data.
    void seedDemo()
    {
        QFETCH(DbBackend, backend);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        // What scripts/run does on a first start, twice.
        for (int start = 0; start < 2; ++start) {
            ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer, QStringLiteral("--if-missing")});
            ADMIN_OK(admin, {QStringLiteral("seed-demo"), dealer, QStringLiteral("--if-empty")});
        }
        const DbConnection db = connectTo(admin.server(), dealer);
        const QMap<QString, qint64> expected{
            {QStringLiteral("VEICOLI"), 40}, {QStringLiteral("EQUIPAG"), 30}, {QStringLiteral("CLIENTI"), 20},
            {QStringLiteral("AGENDA"), 12},  {QStringLiteral("intesta"), 1},  {QStringLiteral("FOTO"), 0},
        };
        QMap<QString, qint64> counts;
        for (const TableDef& table : Schema::dealerTables())
            counts.insert(QLatin1String(table.name), count(db, table.name));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(counts[it.key()], it.value());
        // Each code table needs at least five entries for the vehicles to draw from.
        for (const char* codes : {"MARCHE", "MODELLI", "TIPI", "CATEGORIE", "COLORI", "ALIMENTAZIONI"})
            QVERIFY2(counts[QLatin1String(codes)] >= 5, codes);

        // Seeding a stock that is there already is refused and changes nothing.
        const Outcome again = admin.run({QStringLiteral("seed-demo"), dealer});
        QVERIFY(again.exitCode > 0);
        QVERIFY(isOneLine(again.err));
        for (const TableDef& table : Schema::dealerTables())
            QCOMPARE(count(db, table.name), counts[QLatin1String(table.name)]);

        checkVehicles(db);
        checkClients(db);
        checkAgendaAndHeader(db);
    }

    // A failure half-way through leaves the database as it was.
    void seedDemoIsAllOrNothing_data()
    {
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "clients table missing");
    }
    // With CLIENTI dropped, seeding must fail part-way; every remaining table staying empty shows
    // that rows written before the failure were not kept.
    void seedDemoIsAllOrNothing()
    {
        QFETCH(DbBackend, backend);
        const Admin admin(server(backend));
        const QString dealer = uniqueName("D");
        ADMIN_OK(admin, {QStringLiteral("create-dealer"), dealer});
        const DbConnection db = connectTo(admin.server(), dealer);
        db.exec(QStringLiteral("DROP TABLE ") + Schema::tableReference(backend, QStringLiteral("CLIENTI")));

        const Outcome o = admin.run({QStringLiteral("seed-demo"), dealer});
        QVERIFY(o.exitCode > 0);
        QVERIFY2(isOneLine(o.err), qPrintable(o.err));
        for (const TableDef& table : Schema::dealerTables())
            if (QLatin1String(table.name) != QLatin1String("CLIENTI"))
                QCOMPARE(count(db, table.name), qint64(0));
    }

private:
    static void checkVehicles(const DbConnection& db)
    {
        // Collects the integer keys of a table, so references can be checked against them.
        auto ids = [&](const char* table, const char* key) {
            QSet<int> found;
            QSqlQuery q = select(db, table, QLatin1String(key));
            while (q.next())
                found.insert(q.value(0).toInt());
            return found;
        };
        const QList<std::pair<const char*, QSet<int>>> codes{
            {"MARCA", ids("MARCHE", "ID_CNT")},  {"MODELLO", ids("MODELLI", "ID_CNT")},
            {"TIPO", ids("TIPI", "ID_CNT")},     {"CATEGORIA", ids("CATEGORIE", "ID_CNT")},
            {"COLORE", ids("COLORI", "ID_CNT")}, {"ALIMENTAZIONE", ids("ALIMENTAZIONI", "ID_CNT")},
        };
        // Equipment IDs must lie between 0 and 999 inclusive.
        const QSet<int> equipment = ids("EQUIPAG", "ID");
        for (int id : equipment)
            QVERIFY(id >= 0 && id <= 999);

        // Two letters, three digits, two letters, with I, O, Q and U excluded from the letters.
        const QRegularExpression plate(QStringLiteral("^[A-HJ-NPR-TV-Z]{2}[0-9]{3}[A-HJ-NPR-TV-Z]{2}$"));
        QSqlQuery v = select(db, "VEICOLI",
                             QStringLiteral("ID_CNT, TARGA, IMMATRICOLAZIONE, DCARICO, DSCARICO, NUOVO, AZIENDALE, "
                                            "INVETRINA, NOLEGGIO, GARANZIA, MARCA, MODELLO, TIPO, CATEGORIA, COLORE, "
                                            "ALIMENTAZIONE, RAPPORTO, VALUTAZIONE, PREZZO"));
        QSet<int> vehicles;
        while (v.next()) {
            vehicles.insert(v.value(0).toInt());
            QVERIFY2(plate.match(v.value(1).toString()).hasMatch(), qPrintable(v.value(1).toString()));
            // IMMATRICOLAZIONE is read as dd/MM/yyyy text, while DCARICO and DSCARICO must read as
            // dates.
            QVERIFY(QDate::fromString(v.value(2).toString(), QStringLiteral("dd/MM/yyyy")).isValid());
            QVERIFY(v.value(3).toDate().isValid() && v.value(4).toDate().isValid());
            for (int flag = 5; flag <= 9; ++flag)
                QVERIFY(v.value(flag).toInt() == 0 || v.value(flag).toInt() == 1);
            // Value 10 + c is the column codes[c] names, MARCA through ALIMENTAZIONE in the order
            // of the SELECT, and it must be a key of that code table.
            for (int c = 0; c < codes.size(); ++c)
                QVERIFY2(codes[c].second.contains(v.value(10 + c).toInt()), codes[c].first);
            // Amounts as the server keeps them: ten-thousandths on SQLite, numeric on PostgreSQL.
            const double scale = db.backend() == DbBackend::Sqlite ? 10000.0 : 1.0;
            // A rating of 5 reads as 50000 on SQLite, and either backend must give a value between
            // 1 and 10 once scaled.
            for (int rating = 16; rating <= 17; ++rating)
                QVERIFY(v.value(rating).toDouble() / scale >= 1 && v.value(rating).toDouble() / scale <= 10);
            QVERIFY(v.value(18).toDouble() > 0);
        }

        QSqlQuery a = select(db, "ACCESSORI", QStringLiteral("ID_CNT, ID_EQUIPAG"));
        QSet<int> equipped;
        while (a.next()) {
            QVERIFY(vehicles.contains(a.value(0).toInt()));
            QVERIFY(equipment.contains(a.value(1).toInt()));
            equipped.insert(a.value(0).toInt());
        }
        // Equal sets mean every vehicle has at least one accessory, and no accessory names a
        // missing vehicle.
        QCOMPARE(equipped, vehicles);
    }

    static void checkClients(const DbConnection& db)
    {
        QSqlQuery c = select(db, "CLIENTI", QStringLiteral("Cognome, PIVA, CodiceFiscale"));
        int companies = 0;
        while (c.next()) {
            const QString vat = c.value(1).toString();
            const QString fiscal = c.value(2).toString();
            // Every client needs a VAT number or a fiscal code; the surname is shown when neither
            // is there.
            QVERIFY2(!vat.isEmpty() || !fiscal.isEmpty(), qPrintable(c.value(0).toString()));
            if (!vat.isEmpty()) {
                ++companies;
                QVERIFY2(TaxNumberWarning(vat).isEmpty(), qPrintable(vat));
            }
            // A 16-character fiscal code is checked as a person's code, and any other non-empty
            // one as a tax number.
            if (fiscal.size() == 16)
                QVERIFY2(FiscalCodeWrong(fiscal) == 0, qPrintable(fiscal));
            else if (!fiscal.isEmpty())
                QVERIFY2(TaxNumberWarning(fiscal).isEmpty(),
                         qPrintable(fiscal)); // a company's: its VAT number
        }
        // Among the 20 clients, at least one is a company and at least one is not.
        QVERIFY(companies > 0 && companies < 20);
    }

    static void checkAgendaAndHeader(const DbConnection& db)
    {
        QSqlQuery a = select(db, "AGENDA", QStringLiteral("DATA, ORARIO, NOME, MOTIVO"));
        const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
        while (a.next()) {
            // Appointments must fall within 14 days of today, before or after.
            QVERIFY(qAbs(a.value(0).toDate().daysTo(QDate::currentDate())) <= 14);
            // Times are HH:MM from 00:00 to 23:59.
            QVERIFY(time.match(a.value(1).toString()).hasMatch());
            QVERIFY(!a.value(2).toString().isEmpty() && !a.value(3).toString().isEmpty());
        }

        QSqlQuery h = select(db, "intesta", QStringLiteral("Intesta, Piva, CodFisc, ArcPath"));
        // Only the first header row is checked; its tax numbers must pass, and ArcPath must be
        // empty.
        QVERIFY(h.next());
        QVERIFY(h.value(0).toString().startsWith(QLatin1String("AUTOSALONE ")));
        QVERIFY(TaxNumberWarning(h.value(1).toString()).isEmpty());
        QVERIFY(TaxNumberWarning(h.value(2).toString()).isEmpty());
        QCOMPARE(h.value(3).toString(), QString());
    }
};

// A QCoreApplication without GUI, enough for applicationPid and QProcess.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
