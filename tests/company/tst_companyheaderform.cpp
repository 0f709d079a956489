#include "../shell/SessionFixture.h"
#include "core/printing/DocumentFolder.h"
#include "core/shell/RowMerge.h"
#include "core/shell/Startup.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/ui/Theme.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Row = QMap<QString, QString>;

const QString SizeAlert = QStringLiteral("Errore nella dimensione del campo: Sintetizzare o inserire il campo");

// Every column of the header with the box that shows it.
const QList<std::pair<QString, QString>> Boxes{
    {QStringLiteral("Intesta"), QStringLiteral("txtFields(1)")},
    {QStringLiteral("Titol"), QStringLiteral("txtFields(8)")},
    {QStringLiteral("Indiriz"), QStringLiteral("txtFields(2)")},
    {QStringLiteral("Cap"), QStringLiteral("txtFields(3)")},
    {QStringLiteral("Citta"), QStringLiteral("txtFields(4)")},
    {QStringLiteral("Prov"), QStringLiteral("txtFields(5)")},
    {QStringLiteral("Piva"), QStringLiteral("txtFields(6)")},
    {QStringLiteral("CodFisc"), QStringLiteral("txtFields(0)")},
    {QStringLiteral("Tel"), QStringLiteral("Text1")},
    {QStringLiteral("Tel2"), QStringLiteral("Text2")},
    {QStringLiteral("Tel3"), QStringLiteral("Text3")},
    {QStringLiteral("Cell1"), QStringLiteral("Text4")},
    {QStringLiteral("Cell2"), QStringLiteral("Text5")},
    {QStringLiteral("Fax"), QStringLiteral("Text6")},
    {QStringLiteral("Sito"), QStringLiteral("Text7")},
    {QStringLiteral("Mail"), QStringLiteral("Text8")},
    {QStringLiteral("DocFisc"), QStringLiteral("Text23")},
    {QStringLiteral("NoteG"), QStringLiteral("Text21")},
    {QStringLiteral("ArcPath"), QStringLiteral("Text12")},
    {QStringLiteral("Privacy"), QStringLiteral("Text34")},
    {QStringLiteral("NomeMitt"), QStringLiteral("Text9")},
    {QStringLiteral("MailMitt"), QStringLiteral("Text10")},
    {QStringLiteral("SMTP"), QStringLiteral("Text11")},
};

QString textOf(const CompanyHeaderForm& form, const QString& box)
{
    if (auto* line = form.findChild<QLineEdit*>(box))
        return line->text();
    return form.findChild<QPlainTextEdit*>(box)->toPlainText();
}

void typeInto(CompanyHeaderForm& form, const QString& box, const QString& text)
{
    QWidget* widget = form.findChild<QWidget*>(box);
    QVERIFY2(widget, qPrintable(box));
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->clear();
    else
        static_cast<QPlainTextEdit*>(widget)->clear();
    QTest::keyClicks(widget, text);
}

// The header row as stored, Null columns left out.
Row storedRow(const DbConnection& db)
{
    DbRecordset rs;
    OpenTable(rs, db, QStringLiteral("intesta"));
    if (rs.RecordCount() != 1)
        return {{QStringLiteral("rows"), QString::number(rs.RecordCount())}};
    Row row;
    for (const auto& [column, box] : Boxes) {
        const QVariant value = rs.Fields(column).Value();
        if (!value.isNull())
            row.insert(column, value.toString());
    }
    return row;
}

void writeRow(const DbConnection& db, const Row& row)
{
    DbRecordset rs;
    OpenTable(rs, db, QStringLiteral("intesta"));
    if (rs.RecordCount() == 0)
        rs.AddNew();
    for (auto it = row.begin(); it != row.end(); ++it)
        rs.Fields(it.key()).setValue(it.value());
    rs.Update();
}

} // namespace

class CompanyHeaderFormTest final : public QObject {
    Q_OBJECT

private:
    QString m_name;
    DbConnection m_db;

