/*
 * Tests the login window and the start-up that repeats it, where a row exists for each backend
 * that TestDatabases lists. A name and password are checked against the central database's account
 * table; on success Session() holds the logged-in flag, the account's database name and its upload
 * URL. Typing the guest name and pressing Enter in the user box logs in as guest at once. Messages
 * go through AskBox, which here reaches a RecordingSeam that records messages and captions and
 * gives scripted replies. MainWindow::Load is driven through ModalScript steps that act on the
 * login windows it opens, and init resets the shared Session before each test.
 */
#include "SessionFixture.h"
#include "Unprivileged.h"
#include "core/shell/Startup.h"
#include "gui/shell/LoginWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

namespace {

// The refusal text is compared whole, so it must match the window's message exactly.
const QString Refused = QStringLiteral("Utente o password non validi. Riprovare.");
// Login messages show a single button, the second, captioned "Accesso".
const QStringList AccessCaptions{QString(), QStringLiteral("Accesso"), QString(), QString()};
// Every account gets this password; the "wrong password" row differs from it only in the case of
// its first letter.
const QString Password = QStringLiteral("Segreto-1");

void type(QLineEdit* box, const QString& text)
{
    // Clearing first makes the typed text replace whatever the box held before.
    box->clear();
    QTest::keyClicks(box, text);
}

// Steps of a start-up script.
void closeByCloseBox(QDialog* dialog)
{
    // close() must succeed: the close box is a way out of the login window, unlike Escape.
    QVERIFY(dialog->close());
}
void enterAsGuest(QDialog* dialog)
{
    auto* login = qobject_cast<LoginWindow*>(dialog);
    QVERIFY(login);
    // The user box starts empty on each showing; the lower-case guest name followed by Enter is
    // enough to log in as guest.
    QCOMPARE(login->userBox->text(), QString());
    type(login->userBox, QStringLiteral("ospi"));
    QTest::keyClick(login->userBox, Qt::Key_Return);
}
void logInAs(QDialog* dialog, const QString& user)
{
    auto* login = qobject_cast<LoginWindow*>(dialog);
    QVERIFY(login);
    type(login->userBox, user);
    type(login->passwordBox, Password);
    QTest::mouseClick(login->okButton, Qt::LeftButton);
}

// The accounts "USER" and the guest's dealer database "PROVAUTO", with its company header, as
// SQLite files in folder.
AppSettings sqliteDatabases(const QString& folder)
{
    // For SQLite, the server host is the folder that holds the database files, each named after
    // its database with ".sqlite" added.
    AppSettings s;
    s.server.backend = DbBackend::Sqlite;
    s.server.host = folder;
    s.centralDatabase = QStringLiteral("USER");
    s.guestUser = QStringLiteral("OSPI");
    s.guestDatabase = QStringLiteral("PROVAUTO");
    createDatabase(s.server, s.centralDatabase, DatabaseKind::Central);
    createDatabase(s.server, s.guestDatabase, DatabaseKind::Dealer);
    Fixture::addCompanyHeader(s.server, s.guestDatabase, folder);
    return s;
}

} // namespace

class LoginTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(); }
    void init() { Fixture::resetSession(); }

    void window()
    {
        // -1 marks a logged-in session; building the window must set it back to 0.
        Session().LoggedIn = -1;
        LoginWindow login(AppSettings{});
        QCOMPARE(Session().LoggedIn, qint16(0)); // each showing starts logged out
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));

        QCOMPARE(login.windowTitle(), QStringLiteral("Accesso"));
        QCOMPARE(login.size(), QSize(338, 194));
        QVERIFY(login.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(login.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(login.okButton->text(), QStringLiteral("O K"));
        QCOMPARE(login.exitButton->text(), QStringLiteral("F I N E"));
        // The captions are Italian; Alt and the underlined letter reach their boxes.
        QStringList captions;
        for (const QLabel* label : login.findChildren<QLabel*>())
            captions << label->text();
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("&Password:"), QStringLiteral("&Utente:")}));
        QCOMPARE(login.userBox->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(login.userBox->font().pointSizeF(), 14.25);
        QCOMPARE(login.passwordBox->echoMode(), QLineEdit::Password);
        QCOMPARE(
            login.passwordBox->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, login.passwordBox),
            int(u'*'));

        QCOMPARE(QApplication::focusWidget(), login.userBox);
        // The Tab order is user, password, the exit button, then O K, and back to the user box.
        for (QWidget* next : {static_cast<QWidget*>(login.passwordBox), static_cast<QWidget*>(login.exitButton),
                              static_cast<QWidget*>(login.okButton), static_cast<QWidget*>(login.userBox)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Escape is not a way out; the close box is.
        QTest::keyClick(login.userBox, Qt::Key_Escape);
        QVERIFY(login.isVisible());
    }

    void goodAccount_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<int>("how");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "O K") << 0;
            TestDatabases::newRow(b, "Enter in the password box") << 1;
            TestDatabases::newRow(b, "name, Enter, password, Enter") << 2;
        }
    }
    void goodAccount()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, how);
        const AppSettings s = Fixture::freshSettings(backend);
        // A name is one account; one that differs only in letter case is another, compared exactly.
        Fixture::addAccount(s, QStringLiteral("Mario"), Password, QStringLiteral("DB_ALTRO"),
                            QStringLiteral("http://altro.example/up/"));
        Fixture::addAccount(s, QStringLiteral("mario"), Password, QStringLiteral("DB_MARIO"),
                            QStringLiteral("http://mario.example/up/"));
        RecordingSeam seam;
        // The central database is opened before the window is built, because a normal login reads
        // its account table.
        QVERIFY(OpenCentralDatabase(s));

        LoginWindow login(s);
        login.show();
        if (how == 2) {
            // Typed as a user would: Enter in the user box moves on to the password.
            QVERIFY(QTest::qWaitForWindowActive(&login));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mario"));
            // Return in the user box with a name that is not the guest's moves the focus to the
            // password box and leaves the name as typed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), login.passwordBox);
            QTest::keyClicks(QApplication::focusWidget(), Password);
            QCOMPARE(login.userBox->text(), QStringLiteral("mario"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            type(login.userBox, QStringLiteral("mario"));
            type(login.passwordBox, Password);
            if (how == 1)
                QTest::keyClick(login.passwordBox, Qt::Key_Return);
            else
                QTest::mouseClick(login.okButton, Qt::LeftButton);
        }

        // After any of the three ways, the dialog is accepted and hidden, no message is shown, and
        // the session holds the matching account's data.
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(!login.isVisible());
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(Session().LoggedIn, qint16(-1));
        QCOMPARE(Session().DatabaseName, QStringLiteral("DB_MARIO"));
        QCOMPARE(Session().UploadBaseUrl, QStringLiteral("http://mario.example/up/"));
    }

    void refusedThenRetried_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "wrong password") << QStringLiteral("mario") << QStringLiteral("segreto-1");
            TestDatabases::newRow(b, "trailing space") << QStringLiteral("mario ") << Password;
            TestDatabases::newRow(b, "other letter case") << QStringLiteral("Mario") << Password;
            // The guest name logs in only through Enter in the user box; with O K it is checked as
            // an ordinary account, and none exists.
            TestDatabases::newRow(b, "guest name with O K") << QStringLiteral("ospi") << Password;
            // Accounts with a null password or a null user name exist in the table, but logging in
            // to them is still refused.
            TestDatabases::newRow(b, "Null password") << QStringLiteral("senza") << QString();
            TestDatabases::newRow(b, "Null user name") << QString() << QStringLiteral("vuoto");
        }
    }
    void refusedThenRetried()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addAccount(s, QStringLiteral("mario"), Password, QStringLiteral("DB_MARIO"));
        Fixture::addAccount(s, QStringLiteral("senza"), QString(), QStringLiteral("DB_SENZA"));
        Fixture::addAccount(s, QString(), QStringLiteral("vuoto"), QStringLiteral("DB_VUOTO"));
        RecordingSeam seam;
        QVERIFY(OpenCentralDatabase(s));

        LoginWindow login(s);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        type(login.userBox, user);
        type(login.passwordBox, password);
        QTest::mouseClick(login.okButton, Qt::LeftButton);

        // One message with the refusal text; the window stays open, keeps what was typed, and
        // gives the focus back to the user box.
        QCOMPARE(seam.messages, QStringList{Refused});
        QCOMPARE(seam.captions.value(0), AccessCaptions);
        QVERIFY(login.isVisible());
        QCOMPARE(Session().LoggedIn, qint16(0));
        QCOMPARE(login.userBox->text(), user);
        QCOMPARE(login.passwordBox->text(), password);
        QCOMPARE(QApplication::focusWidget(), login.userBox);

        // Another try on the same window.
        type(login.userBox, QStringLiteral("mario"));
        type(login.passwordBox, Password);
        QTest::keyClick(login.passwordBox, Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(Session().DatabaseName, QStringLiteral("DB_MARIO"));
        // The retry on the same window succeeds without a second message.
        QCOMPARE(seam.messages.size(), 1);
    }

    void guestShortcut_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("upper case") << QStringLiteral("OSPI");
        QTest::newRow("lower case") << QStringLiteral("ospi");
        QTest::newRow("mixed case") << QStringLiteral("oSpI");
    }
    void guestShortcut()
    {
        QFETCH(QString, typed);
        AppSettings s;
        s.guestUser = QStringLiteral("OSPI");
        s.guestDatabase = QStringLiteral("PROVAUTO");
        s.guestUploadUrl = Fixture::GuestUrl;
        RecordingSeam seam;
        // No connection at all: the shortcut must not read the account table.
        LoginWindow login(s);
        login.show();
        // Whatever is in the password box, the guest name with Enter logs in, and its letter case
        // does not matter.
        type(login.passwordBox, QStringLiteral("qualsiasi"));
        type(login.userBox, typed);
        QTest::keyClick(login.userBox, Qt::Key_Return);

        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(Session().LoggedIn, qint16(-1));
        QCOMPARE(Session().DatabaseName, QStringLiteral("PROVAUTO"));
        QCOMPARE(Session().UploadBaseUrl, Fixture::GuestUrl);
    }

    // Any name but the guest's goes on to the password box, without a message.
    void enterInUserBoxMovesToPassword_data()
    {
        QTest::addColumn<QString>("guest");
        QTest::addColumn<QString>("typed");
        const QString ospi = QStringLiteral("OSPI");
        QTest::newRow("another name") << ospi << QStringLiteral("mario");
        // The guest name is matched without trimming, so a leading or trailing space makes it an
        // ordinary name.
        QTest::newRow("guest name after a space") << ospi << QStringLiteral(" ospi");
        QTest::newRow("guest name before a space") << ospi << QStringLiteral("ospi ");
        QTest::newRow("empty") << ospi << QString();
        // An empty guest name in the settings switches the guest login off.
        QTest::newRow("guest switched off, empty box") << QString() << QString();
        QTest::newRow("guest switched off, the usual name") << QString() << QStringLiteral("OSPI");
    }
    void enterInUserBoxMovesToPassword()
    {
        QFETCH(QString, guest);
        QFETCH(QString, typed);
        AppSettings s;
        s.guestUser = guest;
        RecordingSeam seam;
        LoginWindow login(s);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        type(login.userBox, typed);
        QTest::keyClick(login.userBox, Qt::Key_Return);

        QVERIFY(login.isVisible());
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(Session().LoggedIn, qint16(0));
        QCOMPARE(QApplication::focusWidget(), login.passwordBox);
    }

    void accountTableUnreadable_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "no account table");
    }
    void accountTableUnreadable()
    {
        QFETCH(DbBackend, backend);
        AppSettings s = Fixture::freshSettings(backend);
        // A dealer database has no account table, so reading the accounts fails.
        s.centralDatabase = s.guestDatabase; // a dealer database has no accounts
        RecordingSeam seam;
        QVERIFY(OpenCentralDatabase(s));

        LoginWindow login(s);
        login.show();
        type(login.userBox, QStringLiteral("mario"));
        type(login.passwordBox, Password);
        QTest::mouseClick(login.okButton, Qt::LeftButton);

        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].startsWith(QStringLiteral("IMPOSSIBILE LEGGERE L'ELENCO DEGLI UTENTI")),
                 qPrintable(seam.messages[0]));
        QCOMPARE(seam.captions.value(0), AccessCaptions);
        QVERIFY(login.isVisible());
        QCOMPARE(Session().LoggedIn, qint16(0));
        // After the error, the window stays open and keeps the password.
        QCOMPARE(login.passwordBox->text(), Password);
    }

    // The login as the start-up runs it, again and again until someone has logged in.
    void startupLoop_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "close box");
    }
    void startupLoop()
    {
        QFETCH(DbBackend, backend);
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, QDir::tempPath());
        RecordingSeam seam;
        MainWindow menu(s);
        // The login window is closed twice and the start-up shows it again each time; on the third
        // showing the guest logs in and Load returns true.
        ModalScript script({closeByCloseBox, closeByCloseBox, enterAsGuest});

        QVERIFY(menu.Load());
        QVERIFY(script.done());
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(Session().DatabaseName, s.guestDatabase);
    }

    void finishInLoginEndsStartup()
    {
        RecordingSeam seam;
        AppSettings s = Fixture::freshSettings(TestDatabases::backends().first());
        MainWindow menu(s);
        ModalScript script({[](QDialog* dialog) {
            // The exit button of the login window ends the start-up: Load returns false, the menu
            // stays hidden and nobody is logged in.
            QTest::mouseClick(qobject_cast<LoginWindow*>(dialog)->exitButton, Qt::LeftButton);
        }});
        QVERIFY(!menu.Load());
        QVERIFY(script.done());
        QCOMPARE(Session().LoggedIn, qint16(0));
        QVERIFY(!menu.isVisible());
    }

    void centralDatabaseUnreachable_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<qint16>("reply");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "RIPROVA once it is there") << qint16(1);
            TestDatabases::newRow(b, "F I N E") << qint16(2);
        }
    }
    void centralDatabaseUnreachable()
    {
        QFETCH(DbBackend, backend);
        QFETCH(qint16, reply);
        AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, QDir::tempPath());
        // The name includes the process id and the reply, so the database does not exist when Load
        // first tries it.
        s.centralDatabase = QStringLiteral("T%1_ritardo%2").arg(QCoreApplication::applicationPid()).arg(reply);
        RecordingSeam seam;
        seam.replies = {reply};
        // The server comes back while the user reads the message.
        seam.onAsk = [&] { createDatabase(s.server, s.centralDatabase, DatabaseKind::Central); };
        MainWindow menu(s);
        // With RIPROVA the connection is retried and succeeds, and the login is shown for the
        // guest; with F I N E no login is shown at all.
        ModalScript script(reply == 1 ? QList<ModalScript::Step>{enterAsGuest} : QList<ModalScript::Step>{});

        QCOMPARE(menu.Load(), reply == 1);
        QVERIFY(script.done());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].startsWith(QStringLiteral("IMPOSSIBILE COLLEGARSI AL DATABASE DEGLI UTENTI")),
                 qPrintable(seam.messages[0]));
        QCOMPARE(seam.captions.value(0),
                 (QStringList{QStringLiteral("RIPROVA"), QStringLiteral("F I N E"), QString(), QString()}));
    }

    void dealerDatabaseUnreachable_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<qint16>("reply");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "RIPROVA logs in again") << qint16(1);
            TestDatabases::newRow(b, "F I N E") << qint16(2);
        }
    }
    void dealerDatabaseUnreachable()
    {
        QFETCH(DbBackend, backend);
        QFETCH(qint16, reply);
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, QDir::tempPath());
        // The account exists, but it points to a dealer database that has not been created, so the
        // failure comes only after the login.
        Fixture::addAccount(s, QStringLiteral("mario"), Password, QStringLiteral("ASSENTE"));
        RecordingSeam seam;
        seam.replies = {reply};
        MainWindow menu(s);
        QList<ModalScript::Step> steps{[](QDialog* dialog) { logInAs(dialog, QStringLiteral("mario")); }};
        // RIPROVA shows the login window again, where the guest logs in to a database that does
        // open.
        if (reply == 1)
            steps << enterAsGuest;
        ModalScript script(steps);

        QCOMPARE(menu.Load(), reply == 1);
        QVERIFY(script.done());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].contains(QStringLiteral("\"ASSENTE\"")), qPrintable(seam.messages[0]));
        QCOMPARE(seam.captions.value(0),
                 (QStringList{QStringLiteral("RIPROVA"), QStringLiteral("F I N E"), QString(), QString()}));
        if (reply == 1) {
            QCOMPARE(Session().DatabaseName, s.guestDatabase);
            QCOMPARE(Session().Connection.ErrorState(), 0);
        }
    }

    // A SQLite file or folder at fault, for the accounts or for the guest's dealer database:
    // (a file locked by another program still reads, and shows at a save: tst_companyheaderform)
    // one message names the file and what is wrong with it, never a server, and the guest gets
    // it too rather than empty windows.
    void faultyDatabaseFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("central"); // the accounts' file, else the guest's
        QTest::addColumn<QString>("says");
        for (bool central : {true, false}) {
            const char* which = central ? "accounts" : "guest";
            QTest::addRow("%s: truncated", which)
                << QStringLiteral("truncated") << central << QStringLiteral("E' DANNEGGIATO");
            QTest::addRow("%s: not a database", which)
                << QStringLiteral("garbage") << central << QStringLiteral("E' DANNEGGIATO");
            QTest::addRow("%s: unreadable", which) << QStringLiteral("unreadable") << central
                                                   << QStringLiteral("NON PUO' ESSERE LETTO: MANCANO I PERMESSI");
            QTest::addRow("%s: missing", which) << QStringLiteral("missing") << central << QStringLiteral("NON ESISTE");
        }
        QTest::addRow("read-only data folder")
            << QStringLiteral("read-only folder") << true << QStringLiteral("E' IN SOLA LETTURA");
    }
    void faultyDatabaseFile()
    {
        QFETCH(QString, fault);
        QFETCH(bool, central);
        QFETCH(QString, says);
        const bool permissions = fault == QLatin1String("unreadable") || fault == QLatin1String("read-only folder");
        if (permissions && RanAsUnprivilegedUser())
            return;
        QTemporaryDir data;
        const AppSettings s = sqliteDatabases(data.path());
        const QString file =
            QDir(data.path()).filePath((central ? s.centralDatabase : s.guestDatabase) + QStringLiteral(".sqlite"));

        QFile database(file);
        if (fault == QLatin1String("truncated")) {
            // The faults: the file cut to 1000 bytes, overwritten with 8192 bytes of 'x', left
            // with no permissions, removed, or its folder left readable and searchable but not
            // writable.
            QVERIFY(database.resize(1000));
        } else if (fault == QLatin1String("garbage")) {
            QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
            database.write(QByteArray(8192, 'x'));
            database.close();
        } else if (fault == QLatin1String("unreadable")) {
            QVERIFY(database.setPermissions({}));
        } else if (fault == QLatin1String("missing")) {
            QVERIFY(database.remove());
        } else {
            QVERIFY(QFile(data.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }

        RecordingSeam seam;
        seam.replies = {2}; // F I N E
        MainWindow menu(s);
        // A fault of the accounts' file shows before or at the login; the guest's at its login.
        ModalScript script(central ? QList<ModalScript::Step>{} : QList<ModalScript::Step>{enterAsGuest});
        const bool started = menu.Load();
        // The folder's permissions are restored at once, before any check can fail, so that
        // QTemporaryDir can remove the folder.
        QFile(data.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(!started);
        QVERIFY(script.done());
        QCOMPARE(seam.messages.size(), 1);
        const QString message = seam.messages[0];
        QVERIFY2(message.contains(says), qPrintable(message));
        // The message names the file, or the folder when the folder is read-only, and never
        // mentions a server.
        QVERIFY2(message.contains(fault == QLatin1String("read-only folder") ? data.path() : file),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("SERVER")), qPrintable(message));
        // A fault in the accounts' file leaves the user logged out; a fault in the guest's file
        // may show only after the guest login has been accepted.
        QVERIFY(Session().LoggedIn == 0 || !central);
    }

    // A database this program cannot bring to its version stops the start (the accounts) or
    // the login (the dealer's) with one message that names the cause.
    void databaseNotUpgraded_data()
    {
        QTest::addColumn<bool>("central"); // the accounts' database, else the guest's
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("says");
        QTest::newRow("accounts with a name twice")
            << true << QStringLiteral("INSERT INTO \"user\" (username) VALUES ('mario'), ('mario')")
            << QStringLiteral("LO STESSO NOME UTENTE (mario)");
        QTest::newRow("plates differing only in case")
            << false << QStringLiteral("INSERT INTO \"VEICOLI\" (TARGA) VALUES ('fg652ny'), ('FG652NY')")
            << QStringLiteral("TARGHE CHE DIFFERISCONO SOLO PER MAIUSCOLE E MINUSCOLE (FG652NY, fg652ny)");
        QTest::newRow("a database of a newer program")
            << false << QStringLiteral("UPDATE SCHEMA_VERSIONE SET VERSIONE = 99")
            << QStringLiteral("AGGIORNATO DA UNA VERSIONE PIU' RECENTE DI VELTRIS");
    }
    void databaseNotUpgraded()
    {
        QFETCH(bool, central);
        QFETCH(QString, change);
        QFETCH(QString, says);
        QTemporaryDir data;
        const AppSettings s = sqliteDatabases(data.path());
        {
            // The file is opened directly and brought back to schema version 1; the inner scope
            // ends this connection before the start-up opens the same file.
            const DbConnection old = connectTo(s.server, central ? s.centralDatabase : s.guestDatabase, false);
            for (const QString& statement : TestDatabases::downgradeStatements(
                     DbBackend::Sqlite, central ? DatabaseKind::Central : DatabaseKind::Dealer, 1))
                old.exec(statement);
            // The change is what makes the upgrade impossible: a user name given twice, plates
            // that differ only in letter case, or a version number higher than this program knows.
            old.exec(change);
        }

        RecordingSeam seam;
        seam.replies = {2}; // F I N E
        MainWindow menu(s);
        ModalScript script(central ? QList<ModalScript::Step>{} : QList<ModalScript::Step>{enterAsGuest});
        QVERIFY(!menu.Load());
        QVERIFY(script.done());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].contains(says), qPrintable(seam.messages[0]));
        // Besides the cause, the message names the database, in quotes.
        QVERIFY2(seam.messages[0].contains(central ? QStringLiteral("\"USER\"") : QStringLiteral("\"PROVAUTO\"")),
                 qPrintable(seam.messages[0]));
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
