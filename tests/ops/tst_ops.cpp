/*
 * Tests of the program's day-to-day behaviour, run inside a throwaway home folder: creating the
 * databases on first start, where printed documents go and how private they are, the warning for a
 * settings file that exposes a password, what the support log holds and how it rotates, and the
 * built program's command line. initTestCase must run before everything else, because it points
 * HOME at m_home, clears the XDG variables, makes new files private and installs IgnoringViewer,
 * so every user path resolved later lands under that temporary home. notPrivate checks permission
 * bits across a folder tree, writeSettings writes the INI file that VELTRIS_CONFIG names, and
 * rowsOf counts rows over a fresh connection. cleanup unsets VELTRIS_CONFIG after every test, so
 * one test's settings file never reaches the next.
 */
#include "TestDatabases.h"
#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/FirstStart.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/PrivateFiles.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "core/shell/SupportLog.h"
#include "storage/Attempt.h"
#include "storage/Schema.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TestDatabases;

namespace {

// Owner read and write only, which is mode 0600 on a Unix file: every private file must match this
// exactly.
constexpr QFile::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// A folder also needs the owner's execute bit to be entered, so a private folder is 0700.
constexpr QFile::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFile::ExeOwner;
// All nine owner, group and other bits. Masking with it drops QFile's ReadUser/WriteUser/ExeUser
// bits, which describe the current user rather than the stored mode and would otherwise make every
// comparison against OwnerOnlyFile or OwnerOnlyFolder fail.
constexpr QFile::Permissions AnyoneMask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                          QFile::ExeOther;

// Installed through Seam<PdfViewer> in initTestCase; its Open ignores the file and reports
// success.
class IgnoringViewer final : public PdfViewer {
public:
    bool Open(const QString&) override { return true; }
};

// The modes of a folder and of everything in it that are not for its owner alone.
QStringList notPrivate(const QString& folder)
{
    QStringList found;
    // The folder itself is checked here, because QDirIterator lists only what lies below it.
    if ((QFileInfo(folder).permissions() & AnyoneMask) != OwnerOnlyFolder)
        found << folder;
    // Hidden makes dot files count too, NoDotAndDotDot keeps "." and ".." out, and Subdirectories
    // walks the whole tree.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // A file and a folder differ only in the execute bit. For example, a file at 0644 keeps
        // ReadGroup and ReadOther after masking, does not equal OwnerOnlyFile, and is listed.
        if ((entry.permissions() & AnyoneMask) != (entry.isDir() ? OwnerOnlyFolder : OwnerOnlyFile))
            found << entry.filePath();
    }
    // An empty list means the folder and everything under it is private to its owner.
    return found;
}

// For SQLite the server's host field holds the data folder, so it is stored under
// database/data_folder; every other backend stores it under database/host.
QString writeSettings(const QString& folder, const DbServer& server)
{
    const QString path = QDir(folder).filePath(QStringLiteral("veltris.ini"));
    // QSettings writes the file when ini is destroyed at return, so the path handed back names a
    // complete file.
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/backend"), backendName(server.backend));
    ini.setValue(QStringLiteral("database/") +
                     (server.backend == DbBackend::Sqlite ? QStringLiteral("data_folder") : QStringLiteral("host")),
                 server.host);
    ini.setValue(QStringLiteral("database/port"), server.port);
    ini.setValue(QStringLiteral("database/user"), server.user);
    ini.setValue(QStringLiteral("database/password"), server.password);
    return path;
}

// Opens its own connection, so the count sees what another connection has committed.
// Schema::tableReference writes the table name in the form the backend expects.
qint64 rowsOf(const DbServer& server, const QString& database, const char* table)
{
    const DbConnection db = connectTo(server, database);
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + Schema::tableReference(server.backend, QLatin1String(table)));
    query.next();
    return query.value(0).toLongLong();
}

} // namespace

class TestOps final : public QObject {
    Q_OBJECT

private slots:
    // The order matters: HOME and the XDG variables must be set before anything resolves a user
    // path, and files must be made private before any is created.
    void initTestCase()
    {
        // A new user's home: nothing of the machine's own user is read or written.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // With these unset, Qt's standard locations fall back to paths under HOME;
        // documentsInTheUsersFolder expects .local/share under m_home.
        for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            qunsetenv(variable);
        // Called before any test writes a file, so the later notPrivate checks can require 0600
        // and 0700 everywhere.
        MakeNewFilesPrivate();
        Seam<PdfViewer>::install(&m_viewer);
        Session().BaseFontName = QStringLiteral("Times New Roman");
    }
    // The seam is cleared before m_viewer is destroyed along with the test object.
    void cleanupTestCase() { Seam<PdfViewer>::install(nullptr); }
    // cleanup runs after each test function and after each of its data rows.
    void cleanup() { qunsetenv("VELTRIS_CONFIG"); }