    // The telephone column of the header takes 5 characters instead of 20, as a database of
    // an older layout might; SQLite cannot change a column's check, so the table is rebuilt.
    void narrowTelephoneColumn(DbBackend backend)
    {
        if (backend == DbBackend::Postgres) {
            m_db.exec(QStringLiteral("ALTER TABLE \"intesta\" ALTER COLUMN tel TYPE varchar(5)"));
            return;
        }
        QSqlQuery create = m_db.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'intesta'"));
        QVERIFY(create.next());
        QString statement = create.value(0).toString();
        create.finish();
        QVERIFY(statement.contains(QLatin1String("length(Tel) <= 20")));
        statement.replace(QLatin1String("length(Tel) <= 20"), QLatin1String("length(Tel) <= 5"));
        statement.replace(QLatin1String("\"intesta\""), QLatin1String("\"intesta_5\""));
        DbTransaction rebuild(m_db);
        m_db.exec(statement);
        m_db.exec(QStringLiteral("INSERT INTO \"intesta_5\" SELECT * FROM \"intesta\""));
        m_db.exec(QStringLiteral("DROP TABLE \"intesta\""));
        m_db.exec(QStringLiteral("ALTER TABLE \"intesta_5\" RENAME TO \"intesta\""));
        rebuild.Commit();
    }

    // The session on a fresh dealer database whose header holds row (no row when empty).
    void openSession(DbBackend backend, const Row& row)
    {
        Fixture::resetSession();
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(TestDatabases::server(backend), m_name);
        if (!row.isEmpty())
            writeRow(m_db, row);
        Session().Connection = m_db;
    }

private slots:
    void initTestCase() { Theme::apply(); }

