/*
 * Drives MainWindow through its layout, its Load step and its exit, and checks ArchiveFolder on
 * its own. Each database test takes a backend from TestDatabases, builds settings and rows through
 * Fixture, then constructs MainWindow and calls Load while a ModalScript answers the dialogs Load
 * opens, in the order given, the login first. RecordingSeam collects the texts and captions of the
 * messages shown, TestClock fixes the time the window reads, and Session() exposes the shared
 * values Load fills in.
 */
#include "SessionFixture.h"
#include "TestClock.h"
#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/Startup.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/shell/LoginWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Shape.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// One AGENDA row as fill inserts it; QVariant fields let a case leave a column null, as the "Null
// parts" rows do.
struct AgendaRow {
    QVariant date, name, reason;
};
using AgendaRows = QList<AgendaRow>;

// Expected fillColour of the connection light: Red for a window not yet loaded, Green after a
// successful Load.
const QColor Green{0, 255, 0};
const QColor Red{255, 0, 0};
// The message expected when the database holds no company header; missingCompanyHeader checks it
// is the only message shown before the header form opens.
const QString NoHeader = QStringLiteral("NON E' STATA INSERITA NESSUNA INTESTAZIONE AZIENDA");

// Answer for the login dialog: fails the test if the dialog is not a LoginWindow, otherwise types
// ospi in the user box and confirms with Return.
void enterAsGuest(QDialog* dialog)
{
    auto* login = qobject_cast<LoginWindow*>(dialog);
    QVERIFY(login);
    QTest::keyClicks(login->userBox, QStringLiteral("ospi"));
    QTest::keyClick(login->userBox, Qt::Key_Return);
}

// Collects the item texts top to bottom, so comparing with an expected list also checks their
// order.
QStringList listLines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Expected archive path when the stored folder is empty or blank: ArchiveFolder must return
// exactly DefaultDocumentFolder's value, with no separator added.
QString personalDocumentFolder()
{
    return DefaultDocumentFolder();
}

} // namespace

// Registers AgendaRows with the meta-type system, which QTest::addColumn and QFETCH need for a
// column of that type.
Q_DECLARE_METATYPE(AgendaRows)

class MainWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(); }
    // Runs before every test: the session is shared state that Load fills in, so each test starts
    // from a cleared one and one test's login, fonts and archive path can't leak into the next.
    void init() { Fixture::resetSession(); }

    void window()
    {
        // Built with default settings and never loaded, so the checks below see the window before
        // Load, with a red connection light.
        MainWindow menu{AppSettings{}};
        QCOMPARE(menu.windowTitle(), QStringLiteral("VELTRIS"));
        QCOMPARE(menu.size(), QSize(989, 638));
        QCOMPARE(menu.showroomPicture->geometry(), QRect(9, 13, 799, 339));
        QVERIFY(!menu.showroomPicture->pixmap().isNull());
        QCOMPARE(menu.dateLabel->geometry(), QRect(62, 384, 734, 73));
        QCOMPARE(menu.connectionLight->geometry(), QRect(7, 399, 52, 39));
        QCOMPARE(menu.connectionLight->fillColour(), Red);
        QCOMPARE(menu.agendaList->geometry(), QRect(7, 469, 799, 156));

        // Captions with their y, in the order of Command1 to Command12; all sit at x 818, 160 by
        // 46, 52 pixels apart (6, 58, 110 and so on).
        const QList<std::pair<QString, int>> buttons{
            {QStringLiteral("AZIENDA"), 6},     {QStringLiteral("VEICOLI"), 58},
            {QStringLiteral("CLIENTI"), 110},   {QStringLiteral("AGENDA"), 162},
            {QStringLiteral("ACCESSORI"), 215}, {QStringLiteral("ALIMENTAZIONE"), 267},
            {QStringLiteral("CATEGORIE"), 319}, {QStringLiteral("MODELLI"), 371},
            {QStringLiteral("COLORI"), 423},    {QStringLiteral("TIPI"), 475},
            {QStringLiteral("MARCHE"), 527},    {QStringLiteral("F I N E"), 580}};
        for (int i = 0; i < buttons.size(); ++i) {
            auto* button = menu.findChild<QPushButton*>(QStringLiteral("Command%1").arg(i + 1));
            QVERIFY(button);
            QCOMPARE(button->text(), buttons[i].first);
            QCOMPARE(button->geometry(), QRect(818, buttons[i].second, 160, 46));
        }

        // DOCUMENTI, REGISTRI USATO... and ANDAMENTO... in the free strip between the picture and the date, of
        // the same height and font.
        QCOMPARE(menu.documentsButton->text(), QStringLiteral("DOCUMENTI"));
        // The strip runs from the picture's bottom at 13 + 339 = 352 to the date label's top at
        // 384; the three buttons sit at y 355, 27 high so they end at 382, and step leftwards by
        // 166 from x 648.
        QCOMPARE(menu.documentsButton->geometry(), QRect(648, 355, 160, 27));
        QCOMPARE(menu.registersButton->text(), QStringLiteral("REGISTRI USATO..."));
        QCOMPARE(menu.registersButton->geometry(), QRect(482, 355, 160, 27));
        QCOMPARE(menu.registersButton->font(), menu.documentsButton->font());
        QCOMPARE(menu.chartButton->text(), QStringLiteral("ANDAMENTO..."));
        QCOMPARE(menu.chartButton->geometry(), QRect(316, 355, 160, 27));
        QCOMPARE(menu.chartButton->font(), menu.documentsButton->font());

        // "F I N E" has the focus first, then the buttons from the top, the strip's, then the list.
        menu.show();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QCOMPARE(QApplication::focusWidget(), menu.exitButton);
        QStringList order;
        // Fifteen Tabs from the exit button must visit the eleven menu buttons, the three strip
        // buttons and the list once each, so the exit button does not come back within them.
        for (int i = 0; i < 15; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3"),
                                     QStringLiteral("Command4"), QStringLiteral("Command5"), QStringLiteral("Command6"),
                                     QStringLiteral("Command7"), QStringLiteral("Command8"), QStringLiteral("Command9"),
                                     QStringLiteral("Command10"), QStringLiteral("Command11"),
                                     QStringLiteral("documentsButton"), QStringLiteral("registersButton"),
                                     QStringLiteral("chartButton"), QStringLiteral("List1")}));
    }

    // Rows inserted into AGENDA per backend and the lines the list must show. In "last row first"
    // the dates go in as 3, 1 and 5 March and come out as 5, 1, 3: the reverse of the order they
    // were added, not sorted by date. Each line is weekday, dd/MM/yyyy, name and reason joined by
    // " => "; a null part becomes empty text, so a null date makes the line start with " => ".
    void fill_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<AgendaRows>("rows");
        QTest::addColumn<QStringList>("lines");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "empty agenda") << AgendaRows{} << QStringList{};
            TestDatabases::newRow(b, "last row first")
                << AgendaRows{{QDate(2025, 3, 3), QStringLiteral("Rossi"), QStringLiteral("Tagliando")},
                              {QDate(2025, 3, 1), QStringLiteral("Bianchi"), QStringLiteral("Prova su strada")},
                              {QDate(2025, 3, 5), QStringLiteral("Verdi"), QStringLiteral("Consegna")}}
                << QStringList{QStringLiteral("mer 05/03/2025 => Verdi => Consegna"),
                               QStringLiteral("sab 01/03/2025 => Bianchi => Prova su strada"),
                               QStringLiteral("lun 03/03/2025 => Rossi => Tagliando")};
            TestDatabases::newRow(b, "Null parts")
                << AgendaRows{{QDate(2025, 3, 4), QVariant(), QStringLiteral("Tagliando")},
                              {QDate(2025, 3, 6), QStringLiteral("Neri"), QVariant()},
                              {QVariant(), QStringLiteral("Gialli"), QStringLiteral("Preventivo")}}
                << QStringList{QStringLiteral(" => Gialli => Preventivo"), QStringLiteral("gio 06/03/2025 => Neri => "),
                               QStringLiteral("mar 04/03/2025 =>  => Tagliando")};
        }
    }
    void fill()
    {
        QFETCH(DbBackend, backend);
        QFETCH(AgendaRows, rows);
        QFETCH(QStringList, lines);
        // The company header is stored with folder /srv/archivio, which Load must turn into
        // Session().ArchivePath "/srv/archivio/".
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, QStringLiteral("/srv/archivio"));
        for (const AgendaRow& row : rows)
            Fixture::addRow(s.server, s.guestDatabase, QStringLiteral("AGENDA"),
                            {{u"DATA", row.date}, {u"NOME", row.name}, {u"MOTIVO", row.reason}});
        RecordingSeam seam;
        // One minute before midnight on the last day of the year, so the timer step below crosses
        // both a day and a year.
        TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        MainWindow menu(s);
        // Only the login is expected: a header row exists, so no header form follows, and
        // script.done() confirms the login dialog was actually answered.
        ModalScript script({enterAsGuest});

        QVERIFY(menu.Load());
        QVERIFY(script.done());
        // No message at all during Load, neither for an empty agenda nor for null parts.
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(listLines(menu.agendaList), lines);
        QCOMPARE(menu.connectionLight->fillColour(), Green);
        QCOMPARE(menu.dateLabel->text(), QStringLiteral("giovedì 31 dicembre 2026"));
        // All of it shows.
        QVERIFY(QFontMetrics(menu.dateLabel->font()).horizontalAdvance(menu.dateLabel->text()) <=
                menu.dateLabel->contentsRect().width());
        // Left on past midnight, it shows the new day.
        clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 1)));
        // The clock is moved first, then the timer restarted with a 1 ms interval so it fires
        // almost at once, within QTRY_COMPARE's wait; the label must then read the new date.
        menu.dayTimer->start(1);
        QTRY_COMPARE(menu.dateLabel->text(), QStringLiteral("venerdì 01 gennaio 2027"));
        // Besides the widgets, Load sets these session values; the archive path is the header's
        // folder with a separator added.
        QCOMPARE(Session().BaseFontName, QStringLiteral("Times New Roman"));
        QCOMPARE(Session().BaseFontSize, 8.0f);
        QCOMPARE(Session().ArchivePath, QStringLiteral("/srv/archivio/"));
    }

    void archiveFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("archivePath");
        QTest::newRow("a folder") << QStringLiteral("/srv/archivio") << QStringLiteral("/srv/archivio/");
        // A trailing separator is not checked for: one more is added, giving "//".
        QTest::newRow("already with a separator")
            << QStringLiteral("/srv/archivio/") << QStringLiteral("/srv/archivio//");
        // Spaces around the folder are trimmed before the separator goes on.
        QTest::newRow("spaces around") << QStringLiteral("  /srv/archivio  ") << QStringLiteral("/srv/archivio/");
        // Empty text and spaces only, which trimming empties, both fall back to the default
        // document folder.
        QTest::newRow("empty") << QString() << personalDocumentFolder();
        QTest::newRow("blank") << QStringLiteral("   ") << personalDocumentFolder();
    }
    void archiveFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, archivePath);
        QCOMPARE(ArchiveFolder(folder), archivePath);
    }

    void missingCompanyHeader_data()
    {
        // Each backend gets both endings of the header form: SALVA clicks saveButton, FINE clicks
        // closeButton.
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("save");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "SALVA") << true;
            TestDatabases::newRow(b, "FINE") << false;
        }
    }
    void missingCompanyHeader()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, save);
        // No company header is added, so Load must show NoHeader and then open the header form.
        const AppSettings s = Fixture::freshSettings(backend);
        RecordingSeam seam;
        MainWindow menu(s);
        // Two dialogs in order: login, then the header form. The form must be modal with the menu
        // still hidden, and by then exactly one message, NoHeader, has been shown with four empty
        // captions; then a name goes in field 1 and /srv/auto in the archive folder box.
        ModalScript script({enterAsGuest, [&](QDialog* dialog) {
                                auto* header = qobject_cast<CompanyHeaderForm*>(dialog);
                                QVERIFY(header);
                                QVERIFY(header->isModal());
                                QVERIFY(!menu.isVisible());
                                QCOMPARE(seam.messages, QStringList{NoHeader});
                                QCOMPARE(seam.captions.value(0), QStringList(4, QString()));
                                QTest::keyClicks(header->txtFields[1], QStringLiteral("AUTO ROSSI"));
                                QTest::keyClicks(header->archivePathBox, QStringLiteral("/srv/auto"));
                                QTest::mouseClick(save ? header->saveButton : header->closeButton, Qt::LeftButton);
                            }});

        QVERIFY(menu.Load());
        QVERIFY(script.done());
        // Load succeeds either way; only saving stores the row in intesta and makes "/srv/auto/"
        // the archive path, while closing leaves the default document folder and no row.
        QCOMPARE(Session().ArchivePath, save ? QStringLiteral("/srv/auto/") : personalDocumentFolder());
        DbRecordset stored;
        OpenTable(stored, connectTo(s.server, s.guestDatabase), QStringLiteral("intesta"));
        QCOMPARE(stored.RecordCount(), save ? 1 : 0);
    }

    // Enter on the focused "F I N E" ends the program, removing the documents it wrote in
    // this session and nothing else: the archive folder may be any folder, with the user's own
    // files, whatever their names.
    void finishCleansUp_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "Enter on F I N E");
    }
    void finishCleansUp()
    {
        QFETCH(DbBackend, backend);
        // A fresh temporary archive seeded with files that must survive, including ~ names and one
        // in a subfolder, so the test fails if exit removes files by name pattern or goes into
        // subfolders.
        QTemporaryDir archive;
        const QDir folder(archive.path());
        const QStringList kept{QStringLiteral("~contratto_firmato.pdf"), QStringLiteral("~1A2B3C.pdf"),
                               QStringLiteral("offerta.pdf"), QStringLiteral("LOGO.BMP"),
                               QStringLiteral("sotto/~y.pdf")};
        QVERIFY(folder.mkpath(QStringLiteral("sotto")));
        for (const QString& name : kept) {
            // Opening for writing creates an empty file; the QFile closes it when it leaves scope
            // at the end of each pass.
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, archive.path());
        RecordingSeam seam;
        // A PdfViewer whose Open only reports success, installed so the printing below runs
        // without a real viewer; it is uninstalled before noViewer goes out of scope.
        struct : PdfViewer {
            bool Open(const QString&) override { return true; }
        } noViewer;
        Seam<PdfViewer>::install(&noViewer);
        MainWindow menu(s);
        ModalScript script({enterAsGuest});
        QVERIFY(menu.Load());
        // Two complete documents, each opened, given one page and a footer, then closed; both must
        // end as files directly in the archive folder, listed in Printing().temporaryFiles.
        for (int i = 0; i < 2; ++i) {
            OpenPrintDocument(QString(), QString(), QString(), QString());
            NewPrintPage();
            PrintPageFooter(QString(), QString());
            ClosePrintDocument();
        }
        Seam<PdfViewer>::install(nullptr);
        const QStringList printed = Printing().temporaryFiles;
        QCOMPARE(printed.size(), 2);
        for (const QString& path : printed)
            QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).dir() == folder, qPrintable(path));
        // The window must be active with focus on exitButton so the Return below reaches it.
        menu.show();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QCOMPARE(QApplication::focusWidget(), menu.exitButton);

        // After Return each printed path must be gone, each seeded file still present, and the
        // session connection must report a nonzero error state.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        for (const QString& path : printed)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo(folder.filePath(name)).isFile(), qPrintable(name));
        QVERIFY(Session().Connection.ErrorState() != 0);
    }

    // The documents an earlier session printed and left (it ended by the window's close box or
    // a crash) go at the next start; those of a session still running, and any other file, stay.
    void earlierSessionsDocumentsRemoved()
    {
        // Only the first backend: what is checked here is files, not the database.
        const DbBackend backend = TestDatabases::backends().first();
        QTemporaryDir data;
        QTemporaryDir archive;
        // XDG_DATA_HOME is pointed at a temporary directory so AppDataLocation, where the record
        // file is written, resolves inside it; the scope guard puts the old value back however the
        // test ends.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        QProcess shell; // a process that has ended: its id is free
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        QVERIFY(shell.waitForFinished());
        const QByteArray ended = shell.readAllStandardOutput().trimmed();
        // The parent of the test process is alive while the test runs, so its id marks a session
        // still running.
        const QByteArray runningPid = QByteArray::number(qint64(getppid()));
        const QDir folder(archive.path());
        const auto path = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
        for (const char* name : {"~A1.pdf", "~B2.pdf", "offerta.pdf"}) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString record = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(QStringLiteral("documenti-temporanei.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(record).path()));
        QFile lines(record);
        QVERIFY(lines.open(QIODevice::WriteOnly));
        // Each record line is a process id, a space and a full path. ~A1.pdf is listed under the
        // ended process and must go; ~B2.pdf under the running one and must stay; offerta.pdf is
        // listed under the ended process yet must stay too.
        const QByteArray stillRunning = runningPid + ' ' + path("~B2.pdf").toUtf8() + '\n';
        lines.write(ended + ' ' + path("~A1.pdf").toUtf8() + '\n' + stillRunning + ended + ' ' +
                    path("offerta.pdf").toUtf8() + '\n');
        lines.close();

        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, archive.path());
        RecordingSeam seam;
        MainWindow menu(s);
        ModalScript script({enterAsGuest});
        // The clean-up happens during Load: the files are checked as soon as it returns.
        QVERIFY(menu.Load());
        QVERIFY(!QFileInfo::exists(path("~A1.pdf")));
        QVERIFY(QFileInfo::exists(path("~B2.pdf")));
        QVERIFY(QFileInfo::exists(path("offerta.pdf")));
        // The record is rewritten with only the running session's line; both lines of the ended
        // process are dropped, including the one whose file was kept.
        QVERIFY(lines.open(QIODevice::ReadOnly));
        QCOMPARE(lines.readAll(), stillRunning);
    }

    void companyHeaderIsModeless()
    {
        const DbBackend backend = TestDatabases::backends().first();
        const AppSettings s = Fixture::freshSettings(backend);
        Fixture::addCompanyHeader(s.server, s.guestDatabase, QDir::tempPath());
        RecordingSeam seam;
        MainWindow menu(s);
        ModalScript script({enterAsGuest});
        QVERIFY(menu.Load());
        menu.show();

        // companyButton opens the header form as a child of the menu, visible and not modal,
        // filled from the stored header.
        QTest::mouseClick(menu.companyButton, Qt::LeftButton);
        const QPointer<CompanyHeaderForm> first = menu.findChild<CompanyHeaderForm*>();
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->txtFields[1]->text(), QStringLiteral("AUTO PROVA SRL"));
        // An unsaved edit, used to tell whether a second click reloads the form.
        first->txtFields[1]->setText(QStringLiteral("NON ANCORA SALVATO"));

        // Asked again while open: the same window, not reloaded.
        QTest::mouseClick(menu.companyButton, Qt::LeftButton);
        QCOMPARE(menu.findChildren<CompanyHeaderForm*>().size(), 1);
        QCOMPARE(first->txtFields[1]->text(), QStringLiteral("NON ANCORA SALVATO"));

        // Closing must destroy the form: the QPointer clears only when the object is deleted, and
        // QTRY_VERIFY waits because the deletion may come later in the event loop.
        QTest::mouseClick(first->closeButton, Qt::LeftButton);
        QTRY_VERIFY(!first);
        // A click after that builds a fresh form, which shows the stored name again.
        QTest::mouseClick(menu.companyButton, Qt::LeftButton);
        QCOMPARE(menu.findChild<CompanyHeaderForm*>()->txtFields[1]->text(), QStringLiteral("AUTO PROVA SRL"));
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