    // With an empty backend, the server's host field is a data folder, so both databases are
    // created as files under work.
    void firstStartCreatesTheGuestDealer()
    {
        QTemporaryDir work;
        AppSettings settings;
        settings.server.host = work.filePath(QStringLiteral("dati"));
        settings.centralDatabase = QStringLiteral("USER");
        settings.guestDatabase = QStringLiteral("PROVAUTO");

        // std::nullopt stands for success; a failure comes back as a value, as
        // firstStartFailureIsReported checks.
        QCOMPARE(CreateFirstStartDatabases(settings), std::nullopt);
        QVERIFY(databaseExists(settings.server, QStringLiteral("USER")));
        // The guest database is created with vehicles already in it, and with exactly one row in
        // intesta.
        QVERIFY(rowsOf(settings.server, QStringLiteral("PROVAUTO"), "VEICOLI") > 10);
        QVERIFY(rowsOf(settings.server, QStringLiteral("PROVAUTO"), "intesta") == 1);
        QCOMPARE(notPrivate(settings.server.host), QStringList());

        // Once done, never again: a dealer emptied by its user stays empty.
        connectTo(settings.server, QStringLiteral("PROVAUTO")).exec(QStringLiteral("DELETE FROM \"ACCESSORI\""));
        connectTo(settings.server, QStringLiteral("PROVAUTO")).exec(QStringLiteral("DELETE FROM \"VEICOLI\""));
        // The guest database exists and the central one too, so this call changes nothing and the
        // table emptied above stays at 0 rows.
        QCOMPARE(CreateFirstStartDatabases(settings), std::nullopt);
        QCOMPARE(rowsOf(settings.server, QStringLiteral("PROVAUTO"), "VEICOLI"), qint64(0));

        // A first start cut short (the guest dealer there, the accounts not) is completed.
        QFile::remove(QDir(settings.server.host).filePath(QStringLiteral("USER.sqlite")));
        // With USER.sqlite removed, the call sees a first start again: it recreates the central
        // database, and the guest dealer emptied above is filled with vehicles again.
        QCOMPARE(CreateFirstStartDatabases(settings), std::nullopt);
        QVERIFY(databaseExists(settings.server, QStringLiteral("USER")));
        QVERIFY(rowsOf(settings.server, QStringLiteral("PROVAUTO"), "VEICOLI") > 10);
    }

    // Against a PostgreSQL server, the call still reports success but must create neither
    // database. The process id in the names keeps concurrent runs on one server apart.
    void firstStartNeverTouchesAServer()
    {
        if (!backends().contains(DbBackend::Postgres))
            QSKIP("no PostgreSQL server (VELTRIS_TEST_PG)");
        AppSettings settings;
        settings.server = server(DbBackend::Postgres);
        settings.centralDatabase = QStringLiteral("FS%1").arg(QCoreApplication::applicationPid());
        settings.guestDatabase = settings.centralDatabase + QStringLiteral("_G");
        QCOMPARE(CreateFirstStartDatabases(settings), std::nullopt);
        QVERIFY(!databaseExists(settings.server, settings.centralDatabase));
        QVERIFY(!databaseExists(settings.server, settings.guestDatabase));
    }