    void windowAndKeys()
    {
        openSession(TestDatabases::backends().first(), {});
        CompanyHeaderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("INTESTAZIONE AZIENDA"));
        QCOMPARE(form.size(), QSize(743, 552));
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.txtFields[3]->geometry(), QRect(3, 163, 53, 24));
        QCOMPARE(form.smtpBox->geometry(), QRect(468, 459, 266, 24));
        QCOMPARE(form.logoPicture->geometry(), QRect(374, 23, 362, 165));
        QCOMPARE(form.saveButton->text(), QStringLiteral("SALVA"));
        QCOMPARE(form.closeButton->text(), QStringLiteral("FINE"));
        for (auto [box, limit] :
             {std::pair{form.txtFields[6], 11}, {form.emailBox, 40}, {form.privacyOfficerBox, 100}}) {
            box->setText(QString(limit + 1, u'9'));
            QCOMPARE(box->text().size(), limit);
        }

        QCOMPARE(QApplication::focusWidget(), form.txtFields[1]);
        QStringList order;
        for (int i = 0; i < 25; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order.join(u' '),
                 QStringLiteral("txtFields(1) txtFields(8) txtFields(2) txtFields(3) txtFields(4) txtFields(5) "
                                "txtFields(6) txtFields(0) Text1 Text2 Text3 Text4 Text5 Text6 Text8 Text7 Text23 "
                                "Text21 Text12 Text34 Text9 Text10 Text11 cmdUpdate Command9"));

        // Enter moves on from the one-line boxes and from Text21, which also takes the new line;
        // Text12 keeps the focus and the new line.
        form.txtFields[1]->setFocus();
        QTest::keyClick(form.txtFields[1], Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), form.txtFields[8]);
        form.dailyNotesBox->setFocus();
        QTest::keyClicks(form.dailyNotesBox, QStringLiteral("riga"));
        QTest::keyClick(form.dailyNotesBox, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), form.archivePathBox);
        QCOMPARE(form.dailyNotesBox->toPlainText(), QStringLiteral("riga\n"));
        QTest::keyClick(form.archivePathBox, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), form.archivePathBox);
        QCOMPARE(form.archivePathBox->toPlainText(), QStringLiteral("\n"));

        // A click into a txtFields box selects its whole text.
        form.txtFields[4]->setText(QStringLiteral("ROMA"));
        QTest::mouseClick(form.txtFields[4], Qt::LeftButton);
        QTRY_COMPARE(form.txtFields[4]->selectedText(), QStringLiteral("ROMA"));

        // Neither Escape nor Enter on a box closes the form.
        QTest::keyClick(form.txtFields[4], Qt::Key_Escape);
        QTest::keyClick(form.privacyOfficerBox, Qt::Key_Return);
        QVERIFY(form.isVisible());
        // Enter on a focused button presses it.
        form.closeButton->setFocus();
        QTest::keyClick(form.closeButton, Qt::Key_Return);
        QVERIFY(!form.isVisible());
    }

    // Only the txtFields boxes select their whole text when the focus arrives, so a key typed
    // into any other box adds to its text instead of replacing it.
    void selectionOnArrival_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("selects");
        QTest::newRow("Tab into txtFields(8)") << "txtFields(1)" << int(Qt::Key_Tab) << "txtFields(8)" << true;
        QTest::newRow("Enter into txtFields(8)") << "txtFields(1)" << int(Qt::Key_Return) << "txtFields(8)" << true;
        QTest::newRow("Tab into Text1") << "txtFields(0)" << int(Qt::Key_Tab) << "Text1" << false;
        QTest::newRow("Enter into Text2") << "Text1" << int(Qt::Key_Return) << "Text2" << false;
        QTest::newRow("Enter into Text7") << "Text8" << int(Qt::Key_Return) << "Text7" << false;
        QTest::newRow("Tab into Text34") << "Text12" << int(Qt::Key_Tab) << "Text34" << false;
        QTest::newRow("Shift+Tab into Text6") << "Text8" << int(Qt::Key_Backtab) << "Text6" << false;
    }
    void selectionOnArrival()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(bool, selects);
        openSession(TestDatabases::backends().first(), {});
        CompanyHeaderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* target = form.findChild<QLineEdit*>(to);
        target->setText(QStringLiteral("0612"));
        QWidget* start = form.findChild<QWidget*>(from);
        start->setFocus();
        QTest::keyClick(start, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::qWait(10); // the txtFields select their text once the focus has settled
        QTest::keyClicks(target, QStringLiteral("9"));
        QCOMPARE(target->text(), selects ? QStringLiteral("9") : QStringLiteral("06129"));
    }

    void load_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("logo");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "with LOGO.BMP") << true;
            TestDatabases::newRow(b, "without LOGO.BMP") << false;
        }
    }
    void load()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, logo);
        QTemporaryDir archive;
        openSession(backend, {{QStringLiteral("Intesta"), QStringLiteral("  AUTO ROSSI  ")},
                              {QStringLiteral("Sito"), QStringLiteral("www.autorossi.it")},
                              {QStringLiteral("Mail"), QStringLiteral("info@autorossi.it")},
                              {QStringLiteral("Privacy"), QStringLiteral("Mario Rossi")},
                              {QStringLiteral("ArcPath"), archive.path()}});
        Session().ArchivePath = archive.path() + QDir::separator();
        if (logo) {
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(archive.filePath(QStringLiteral("LOGO.BMP")), "BMP"));
        }
        CompanyHeaderForm form;

        QCOMPARE(form.txtFields[1]->text(), QStringLiteral("  AUTO ROSSI  ")); // as stored
        QCOMPARE(form.websiteBox->text(), QStringLiteral("www.autorossi.it")); // under "E-mail:"
        QCOMPARE(form.emailBox->text(), QStringLiteral("info@autorossi.it"));  // under "Sito internet:"
        QCOMPARE(form.privacyOfficerBox->text(), QStringLiteral("Mario Rossi"));
        QCOMPARE(form.archivePathBox->toPlainText(), archive.path());
        QCOMPARE(form.dailyNotesBox->toPlainText(), QString()); // Null
        QCOMPARE(form.txtFields[6]->text(), QString());
        QCOMPARE(form.logoPicture->pixmap().isNull(), !logo);
    }

    void save_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("typed"); // into every box
        QTest::addColumn<Row>("stored");
        QTest::addColumn<QString>("archivePath");
        Row blank;
        Row spaced;
        const QStringList blankToSpace{QStringLiteral("Titol"),  QStringLiteral("Indiriz"), QStringLiteral("Cap"),
                                       QStringLiteral("Citta"),  QStringLiteral("Prov"),    QStringLiteral("Piva"),
                                       QStringLiteral("CodFisc")};
        for (const auto& [column, box] : Boxes) {
            blank.insert(column, blankToSpace.contains(column) ? QStringLiteral(" ") : QString());
            spaced.insert(column, QStringLiteral(" 12 "));
        }
        spaced[QStringLiteral("Privacy")] = QStringLiteral("12");
        spaced[QStringLiteral("ArcPath")] = QStringLiteral("12");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "every box empty") << QString() << blank << DefaultDocumentFolder();
            TestDatabases::newRow(b, "spaces around every text")
                << QStringLiteral(" 12 ") << spaced << QStringLiteral("12") + QDir::separator();
        }
    }
    void save()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, typed);
        QFETCH(Row, stored);
        QFETCH(QString, archivePath);
        Row before;
        for (const auto& [column, box] : Boxes)
            before.insert(column, QStringLiteral("x"));
        openSession(backend, before);
        RecordingSeam seam;
        CompanyHeaderForm form;
        form.show();
        for (const auto& [column, box] : Boxes)
            typeInto(form, box, typed);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(storedRow(m_db), stored);
        QCOMPARE(Session().ArchivePath, archivePath);
        // The VAT check may warn; nothing else is said.
        QVERIFY(!seam.messages.contains(SizeAlert));
    }

    void emptyTableStartsNewRow_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "no header row");
    }
    void emptyTableStartsNewRow()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, {});
        RecordingSeam seam;
        CompanyHeaderForm form;
        for (const auto& [column, box] : Boxes)
            QCOMPARE(textOf(form, box), QString());
        form.show();
        typeInto(form, QStringLiteral("txtFields(1)"), QStringLiteral("AUTO NUOVA"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QVERIFY(!form.isVisible());
        const Row row = storedRow(m_db);
        QCOMPARE(row.value(QStringLiteral("Intesta")), QStringLiteral("AUTO NUOVA"));
        QCOMPARE(row.value(QStringLiteral("Piva")), QStringLiteral(" "));
        // An empty VAT box is warned about and saved all the same.
        QCOMPARE(seam.messages.size(), 1);
    }

    // The database refuses a text as too long for its column (here a column narrower than
    // its box): the save stops with the alert, the form stays open with the texts typed.
    void tooLongForTheDatabase_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "telephone column of 5");
    }
    void tooLongForTheDatabase()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, {{QStringLiteral("Intesta"), QStringLiteral("AUTO ROSSI")},
                              {QStringLiteral("Tel"), QStringLiteral("06")}});
        narrowTelephoneColumn(backend);
        Session().ArchivePath = QStringLiteral("/prima/");
        RecordingSeam seam;
        CompanyHeaderForm form;
        form.show();
        typeInto(form, QStringLiteral("txtFields(1)"), QStringLiteral("AUTO BIANCHI"));
        typeInto(form, QStringLiteral("Text1"), QStringLiteral("0612345678"));
        typeInto(form, QStringLiteral("Text12"), QStringLiteral("/dopo"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(seam.messages.value(seam.messages.size() - 1), SizeAlert);
        QCOMPARE(seam.captions.last(), QStringList(4, QString()));
        QVERIFY(form.isVisible());
        QCOMPARE(form.phone1Box->text(), QStringLiteral("0612345678"));
        QCOMPARE(form.txtFields[1]->text(), QStringLiteral("AUTO BIANCHI"));
        QCOMPARE(storedRow(m_db).value(QStringLiteral("Intesta")), QStringLiteral("AUTO ROSSI"));
        // The documents keep going into the folder the stored header names.
        QCOMPARE(Session().ArchivePath, QStringLiteral("/prima/"));

        // Shortened, it saves, and the folder follows.
        typeInto(form, QStringLiteral("Text1"), QStringLiteral("06123"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(storedRow(m_db).value(QStringLiteral("Tel")), QStringLiteral("06123"));
        QCOMPARE(Session().ArchivePath, QStringLiteral("/dopo") + QDir::separator());
    }

    // Two workstations have the form open on the same header. The second save is refused: the
    // form shows the stored row with what was typed here, names a box both changed, and leaves
    // the archive folder alone; saved again, it stores only what was typed here.
    void twoWorkstations_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("otherBox"); // the box the first workstation changes
        QTest::addColumn<QString>("conflict"); // in the message
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "different boxes") << QStringLiteral("Text1") << QString();
            TestDatabases::newRow(b, "the same box")
                << QStringLiteral("txtFields(1)") << QStringLiteral("INTESTAZIONE");
        }
    }
    void twoWorkstations()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, otherBox);
        QFETCH(QString, conflict);
        openSession(backend, {{QStringLiteral("Intesta"), QStringLiteral("AUTO ROSSI")},
                              {QStringLiteral("Tel"), QStringLiteral("06 111")},
                              {QStringLiteral("Piva"), QStringLiteral("12345678903")},
                              {QStringLiteral("ArcPath"), QStringLiteral("/prima")}});
        Session().ArchivePath = QStringLiteral("/prima/");
        RecordingSeam seam;
        CompanyHeaderForm here;
        Session().Connection = connectTo(TestDatabases::server(backend), m_name);
        CompanyHeaderForm there;
        there.show();
        typeInto(there, otherBox, QStringLiteral("DI LA'"));
        QTest::mouseClick(there.saveButton, Qt::LeftButton);
        QVERIFY(!there.isVisible());

        here.show();
        typeInto(here, QStringLiteral("txtFields(1)"), QStringLiteral("AUTO BIANCHI"));
        typeInto(here, QStringLiteral("Text12"), QStringLiteral("/dopo"));
        seam.messages.clear();
        QTest::mouseClick(here.saveButton, Qt::LeftButton);

        QVERIFY(here.isVisible());
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first(), RowMergedMessage(conflict.isEmpty() ? QStringList() : QStringList{conflict},
                                                                {QStringLiteral("DI LA'")}));
        QCOMPARE(Session().ArchivePath, QStringLiteral("/prima/"));
        QCOMPARE(here.txtFields[1]->text(), QStringLiteral("AUTO BIANCHI"));
        QCOMPARE(here.phone1Box->text(), otherBox == QLatin1String("Text1") ? QStringLiteral("DI LA'") : u"06 111"_qs);
        QCOMPARE(storedRow(m_db).value(QStringLiteral("ArcPath")), QStringLiteral("/prima"));

        seam.messages.clear();
        QTest::mouseClick(here.saveButton, Qt::LeftButton);
        QVERIFY2(!here.isVisible(), qPrintable(seam.messages.join(u'|')));
        const Row row = storedRow(m_db);
        QCOMPARE(row.value(QStringLiteral("Intesta")), QStringLiteral("AUTO BIANCHI"));
        QCOMPARE(row.value(QStringLiteral("Tel")), otherBox == QLatin1String("Text1") ? u"DI LA'"_qs : u"06 111"_qs);
        QCOMPARE(row.value(QStringLiteral("ArcPath")), QStringLiteral("/dopo"));
        QCOMPARE(Session().ArchivePath, QStringLiteral("/dopo") + QDir::separator());
    }

    // Another program holds the write lock of the SQLite file: the save says so instead of
    // blaming the connection, keeps the texts, and goes through once the lock is released.
    void lockedByAnotherProgram()
    {
        openSession(DbBackend::Sqlite, {{QStringLiteral("Intesta"), QStringLiteral("AUTO ROSSI")}});
        DbConnection other = connectTo(TestDatabases::server(DbBackend::Sqlite), m_name);
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        RecordingSeam seam;
        CompanyHeaderForm form;
        form.show();
        typeInto(form, QStringLiteral("txtFields(1)"), QStringLiteral("AUTO BIANCHI"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QVERIFY(!seam.messages.isEmpty());
        QVERIFY2(seam.messages.last().contains(
                     QStringLiteral("IL DATABASE E' IN USO DA UN ALTRO PROGRAMMA O DA UN'ALTRA POSTAZIONE")),
                 qPrintable(seam.messages.last()));
        QVERIFY(form.isVisible());
        QCOMPARE(form.txtFields[1]->text(), QStringLiteral("AUTO BIANCHI"));

        other.exec(QStringLiteral("ROLLBACK"));
        seam.messages.clear();
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY2(!form.isVisible(), qPrintable(seam.messages.join(u'|')));
        QCOMPARE(storedRow(m_db).value(QStringLiteral("Intesta")), QStringLiteral("AUTO BIANCHI"));
    }
};

QTEST_MAIN(CompanyHeaderFormTest)
#include "tst_companyheaderform.moc"
