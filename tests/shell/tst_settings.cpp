/*
 * Checks that AppSettings::load reads the settings file named by VELTRIS_CONFIG, expands a leading
 * tilde in data_folder, keeps its defaults when the usual file is absent, and turns each fault
 * into a SettingsProblem of the right kind. Each case first builds its own file or path in a
 * temporary folder with lay, then loads. cleanup clears the variable after every case.
 * refusedAtStart also builds a MainWindow from the faulty settings and checks three things: Load
 * refuses, no dialog opens, and exactly one message appears that names the file and the key.
 */
#include "SessionFixture.h"
#include "Unprivileged.h"
#include "gui/shell/MainWindow.h"
#include "gui/ui/Theme.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// How the settings path is laid out for a case.
enum class Layout { File, Folder, Unreadable, Missing };

} // namespace

// These declarations let both enums serve as data-table columns read back with QFETCH.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(SettingsProblem::Kind)

class SettingsTest final : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so every case's file sits in it and is removed when the
    // run ends.
    QTemporaryDir m_folder;
    // Path of the last file laid out; refusedAtStart expects the problem and the message to name
    // exactly this path.
    QString m_path;

    // Writes the settings file (or lays out the path as asked) and points VELTRIS_CONFIG at it.
    void lay(const QByteArray& content, Layout layout = Layout::File)
    {
        // Each data row gets its own file from its tag, spaces turned to underscores; e.g.
        // "byte-order mark" gives veltris-byte-order_mark.ini.
        m_path = m_folder.filePath(
            QStringLiteral("veltris-%1.ini").arg(QLatin1String(QTest::currentDataTag())).replace(u' ', u'_'));
        // A directory at the path, so load finds something there that is not a file.
        if (layout == Layout::Folder) {
            QVERIFY(QDir().mkpath(m_path));
        } else if (layout != Layout::Missing) {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
            // Permissions are cleared only after the content is written and closed, so the file
            // exists with content but cannot be opened.
            if (layout == Layout::Unreadable)
                QVERIFY(file.setPermissions({}));
        }
        // Exported for every layout, Missing included, so load is pointed at the path whatever
        // lies there.
        qputenv("VELTRIS_CONFIG", m_path.toLocal8Bit());
    }