    void firstStartFailureIsReported()
    {
        QTemporaryDir work;
        QFile blocker(work.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        AppSettings settings;
        // A folder cannot be created below a regular file, so making the data folder fails and the
        // call must return an error value rather than nullopt.
        settings.server.host = blocker.fileName() + QStringLiteral("/dati"); // below a file: cannot be made
        settings.centralDatabase = QStringLiteral("USER");
        settings.guestDatabase = QStringLiteral("PROVAUTO");
        QVERIFY(CreateFirstStartDatabases(settings).has_value());
    }

    // An empty archive folder in the header: the documents go to the user's own folder, made
    // on first use, private, and emptied of the temporary documents at exit.
    void documentsInTheUsersFolder()
    {
        // An archive folder of blanks only counts as empty. With HOME at m_home and XDG_DATA_HOME
        // unset, the fallback becomes ~/.local/share/<application name>/archivio/, always with a
        // trailing slash.
        const QString folder = ArchiveFolder(QStringLiteral("   "));
        QCOMPARE(folder,
                 m_home.filePath(QStringLiteral(".local/share/%1/archivio/")).arg(QCoreApplication::applicationName()));
        // ArchiveFolder only names the folder; it is created only when the first document is
        // written.
        QVERIFY(!QFileInfo::exists(folder));
        Session().ArchivePath = folder;

        QStringList printed;
        // Two documents are printed, so the exit cleanup has more than one file to remove.
        for (int i = 0; i < 2; ++i) {
            OpenPrintDocument(QStringLiteral("Prova"), QString(), QString(), QString());
            // fileName is read while the print state still describes this document, before
            // ClosePrintDocument.
            printed << Printing().fileName;
            NewPrintPage();
            PrintPageFooter(QStringLiteral("sinistra"), QStringLiteral("destra"));
            ClosePrintDocument();
        }
        for (const QString& file : std::as_const(printed))
            QCOMPARE(QFileInfo(file).absolutePath() + u'/', folder);
        // A file placed in the archive by hand rather than printed; ExitSession must leave it in
        // place.
        QFile logo(folder + QStringLiteral("LOGO.BMP"));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.close();
        QCOMPARE(notPrivate(folder), QStringList());

        // Only the documents printed in this session are removed; the asserts below check both
        // sides.
        ExitSession();
        for (const QString& file : std::as_const(printed))
            QVERIFY(!QFileInfo::exists(file));
        QVERIFY(logo.exists());
    }

    void unwritableFolderIsNamed_data()
    {
        QTest::addColumn<QString>("folder"); // below the test's temporary folder
        QTest::newRow("missing") << QStringLiteral("non-esiste");
        QTest::newRow("a file, not a folder") << QStringLiteral("file");
    }
    // Each row names a path under work that cannot hold a document: one that does not exist, and
    // the regular file created below. OpenPrintDocument must throw PrintError, and the error text
    // must begin with that path in quotes.
    void unwritableFolderIsNamed()
    {
        QFETCH(QString, folder);
        QTemporaryDir work;
        QFile file(work.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        Session().ArchivePath = ArchiveFolder(work.filePath(folder));
        try {
            OpenPrintDocument(QStringLiteral("Prova"), QString(), QString(), QString());
            QFAIL("a document was begun in a folder that cannot hold it");
        } catch (const PrintError& e) {
            const QString message = QString::fromStdString(e.what());
            QVERIFY2(message.startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL DOCUMENTO NELLA CARTELLA \"%1\"")
                                            .arg(work.filePath(folder))),
                     qPrintable(message));
        }
        // The print state is reset so the failed open leaves nothing behind for later tests.
        Printing() = PrintState{};
    }