private slots:
    void initTestCase() { Theme::apply(); }
    // Runs after each case, so usualFileMissing loads with no path left over from an earlier case.
    void cleanup() { qunsetenv("VELTRIS_CONFIG"); }

    // Also from a file that begins with the byte-order mark Windows editors write.
    void readsTheFile_data()
    {
        // The start column is put before the content; one row adds nothing, the other adds the
        // three byte-order-mark bytes.
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF");
    }
    void readsTheFile()
    {
        QFETCH(QByteArray, start);
        // One file covers a semicolon comment after a value, quoted values keeping ; # and ,
        // inside, a backslash-escaped quote, and an empty guest user.
        lay(start + "[database]\n"
                    "backend=postgres          ; comments start with a semicolon\n"
                    "host=db.example\n"
                    "port=5433\n"
                    "password=\"pa;ss#w,ord\"\n"
                    "user=\"ve\\\"ltris\" ; an escaped quote inside the quotes\n"
                    "[guest]\n"
                    "user=\n");
        const AppSettings s = AppSettings::load();
        // On failure, the problem's own message is printed.
        QVERIFY2(!s.problem, s.problem ? qPrintable(s.problem->message()) : "");
        QCOMPARE(s.server.backend, DbBackend::Postgres);
        QCOMPARE(s.server.host, QStringLiteral("db.example"));
        QCOMPARE(s.server.port, 5433);
        QCOMPARE(s.server.password, QStringLiteral("pa;ss#w,ord"));
        // The quotes are removed and the escaped quote arrives as a plain one.
        QCOMPARE(s.server.user, QStringLiteral("ve\"ltris"));
        QCOMPARE(s.guestUser, QString()); // switched off, not the default
        // The file sets no guest database, so this value is the default.
        QCOMPARE(s.guestDatabase, QStringLiteral("PROVAUTO"));
    }

    // A leading "~" is the home folder, as in the shell; elsewhere it is a letter like any other.
    void dataFolderInHome_data()
    {
        // Only "~" alone or followed by "/" becomes the home folder; "~mario" is not read as
        // another user's home.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("folder");
        QTest::newRow("tilde slash dati") << QByteArray("~/dati") << QDir::homePath() + QStringLiteral("/dati");
        QTest::newRow("tilde alone") << QByteArray("~") << QDir::homePath();
        QTest::newRow("tilde and a user name") << QByteArray("~mario/dati") << QStringLiteral("~mario/dati");
        QTest::newRow("tilde inside") << QByteArray("/srv/~/dati") << QStringLiteral("/srv/~/dati");
    }
    void dataFolderInHome()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, folder);
        // E.g. "tilde slash dati" writes data_folder=~/dati and expects the home path followed by
        // "/dati".
        lay("[database]\ndata_folder=" + written + "\n");
        const AppSettings s = AppSettings::load();
        QVERIFY(!s.problem);
        // The one data_folder key fills the host of both the server and the embedded settings.
        QCOMPARE(s.server.host, folder);
        QCOMPARE(s.embedded.host, folder);
    }

    // The usual file need not exist: the defaults hold then.
    void usualFileMissing()
    {
        // An empty folder as XDG_CONFIG_HOME, so nothing lies where the usual file is looked for.
        QTemporaryDir home;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        const AppSettings s = AppSettings::load();
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the variable changed.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(!s.problem);
        QCOMPARE(s.server.backend, DbBackend::Sqlite);
    }

    // Each fault gives one message that names the file and the key, and nothing starts.
    void refusedAtStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<SettingsProblem::Kind>("kind");
        QTest::addColumn<QString>("key"); // as the message names it
        QTest::newRow("unknown backend") << QByteArray("[database]\nbackend=oracle\n") << Layout::File
                                         << SettingsProblem::UnknownBackend << QStringLiteral("[database] backend");
        QTest::newRow("port not a number") << QByteArray("[database]\nbackend=postgres\nport=abc\n") << Layout::File
                                           << SettingsProblem::BadPort << QStringLiteral("[database] port");
        // 70000 is above 65535, the largest port, and is refused with the same kind as text that
        // is not a number.
        QTest::newRow("port out of range") << QByteArray("[database]\nport=70000\n") << Layout::File
                                           << SettingsProblem::BadPort << QStringLiteral("[database] port");
        // A comma outside quotes is refused, while readsTheFile shows the same comma accepted
        // inside quotes.
        QTest::newRow("unquoted comma") << QByteArray("[database]\npassword=a,b\n") << Layout::File
                                        << SettingsProblem::Unquoted << QStringLiteral("[database] password");
        // The length 18 is passed explicitly because the bytes hold NULs, which would otherwise
        // end the array at the first one. Malformed rows carry an empty key, so the message check
        // on key passes.
        QTest::newRow("garbage") << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\0\0\0\0\n\xff\xfe[[x\n",
                                               18)
                                 << Layout::File << SettingsProblem::Malformed << QString();
        // "#" is not a comment marker here, unlike ";", so this line makes the file malformed.
        QTest::newRow("hash comment") << QByteArray("# my settings\n[database]\nbackend=sqlite\n") << Layout::File
                                      << SettingsProblem::Malformed << QString();
        QTest::newRow("folder") << QByteArray() << Layout::Folder << SettingsProblem::NotAFile << QString();
        QTest::newRow("unreadable") << QByteArray("[database]\nbackend=sqlite\n") << Layout::Unreadable
                                    << SettingsProblem::Unreadable << QString();
        // A file named with --config (or VELTRIS_CONFIG) that is not there: a typo must not start on
        // other data.
        QTest::newRow("missing") << QByteArray() << Layout::Missing << SettingsProblem::Missing << QString();
        // The lines below would become part of the password.
        QTest::newRow("unclosed quote")
            << QByteArray("[database]\nbackend=sqlite\npassword=\"segreta ; not a comment in quotes\n[guest]\nuser=\n")
            << Layout::File << SettingsProblem::UnclosedQuote << QStringLiteral("[database] password");
        // The byte-order mark is skipped and the unclosed quote is still found under [guest].
        QTest::newRow("unclosed quote after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[guest]\nupload_url=\"http://h.example/\n") << Layout::File
            << SettingsProblem::UnclosedQuote << QStringLiteral("[guest] upload_url");
        // After the byte-order mark, a "#" line is still malformed.
        QTest::newRow("byte-order mark, then garbage") << QByteArray("\xEF\xBB\xBF# my settings\n[database]\n")
                                                       << Layout::File << SettingsProblem::Malformed << QString();
    }
    void refusedAtStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(Layout, layout);
        QFETCH(SettingsProblem::Kind, kind);
        QFETCH(QString, key);
        if (layout == Layout::Unreadable && RanAsUnprivilegedUser())
            return;
        lay(content, layout);
        const AppSettings s = AppSettings::load();
        QVERIFY(s.problem);
        QCOMPARE(s.problem->kind, kind);
        // The problem names exactly the path that lay exported.
        QCOMPARE(s.problem->file, m_path);

        Fixture::resetSession();
        // Collects the messages and captions that the checks below read.
        RecordingSeam seam;
        MainWindow menu(s);
        ModalScript noDialogs({}); // no login window
        // Load returns false, so the program does not start on faulty settings.
        QVERIFY(!menu.Load());
        QVERIFY(noDialogs.done());
        QCOMPARE(seam.messages.size(), 1);
        // One caption list of four entries, only the first of them set.
        QCOMPARE(seam.captions.value(0), (QStringList{QStringLiteral("F I N E"), QString(), QString(), QString()}));
        const QString message = seam.messages.value(0);
        // The path must appear inside double quotes.
        QVERIFY2(message.contains(u'"' + m_path + u'"'), qPrintable(message));
        QVERIFY2(message.contains(key), qPrintable(message));
        // Only the unclosed-quote row writes this value, so the check shows that a value read past
        // its quote stays out of the text.
        QVERIFY2(!message.contains(QLatin1String("segreta")), "the value stays out of the message");
        QVERIFY2(message.startsWith(QLatin1String("IL FILE DELLE IMPOSTAZIONI")) ||
                     message.startsWith(QLatin1String("NEL FILE DELLE IMPOSTAZIONI")),
                 qPrintable(message));
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