    // A warning is due only when the file holds a password and the group or others can read it.
    // 0644 and 0640 both have a group read bit and warn; 0600 has none; 0644 without a password
    // does not warn.
    void settingsFileWithPasswordReadableByOthers_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("password, readable by all") << QStringLiteral("segreta") << 0644 << true;
        QTest::newRow("password, readable by the group") << QStringLiteral("segreta") << 0640 << true;
        QTest::newRow("password, private") << QStringLiteral("segreta") << 0600 << false;
        QTest::newRow("no password, readable by all") << QString() << 0644 << false;
    }
    void settingsFileWithPasswordReadableByOthers()
    {
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(bool, warned);
        QTemporaryDir work;
        DbServer pg{DbBackend::Postgres, QStringLiteral("127.0.0.1"), 32006, QStringLiteral("veltris"), password};
        const QString file = writeSettings(work.path(), pg);
        // chmod sets the mode exactly as given, regardless of the umask or MakeNewFilesPrivate.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        qputenv("VELTRIS_CONFIG", QFile::encodeName(file));
        QCOMPARE(SettingsFileExposed(AppSettings::load()), warned);
        // The message names the file in double quotes in every row, warned or not.
        QVERIFY(SettingsFileExposedMessage().contains(u'"' + file + u'"'));
    }

    // A failure goes to the log with its number, but never the password of the settings, the
    // one typed at the login, its hash or the values of the row.
    void logHoldsNoSecrets_data()
    {
        // One row per backend available to this run.
        addBackendColumn();
        for (DbBackend b : backends())
            newRow(b, "login, then refused writes");
    }
    void logHoldsNoSecrets()
    {
        QFETCH(DbBackend, backend);
        // The log starts empty, so the counts and searches below see only this test's lines.
        QFile::remove(SupportLog::filePath());
        QTemporaryDir work;
        AppSettings settings;
        settings.server = server(backend);
        settings.centralDatabase = createFresh(backend, DatabaseKind::Central);
        const QString typed = QStringLiteral("Rossi-Segreta-2024");
        // The hash goes into the account row so that the typed password can log in.
        const QString hash = HashPassword(typed);
        {
            const DbConnection central = connectTo(settings.server, settings.centralDatabase);
            central.exec(QStringLiteral("INSERT INTO %1 (username, password, DB, httppath) VALUES (?, ?, ?, ?)")
                             .arg(Schema::tableReference(backend, QStringLiteral("user"))),
                         {QStringLiteral("mario"), hash, QStringLiteral("PROVAUTO"), QString()});
        }
        qputenv("VELTRIS_CONFIG", QFile::encodeName(writeSettings(work.path(), settings.server)));
        SupportLog::install(AppSettings::load());

        QVERIFY(OpenCentralDatabase(settings));
        // A wrong password must be refused, then the right one must log in, so both login paths
        // have run before the log is read.
        QCOMPARE(CheckLogin(settings, QStringLiteral("mario"), QStringLiteral("sbagliata")).outcome,
                 LoginOutcome::Refused);
        QCOMPARE(CheckLogin(settings, QStringLiteral("mario"), typed).outcome, LoginOutcome::LoggedIn);
        const QString accounts = Schema::tableReference(backend, QStringLiteral("user"));
        // The value is the hash followed by 300 extra characters, so the log would reveal the hash
        // if it recorded the values of the rejected row.
        const auto tooLong = attempt([&] {
            Session().Connection.exec(QStringLiteral("INSERT INTO %1 (username, password) VALUES (?, ?)").arg(accounts),
                                      {QStringLiteral("anna"), hash + QString(300, u'x')});
        });
        QVERIFY(tooLong);
        const auto twice = attempt([&] {
            // The unique index makes the second account with an existing username fail; a failure
            // of either statement makes attempt return a value.
            Session().Connection.exec(QStringLiteral("CREATE UNIQUE INDEX user_unique ON %1 (username)").arg(accounts));
            Session().Connection.exec(QStringLiteral("INSERT INTO %1 (username, password) VALUES (?, ?)").arg(accounts),
                                      {QStringLiteral("mario"), hash});
        });
        QVERIFY(twice);
        Session().Connection.CloseConnection();

        QFile log(SupportLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        // Each failure's number must appear on exactly one line of the log.
        QCOMPARE(lines.filter(QString::number(tooLong->number())).size(), 1);
        QCOMPARE(lines.filter(QString::number(twice->number())).size(), 1);
        // The part of the hash after its last '$' is checked on its own as well. An empty secret,
        // such as a server without a password, is skipped because every text contains the empty
        // string.
        for (const QString& secret : {typed, hash, hash.section(u'$', -1), settings.server.password})
            QVERIFY2(secret.isEmpty() || !text.contains(secret), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("(mario)")), "the row's values stay out of the log");
        // The log's folder, and every file in it, must be private as well.
        QCOMPARE(notPrivate(SupportLog::folder()), QStringList());
    }

    // Writes at least four times MaxFileSize in 4000-character warnings. Rotation must then leave
    // exactly KeptFiles files, none larger than MaxFileSize.
    void logRotates()
    {
        QFile::remove(SupportLog::filePath());
        // Default settings: the log needs no server details in order to rotate.
        SupportLog::install(AppSettings{});
        const QString line(4000, u'r');
        for (qint64 written = 0; written < 4 * SupportLog::MaxFileSize; written += line.size())
            qWarning().noquote() << line;
        const QStringList files = QDir(SupportLog::folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), SupportLog::KeptFiles);
        for (const QString& file : files)
            QVERIFY(QFileInfo(QDir(SupportLog::folder()).filePath(file)).size() <= SupportLog::MaxFileSize);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        // VELTRIS_VERSION is a string macro joined to the literal at compile time.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("veltris " VELTRIS_VERSION);
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--config <FILE>");
        // Qt's own words too are Italian.
        QTest::newRow("--help in Italian") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Opzioni:");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--nessuna")} << 1
                                        << QStringLiteral("Opzione sconosciuta 'nessuna'");
    }
    // Runs the built program at VELTRIS_PATH. Its standard output and error are read together,
    // because help text and error text may go to either stream.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess program;
        program.start(QStringLiteral(VELTRIS_PATH), arguments);
        // Up to 60 s is allowed for the process to start and finish.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), exitCode);
        const QString said = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(said.contains(output), qPrintable(said));
    }

private:
    // Lives as long as the test object, so HOME stays a valid folder through every test.
    QTemporaryDir m_home;
    IgnoringViewer m_viewer;
};

QTEST_GUILESS_MAIN(TestOps)
#include "tst_ops.moc"
