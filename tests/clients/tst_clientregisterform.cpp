// The client register driven as a user would: typing, Enter, clicks, AskBox answered through
// its seam, on SQLite and on PostgreSQL.
#include "../shell/SessionFixture.h"
#include "RecordingViewer.h"
#include "TestClock.h"
#include "core/printing/PdfViewer.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/RowMerge.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/shell/WindowPrinter.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"

#include <QSignalSpy>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Row = QMap<QString, QString>;

// The exact warning text expected through the AskBox seam when a typed VAT number is not 11
// characters long. saveChanges and taxWarnings compare it whole against seam.messages, so any
// change to the wording on the form's side fails those comparisons.
const QString VatLengthWarning =
    QStringLiteral("Il numero dei caratteri della Partita IVA non corrisponde (11 caratteri), forzo la scrittura...");
// The exact warning text expected for a fiscal code the form rejects. In taxWarnings this covers a
// wrong check letter, a code one character short and a company number with a wrong check digit.
const QString WrongFiscalCode = QStringLiteral("Il codice fiscale è sbagliato, forzo la scrittura...");

// The box of each column.
const QList<std::pair<QString, int>> Boxes{
    {QStringLiteral("Cognome"), 16},       {QStringLiteral("Nome"), 2},      {QStringLiteral("RagioneSociale"), 8},
    {QStringLiteral("Indirizzo"), 17},     {QStringLiteral("Citta"), 3},     {QStringLiteral("Cap"), 0},
    {QStringLiteral("Provincia"), 12},     {QStringLiteral("Telefono"), 13}, {QStringLiteral("PIVA"), 11},
    {QStringLiteral("CodiceFiscale"), 22}, {QStringLiteral("Cellulare"), 1}, {QStringLiteral("Fax"), 6},
    {QStringLiteral("EMail"), 19},         {QStringLiteral("Notee"), 9},
};

// Builds a client row with the given surname, name and company, plus the same phone and VAT number
// for every client. Later tests compare against the phone "06 1234567" to prove that other rows
// were left alone. The VAT number has 11 characters, so it raises no length warning unless a test
// overrides it, as saveChanges does for ROSSI. The company defaults to an empty string.
Row client(const QString& surname, const QString& name, const QString& company = QString())
{
    return {{QStringLiteral("Cognome"), surname},
            {QStringLiteral("Nome"), name},
            {QStringLiteral("RagioneSociale"), company},
            {QStringLiteral("Telefono"), QStringLiteral("06 1234567")},
            {QStringLiteral("PIVA"), QStringLiteral("12345678903")}};
}

// Writes the row straight through a recordset, without the form, so the clients exist before any
// form opens. Each map key is taken as a column name of CLIENTI. Columns the row does not name are
// left to whatever the table gives a new row.
void writeClient(const DbConnection& db, const Row& row)
{
    DbRecordset rs;
    OpenTable(rs, db, QStringLiteral("CLIENTI"));
    // AddNew starts the new row, each field is set on it, and Update stores it. Without Update
    // nothing is written.
    rs.AddNew();
    for (auto it = row.begin(); it != row.end(); ++it)
        rs.Fields(it.key()).setValue(it.value());
    rs.Update();
}

// Every stored client in surname order, each as "Cognome Nome" or the given column.
QStringList stored(const DbConnection& db, const QString& column = QString())
{
    DbRecordset rs;
    // The order string makes positions stable for the tests. With m_three, BIANCHI is at 0, ROSSI
    // at 1 and VERDI at 2, and many checks read at(1) as ROSSI's row. Clients with the same
    // surname follow name order.
    OpenTable(rs, db, QStringLiteral("CLIENTI"), QStringLiteral("Cognome, Nome"));
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        // With no column given, surname and name are joined by one space. An empty name therefore
        // leaves a trailing space, as in "NERI " in noClientShown.
        if (column.isEmpty())
            rows << rs.Fields(u"Cognome").Value().toString() + u' ' + rs.Fields(u"Nome").Value().toString();
        else
            rows << rs.Fields(column).Value().toString();
    }
    return rows;
}

// The box number indexes form.txtFields, and the text is read through Controls::textOf. Some
// indices hold no widget (windowAndKeys shows index 4 is null), so only indices the form fills may
// be passed.
QString shown(const ClientRegisterForm& form, int box)
{
    return Controls::textOf(form.txtFields[size_t(box)]);
}

// "Cognome Nome" as the boxes show them.
QString shownClient(const ClientRegisterForm& form)
{
    // With both boxes empty this gives a single space. The tests compare against " " to mean "no
    // client shown".
    return shown(form, 16) + u' ' + shown(form, 2);
}

// Clears the box first, so the key clicks replace the text rather than append to it. Typing key by
// key sends the text through the box's own input handling, such as upper-casing and the dropped
// double quote, just as a user's typing would.
void typeInto(ClientRegisterForm& form, int box, const QString& text)
{
    QWidget* widget = form.txtFields[size_t(box)];
    Controls::setTextOf(widget, QString());
    QTest::keyClicks(widget, text);
}

// Clears, types, then presses Enter in the search box. windowAndKeys and search rely on Enter
// there starting the search.
void searchFor(ClientRegisterForm& form, const QString& typed)
{
    form.searchBox->clear();
    QTest::keyClicks(form.searchBox, typed);
    QTest::keyClick(form.searchBox, Qt::Key_Return);
}

// Installs itself as the WindowPrinter seam for as long as it lives and records each window
// instead of printing it. The destructor clears the seam, so no later test reaches a destroyed
// object. Copying is disabled because a copy's destructor would clear the seam while the original
// still expects to be installed.
class RecordingPrinter final : public WindowPrinter {
public:
    RecordingPrinter() { Seam<WindowPrinter>::install(this); }
    ~RecordingPrinter() override { Seam<WindowPrinter>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(RecordingPrinter)
    void Print(QWidget& window) override { printed << &window; }
    QList<QWidget*> printed;
};

// Runs an external program, waits up to 60 seconds and returns its standard output decoded as
// UTF-8. If the program is missing or does not finish, the output is empty or partial, and the
// callers' contains checks fail.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each test builds its own dealer database through openSession. The form then works on it through
// Session(), and the checks read the stored rows back over m_db.
class ClientRegisterFormTest final : public QObject {
    Q_OBJECT

private:
    // The name of the fresh database. saveRefused, twoWorkstations and deleteRefused use it to
    // open a second connection that acts as another workstation.
    QString m_name;
    TestClock m_clock{QDateTime(QDate(2026, 3, 9), QTime(12, 0))};
    DbConnection m_db;
    // Session().ArchivePath points into this directory, and printWindow writes its PDF here. The
    // directory is removed when the test object is destroyed.
    QTemporaryDir m_archive;

    // The session on a fresh dealer database holding clients.
    void openSession(DbBackend backend, const QList<Row>& clients)
    {
        // The session is reset before a new database is made, so nothing one test set reaches the
        // next.
        Fixture::resetSession();
        m_name = TestDatabases::createFresh(backend);
        // m_db is the connection the helpers write and read through, and it is also handed to
        // Session() below. The form and the checks therefore share one connection, unless a test
        // replaces Session().Connection.
        m_db = connectTo(TestDatabases::server(backend), m_name);
        for (const Row& row : clients)
            writeClient(m_db, row);
        Session().Connection = m_db;
        Session().ArchivePath = m_archive.path() + u'/';
        Session().BaseFontName = QStringLiteral("Times New Roman");
        Session().BaseFontSize = 8;
    }

    // Lets the CLIENTI province column take only two characters. A four-character province typed
    // in box 12 can then pass the form and fail at the server. On PostgreSQL the column type is
    // altered in place. On SQLite the table is rebuilt with an edited length check.
    void narrowProvinceColumn(DbBackend backend)
    {
        if (backend == DbBackend::Postgres) {
            m_db.exec(QStringLiteral("ALTER TABLE \"clienti\" ALTER COLUMN provincia TYPE varchar(2)"));
            return;
        }
        QSqlQuery create = m_db.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'CLIENTI'"));
        // A QVERIFY failure returns only from this helper, not from the calling test. The failure
        // is still recorded, but the caller carries on.
        QVERIFY(create.next());
        QString statement = create.value(0).toString();
        // The query on sqlite_master is finished here, so no statement stays open on the schema
        // while the table is replaced below.
        create.finish();
        // Confirms the constraint text is present. Otherwise the replace below would change
        // nothing, the rebuilt table would still accept four characters, and the "value" case
        // would save instead of being refused.
        QVERIFY(statement.contains(QLatin1String("length(Provincia) <= 4")));
        statement.replace(QLatin1String("length(Provincia) <= 4"), QLatin1String("length(Provincia) <= 2"));
        // The copy is created under another name first, because the original must still exist for
        // the INSERT that copies its rows.
        statement.replace(QLatin1String("\"CLIENTI\""), QLatin1String("\"CLIENTI_2\""));
        // All four steps run in one transaction, so a failure part way cannot leave the database
        // without a CLIENTI table.
        DbTransaction rebuild(m_db);
        m_db.exec(statement);
        // SELECT * matches column by column. This holds because the new table comes from the
        // original's own statement with only the name and the check changed.
        m_db.exec(QStringLiteral("INSERT INTO \"CLIENTI_2\" SELECT * FROM \"CLIENTI\""));
        m_db.exec(QStringLiteral("DROP TABLE \"CLIENTI\""));
        m_db.exec(QStringLiteral("ALTER TABLE \"CLIENTI_2\" RENAME TO \"CLIENTI\""));
        rebuild.Commit();
    }

    // Adds the backend column and one row per backend, all with the given name. It serves tests
    // whose only varying input is the database backend.
    static void addBackendRows(const char* name)
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, name);
    }

    // Three clients already in surname order. Read back through stored(), BIANCHI, ROSSI and VERDI
    // sit at indexes 0, 1 and 2.
    const QList<Row> m_three{client(QStringLiteral("BIANCHI"), QStringLiteral("LUCA")),
                             client(QStringLiteral("ROSSI"), QStringLiteral("MARIO")),
                             client(QStringLiteral("VERDI"), QStringLiteral("ANNA"))};

private slots:
    // The theme is applied once, before any form of the run is built.
    void initTestCase() { Theme::apply(); }
    // Print state is reset after each test, so what one test printed cannot change the next.
    void cleanup() { Printing() = PrintState{}; }

    // The form is shown, and the test waits until its window is active. The focus and Tab checks
    // that follow need a real active window.
    void windowAndKeys()
    {
        openSession(DbBackend::Sqlite, m_three);
        ClientRegisterForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("CLIENTI"));
        QCOMPARE(form.size(), QSize(806, 462)); // 433, and the row of the electronic invoice
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.txtFields[12]->geometry(), QRect(200, 198, 68, 24));
        QCOMPARE(form.txtFields[9]->geometry(), QRect(511, 10, 285, 308));
        QCOMPARE(form.navigationButtons[4]->geometry(), QRect(250, 36, 54, 27));
        QCOMPARE(form.privacyButton->geometry(), QRect(555, 334, 106, 86));
        QCOMPARE(form.privacyButton->text().simplified(), QStringLiteral("STAMPA PRIVACY"));
        QCOMPARE(qobject_cast<QLineEdit*>(form.txtFields[0])->maxLength(), 2 * 5); // limitCharacters
        // The button and box arrays have gaps: index 1 of navigationButtons and index 4 of
        // txtFields are null. Code walking these arrays must skip empty slots.
        QVERIFY(!form.navigationButtons[1]);
        QVERIFY(!form.txtFields[4]);
        // Only the search box promises a search on Enter: the town and the postal code have none.
        for (QWidget* box : {form.txtFields[3], form.txtFields[0]})
            QVERIFY2(!box->toolTip().contains(QLatin1String("INVIO")), qPrintable(box->toolTip()));

        // The focus starts in the search box; Tab goes through every control in this order.
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        QStringList order;
        // Twenty-six names are recorded, one per control in the list below. Each name is taken
        // before its Tab press, so the last press is not itself checked.
        for (int i = 0; i < 26; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order.join(u' '),
                 QStringLiteral("Text7 txtFields(16) txtFields(2) txtFields(8) txtFields(17) txtFields(3) txtFields(0) "
                                "txtFields(12) txtFields(13) txtFields(11) txtFields(22) txtFields(1) txtFields(6) "
                                "txtFields(19) txtFields(9) Command11(0) Command11(2) Command11(3) Command11(4) "
                                "Command2 Command1 CmdClose CmdDelete XPButton2 XPButton1 Command3"));

        // The search box and the company box take capitals; the company box no double quote.
        form.searchBox->setFocus();
        // Typed in lower case, the text appears in capitals. The same check on box 8 follows,
        // while box 17 keeps its case and quotes, which shows the filtering is per box.
        QTest::keyClicks(form.searchBox, QStringLiteral("rossi"));
        QCOMPARE(form.searchBox->text(), QStringLiteral("ROSSI"));
        typeInto(form, 8, QStringLiteral("a\"b"));
        QCOMPARE(shown(form, 8), QStringLiteral("AB"));
        typeInto(form, 17, QStringLiteral("via \"Po\""));
        QCOMPARE(shown(form, 17), QStringLiteral("via \"Po\""));

        // Enter in the notes ends the line and moves on to "<<".
        form.txtFields[9]->setFocus();
        QTest::keyClicks(form.txtFields[9], QStringLiteral("nota"));
        QTest::keyClick(form.txtFields[9], Qt::Key_Return);
        // The focus moves after the key event has been handled, so QTRY_COMPARE polls for it
        // instead of checking once.
        QTRY_COMPARE(QApplication::focusWidget(), form.navigationButtons[0]);
        // Enter stays in the notes as a newline before the focus moves on.
        QCOMPARE(shown(form, 9), QStringLiteral("nota\n"));

        // After "NUOVO" the focus is in "Ditta:"; Enter there moves on to "Indirizzo:".
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form.txtFields[8]);
        // NUOVO also empties the notes typed above.
        QCOMPARE(shown(form, 9), QString());
        QTest::keyClick(form.txtFields[8], Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), form.txtFields[17]);

        // A focused box selects its whole text.
        typeInto(form, 3, QStringLiteral("ROMA"));
        QTest::mouseClick(form.txtFields[3], Qt::LeftButton);
        // The selection appears after the click has been processed, hence the polling comparison.
        QTRY_COMPARE(qobject_cast<QLineEdit*>(form.txtFields[3])->selectedText(), QStringLiteral("ROMA"));

        // Neither Escape nor Enter closes it; "FINE" does.
        QTest::keyClick(form.txtFields[3], Qt::Key_Escape);
        // The search box still holds "ROSSI" from above, so this Enter runs a search. The form
        // must stay open afterwards.
        QTest::keyClick(form.searchBox, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.closeButton, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }

    void navigation_data() { addBackendRows("three clients"); }
    // The button indices used here are 0 first, 2 previous, 3 next and 4 last. On opening no
    // client shows, yet "next" lands on the second client, ROSSI. Traced: 3 gives ROSSI, 0 gives
    // BIANCHI, 2 stays on BIANCHI, 4 gives VERDI, 3 stays on VERDI, and 2 gives ROSSI.
    void navigation()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        ClientRegisterForm form;
        QCOMPARE(shownClient(form), QStringLiteral(" ")); // empty boxes, no client shown

        const auto click = [&form](int index) {
            QTest::mouseClick(form.navigationButtons[size_t(index)], Qt::LeftButton);
        };
        click(3);
        QCOMPARE(shownClient(form), QStringLiteral("ROSSI MARIO"));
        click(0);
        QCOMPARE(shownClient(form), QStringLiteral("BIANCHI LUCA"));
        QCOMPARE(shown(form, 13), QStringLiteral("06 1234567"));
        click(2);
        QCOMPARE(shownClient(form), QStringLiteral("BIANCHI LUCA"));
        click(4);
        QCOMPARE(shownClient(form), QStringLiteral("VERDI ANNA"));
        click(3);
        QCOMPARE(shownClient(form), QStringLiteral("VERDI ANNA"));
        click(2);
        QCOMPARE(shownClient(form), QStringLiteral("ROSSI MARIO"));
    }

    void navigationOnEmptyTable()
    {
        // An empty table: "next" has no row to go to. It empties the typed surname and asks
        // nothing, as the empty seam.messages shows.
        openSession(DbBackend::Sqlite, {});
        RecordingSeam seam;
        ClientRegisterForm form;
        typeInto(form, 16, QStringLiteral("ROSSI"));
        QTest::mouseClick(form.navigationButtons[3], Qt::LeftButton);
        QCOMPARE(shown(form, 16), QString());
        QVERIFY(seam.messages.isEmpty());
    }

    void search_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QList<Row>>("clients");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const Row mixed = client(QStringLiteral("Rossi"), QStringLiteral("Mixed"));
        // "ROSSI " with a trailing space and "Rossi" in mixed case both differ from the
        // upper-cased "ROSSI" the search uses. Neither is found, so the boxes keep what they
        // showed.
        const Row trailing = client(QStringLiteral("ROSSI "), QStringLiteral("Spazio"));
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "typed in lower case, found in capitals")
                << m_three << QStringLiteral("rossi") << QStringLiteral("ROSSI MARIO");
            TestDatabases::newRow(b, "the same surname twice: the first by name")
                << QList<Row>{client(QStringLiteral("ROSSI"), QStringLiteral("ZENO")),
                              client(QStringLiteral("ROSSI"), QStringLiteral("ADA"))}
                << QStringLiteral("rossi") << QStringLiteral("ROSSI ADA");
            TestDatabases::newRow(b, "stored in mixed case or with a trailing space: not found")
                << QList<Row>{mixed, trailing} << QStringLiteral("rossi") << QStringLiteral("SHOWN BEFORE");
            // A prefix such as "ross" matches nothing, so the boxes keep what they showed.
            TestDatabases::newRow(b, "only the whole surname")
                << m_three << QStringLiteral("ross") << QStringLiteral("SHOWN BEFORE");
        }
    }
    // The boxes are first filled with "SHOWN BEFORE", so a search that finds nothing can be seen
    // as unchanged boxes. The second half refills them, because the first search may have replaced
    // them. The search box still holds the typed text, so the button searches the same thing.
    void search()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QList<Row>, clients);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        openSession(backend, clients);
        ClientRegisterForm form;
        typeInto(form, 16, QStringLiteral("SHOWN"));
        typeInto(form, 2, QStringLiteral("BEFORE"));
        searchFor(form, typed);
        QCOMPARE(shownClient(form), shown);
        // "RICERCA" does the same.
        typeInto(form, 16, QStringLiteral("SHOWN"));
        typeInto(form, 2, QStringLiteral("BEFORE"));
        QTest::mouseClick(form.searchButton, Qt::LeftButton);
        QCOMPARE(shownClient(form), shown);
    }

    // Find a client, change the phone number, save: the row changes and nothing else; the VAT
    // check warns on every save without stopping it.
    void saveChanges_data() { addBackendRows("three clients"); }
    void saveChanges()
    {
        QFETCH(DbBackend, backend);
        QList<Row> clients = m_three;
        // ROSSI gets a ten-character VAT number, so every save raises the length warning. The two
        // replies answer "NO" to both warnings, and both saves still write.
        clients[1][QStringLiteral("PIVA")] = QStringLiteral("1234567890");
        openSession(backend, clients);
        RecordingSeam seam;
        seam.replies = {2, 2}; // "NO" to the warnings
        ClientRegisterForm form;
        searchFor(form, QStringLiteral("ROSSI"));
        typeInto(form, 13, QStringLiteral("333 9876543"));
        typeInto(form, 19, QStringLiteral("  mario@rossi.it  "));
        // Clicked twice to show the warning comes on every save, not only the first. Hence two
        // equal entries in seam.messages.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(seam.messages, QStringList(2, VatLengthWarning));
        // The question carries four captions: "SI", "NO" and two empty ones.
        QCOMPARE(seam.captions.first(),
                 (QStringList{QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()}));
        QCOMPARE(stored(m_db), (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("ROSSI MARIO"),
                                            QStringLiteral("VERDI ANNA")}));
        QCOMPARE(
            stored(m_db, QStringLiteral("Telefono")),
            (QStringList{QStringLiteral("06 1234567"), QStringLiteral("333 9876543"), QStringLiteral("06 1234567")}));
        // The e-mail is stored trimmed while the box keeps its spaces. The stored value and the
        // shown one differ until the client is read again.
        QCOMPARE(stored(m_db, QStringLiteral("EMail")).at(1), QStringLiteral("mario@rossi.it"));
        QCOMPARE(shown(form, 19), QStringLiteral("  mario@rossi.it  ")); // the boxes are not refreshed
    }

    // FINE with changes not saved asks: SI saves and closes, NO closes, ANNULLA stays as typed.
    void closeWithChanges_data()
    {
        QTest::addColumn<bool>("newClient");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // The answer column holds the AskBox reply: 1 is SI, 2 is NO and 3 is ANNULLA. It is 0 in
        // rows where no question is expected.
        QTest::addColumn<QString>("phone"); // ROSSI's, or the new client's, as stored then
        const QString before = QStringLiteral("06 1234567");
        const QString typed = QStringLiteral("333 9876543");
        QTest::newRow("unchanged") << false << false << 0 << true << before;
        QTest::newRow("changed, SI") << false << true << 1 << true << typed;
        QTest::newRow("changed, NO") << false << true << 2 << true << before;
        QTest::newRow("changed, ANNULLA") << false << true << 3 << false << before;
        QTest::newRow("NUOVO, empty") << true << false << 0 << true << QString();
        QTest::newRow("NUOVO, typed, SI") << true << true << 1 << true << typed;
        QTest::newRow("NUOVO, typed, NO") << true << true << 2 << true << QString();
    }
    void closeWithChanges()
    {
        QFETCH(bool, newClient);
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, phone);
        // Only the first backend is used. The question-and-answer paths do not depend on the
        // database.
        openSession(TestDatabases::backends().first(), m_three);
        RecordingSeam seam;
        // One reply is enough, because closing asks at most once.
        seam.replies = {qint16(answer)};
        ClientRegisterForm form;
        searchFor(form, QStringLiteral("ROSSI"));
        if (newClient)
            QTest::mouseClick(form.newButton, Qt::LeftButton);
        if (newClient && change)
            typeInto(form, 16, QStringLiteral("NERI"));
        if (change)
            typeInto(form, 13, QStringLiteral("333 9876543"));
        // Closing emits QDialog::finished. A count of 0 means ANNULLA kept the form open.
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::mouseClick(form.closeButton, Qt::LeftButton);

        QCOMPARE(seam.messages,
                 change ? QStringList{QStringLiteral("CI SONO MODIFICHE NON SALVATE.\rSALVARE LE MODIFICHE?")}
                        : QStringList());
        QCOMPARE(finished.count(), closed ? 1 : 0);
        const QStringList phones = stored(m_db, QStringLiteral("Telefono"));
        // With NUOVO, a saved NERI sorts between BIANCHI and ROSSI, making four rows with NERI's
        // phone at index 1. When nothing was stored there are three rows and the test compares an
        // empty string. For example, "NUOVO, typed, NO" expects QString(), and so does "NUOVO,
        // empty".
        if (newClient)
            QCOMPARE(phones.size() == 4 ? phones.at(1) : QString(), phone); // NERI between BIANCHI and ROSSI
        else
            QCOMPARE(phones.at(1), phone);
        // ANNULLA leaves the form open with the phone as typed.
        if (!closed)
            QCOMPARE(shown(form, 13), QStringLiteral("333 9876543"));
    }

    void newClients_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("afterNew"); // else after a search that found nothing
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "after NUOVO") << true;
            TestDatabases::newRow(b, "after a failed search") << false;
        }
    }
    void newClients()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, afterNew);
        openSession(backend, m_three);
        RecordingSeam seam;
        ClientRegisterForm form;
        // BIANCHI is shown first, so the check below can prove the new client did not overwrite
        // the client shown before.
        searchFor(form, QStringLiteral("BIANCHI"));
        if (afterNew)
            QTest::mouseClick(form.newButton, Qt::LeftButton);
        else
            searchFor(form, QStringLiteral("NESSUNO"));
        typeInto(form, 16, QStringLiteral("NERI"));
        typeInto(form, 2, QStringLiteral("Paolo"));
        typeInto(form, 22, QStringLiteral("NREPLA80A01H501B"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(stored(m_db), (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("NERI Paolo"),
                                            QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA")}));
        // The new row keeps the fiscal code exactly as typed.
        QCOMPARE(stored(m_db, QStringLiteral("CodiceFiscale")).at(1), QStringLiteral("NREPLA80A01H501B"));
        // BIANCHI kept the values it had.
        QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(0), QStringLiteral("06 1234567"));
        // No VAT number after NUOVO, BIANCHI's right one after the failed search.
        QVERIFY(seam.messages.isEmpty());
    }

    // The VAT number is checked when one is typed, the fiscal code whenever one is typed; each
    // warning is passed, whatever the answer, and the client is stored as typed.
    void taxWarnings_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("vatNumber");
        QTest::addColumn<QString>("fiscalCode");
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<QStringList>("warnings");
        const QString person = QStringLiteral("RSSMRA85T10A562S");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "private client, no VAT number, right fiscal code")
                << QString() << person << qint16(1) << QStringList{};
            TestDatabases::newRow(b, "private client, blank VAT box, no fiscal code")
                << QStringLiteral("   ") << QString() << qint16(1) << QStringList{};
            TestDatabases::newRow(b, "wrong check letter, SI")
                << QString() << QStringLiteral("RSSMRA85T10A562X") << qint16(1) << QStringList{WrongFiscalCode};
            TestDatabases::newRow(b, "wrong check letter, NO")
                << QString() << QStringLiteral("RSSMRA85T10A562X") << qint16(2) << QStringList{WrongFiscalCode};
            TestDatabases::newRow(b, "fiscal code too short")
                << QString() << QStringLiteral("RSSMRA85T10A562") << qint16(1) << QStringList{WrongFiscalCode};
            TestDatabases::newRow(b, "right fiscal code in lower case")
                << QString() << QStringLiteral("rssmra85t10a562s") << qint16(1) << QStringList{};
            TestDatabases::newRow(b, "company: its number as fiscal code")
                << QStringLiteral("12345678903") << QStringLiteral("12345678903") << qint16(1) << QStringList{};
            TestDatabases::newRow(b, "company: fiscal code with a wrong check digit")
                << QStringLiteral("12345678903") << QStringLiteral("12345678900") << qint16(1)
                << QStringList{WrongFiscalCode};
            TestDatabases::newRow(b, "both wrong: two warnings")
                << QStringLiteral("1234567890") << QStringLiteral("X") << qint16(2)
                << QStringList{VatLengthWarning, WrongFiscalCode};
        }
    }
    void taxWarnings()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, vatNumber);
        QFETCH(QString, fiscalCode);
        QFETCH(qint16, answer);
        QFETCH(QStringList, warnings);
        openSession(backend, {});
        RecordingSeam seam;
        // Two replies because the "both wrong" row raises two warnings. The other rows use one at
        // most.
        seam.replies = {answer, answer};
        ClientRegisterForm form;
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        typeInto(form, 16, QStringLiteral("ROSSI"));
        typeInto(form, 11, vatNumber);
        typeInto(form, 22, fiscalCode);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(seam.messages, warnings);
        // Every warning offers "SI" and "NO" and two empty captions, whichever answer is given.
        for (const QStringList& captions : std::as_const(seam.captions))
            QCOMPARE(captions, (QStringList{QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()}));
        // The stored values equal the typed ones trimmed. A blank VAT box "   " stores as empty,
        // and a lower-case fiscal code stores in lower case, not upper-cased.
        QCOMPARE(stored(m_db, QStringLiteral("CodiceFiscale")), QStringList{fiscalCode.trimmed()});
        QCOMPARE(stored(m_db, QStringLiteral("PIVA")), QStringList{vatNumber.trimmed()});
    }

    void remove_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QList<Row>>("clients");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("left");
        const QStringList all{QStringLiteral("BIANCHI LUCA"), QStringLiteral("ROSSI MARIO"),
                              QStringLiteral("VERDI ANNA")};
        for (DbBackend b : TestDatabases::backends()) {
            // After a delete the next client shows. If the deleted client was the last one, the
            // previous client shows instead. If it was the only one, the boxes empty to " ".
            TestDatabases::newRow(b, "a client in the middle: the next one shows")
                << m_three << QStringLiteral("ROSSI") << qint16(1) << QStringLiteral("VERDI ANNA")
                << QStringList{all[0], all[2]};
            TestDatabases::newRow(b, "the last client: the one before it shows")
                << m_three << QStringLiteral("VERDI") << qint16(1) << QStringLiteral("ROSSI MARIO")
                << QStringList{all[0], all[1]};
            TestDatabases::newRow(b, "the only client: empty boxes")
                << QList<Row>{m_three[0]} << QStringLiteral("BIANCHI") << qint16(1) << QStringLiteral(" ")
                << QStringList{};
            TestDatabases::newRow(b, "NO keeps the row and the boxes")
                << m_three << QStringLiteral("ROSSI") << qint16(2) << QStringLiteral("ROSSI MARIO") << all;
        }
    }
    void remove()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QList<Row>, clients);
        QFETCH(QString, surname);
        QFETCH(qint16, answer);
        QFETCH(QString, shown);
        QFETCH(QStringList, left);
        openSession(backend, clients);
        RecordingSeam seam;
        seam.replies = {answer};
        ClientRegisterForm form;
        searchFor(form, surname);
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);

        // Deleting always asks this one question first, with the same four captions as the tax
        // warnings.
        QCOMPARE(seam.messages, QStringList{QStringLiteral("Elimino il cliente ?")});
        QCOMPARE(seam.captions.first(),
                 (QStringList{QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString()}));
        QCOMPARE(shownClient(form), shown);
        QCOMPARE(stored(m_db), left);
    }

    // A postal code keeps its leading zero: stored as the number the column holds, shown with
    // five digits; an empty one shows empty.
    void postalCode_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "Rome, a leading zero")
                << QStringLiteral("00184") << 184.0 << QStringLiteral("00184");
            // The stored column holds a number, so "00184" stores as 184 and the leading zero
            // comes back only when the value is shown.
            TestDatabases::newRow(b, "Milan") << QStringLiteral("20121") << 20121.0 << QStringLiteral("20121");
            // An empty postal code stores as 0 and shows as an empty box.
            TestDatabases::newRow(b, "empty") << QString() << 0.0 << QString();
        }
    }
    void postalCode()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        openSession(backend, m_three);
        RecordingSeam seam;
        ClientRegisterForm form;
        searchFor(form, QStringLiteral("ROSSI"));
        typeInto(form, 0, typed);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        // The helpers are called with :: because the fetched variables named stored and shown hide
        // them here.
        QCOMPARE(::stored(m_db, QStringLiteral("Cap")).at(1).toDouble(), stored);
        // A second form reads ROSSI from the database, so the shown postal code is the stored
        // value formatted again, not what was typed in the first form.
        ClientRegisterForm again;
        searchFor(again, QStringLiteral("ROSSI"));
        QCOMPARE(::shown(again, 0), shown);
    }

    // Saves that do not reach the database say why and keep what was typed.
    void saveRefused_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("cause");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "changed on another workstation") << QStringLiteral("changed");
            TestDatabases::newRow(b, "deleted on another workstation") << QStringLiteral("deleted");
            TestDatabases::newRow(b, "connection lost") << QStringLiteral("connection");
            TestDatabases::newRow(b, "a value too long for its column") << QStringLiteral("value");
        }
    }
    void saveRefused()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, cause);
        openSession(backend, m_three);
        RecordingSeam seam;
        ClientRegisterForm form;
        searchFor(form, QStringLiteral("ROSSI"));
        typeInto(form, 13, QStringLiteral("333 9876543"));

        DbRecordset rs;
        // The other workstation opens ROSSI's row on a separate connection. It then changes the
        // fax or deletes the row after the form has read it but before the form saves.
        if (cause == QLatin1String("changed") || cause == QLatin1String("deleted")) {
            // Another workstation, on a connection of its own.
            OpenTable(rs, connectTo(TestDatabases::server(backend), m_name), QStringLiteral("CLIENTI"),
                      QStringLiteral("SELECT * FROM CLIENTI WHERE Cognome = ?"), {QStringLiteral("ROSSI")});
            if (cause == QLatin1String("changed")) {
                rs.Fields(u"Fax").setValue(QStringLiteral("06 999"));
                rs.Update();
            } else {
                rs.Delete();
            }
        } else if (cause == QLatin1String("connection")) {
            // The connection given to the session is closed under the open form, so the save
            // cannot reach the database.
            Session().Connection.CloseConnection();
        } else {
            // The box takes four characters; the server's column, as an older database has it, two.
            narrowProvinceColumn(backend);
            // Four characters, which the narrowed column will not take.
            typeInto(form, 12, QStringLiteral("ROMA"));
        }
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        // In every case the refused save raises exactly one message. The typed phone stays in its
        // box.
        QCOMPARE(seam.messages.size(), 1);
        const QString message = seam.messages.first();
        QCOMPARE(shown(form, 13), QStringLiteral("333 9876543"));
        if (cause == QLatin1String("changed")) {
            // The stored row shows, with the phone typed here; saved again, only the phone is
            // written and the other workstation's fax stays.
            QCOMPARE(message, RowMergedMessage({}));
            QCOMPARE(shown(form, 6), QStringLiteral("06 999"));
            QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1), QStringLiteral("06 1234567"));
            QTest::mouseClick(form.saveButton, Qt::LeftButton);
            QCOMPARE(seam.messages.size(), 1);
            QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1), QStringLiteral("333 9876543"));
            QCOMPARE(stored(m_db, QStringLiteral("Fax")).at(1), QStringLiteral("06 999"));
            QCOMPARE(stored(m_db).size(), 3);
            return;
        }
        // Every refusal other than the merge starts with this prefix and says the typed data is
        // still in the form.
        QVERIFY2(message.startsWith(QStringLiteral("IL CLIENTE NON E' STATO SALVATO: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("I dati inseriti sono ancora nella scheda")), qPrintable(message));
        if (cause == QLatin1String("connection")) {
            QVERIFY(message.contains(QStringLiteral("IL COLLEGAMENTO AL DATABASE NON E' DISPONIBILE")));
            return;
        }
        if (cause == QLatin1String("value")) {
            QVERIFY2(message.contains(QStringLiteral("UN VALORE E' TROPPO LUNGO PER IL SUO CAMPO")),
                     qPrintable(message));
            // The whole save failed, not only the province: the phone was not written either. Once
            // the province fits the column, the same save goes through.
            QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1), QStringLiteral("06 1234567"));
            // Shortened, it saves.
            typeInto(form, 12, QStringLiteral("RM"));
            QTest::mouseClick(form.saveButton, Qt::LeftButton);
            QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1), QStringLiteral("333 9876543"));
            return;
        }
        // The deleted row is not updated on the next save; the client is inserted again. There are
        // still three rows, with ROSSI at index 1 carrying the typed phone and the other phones
        // unchanged.
        QVERIFY2(message.contains(QStringLiteral("ELIMINATO DA UN'ALTRA POSTAZIONE")), qPrintable(message));
        // The client is gone; saving again stores it anew rather than over another client.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored(m_db), (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("ROSSI MARIO"),
                                            QStringLiteral("VERDI ANNA")}));
        QCOMPARE(
            stored(m_db, QStringLiteral("Telefono")),
            (QStringList{QStringLiteral("06 1234567"), QStringLiteral("333 9876543"), QStringLiteral("06 1234567")}));
    }

    // With empty boxes (on opening) or after a search that found nothing, no client is shown:
    // ELIMINA and STAMPA PRIVACY say so and touch nobody; SALVA adds a new client, which is the
    // one shown from then on.
    void noClientShown_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("searched");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "opened fresh") << false;
            TestDatabases::newRow(b, "after a search that found nothing") << true;
        }
    }
    void noClientShown()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, searched);
        QList<Row> clients = m_three;
        // BIANCHI gets an address so a save that wrongly overwrote BIANCHI would show up.
        clients[0][QStringLiteral("Indirizzo")] = QStringLiteral("Via Roma 1");
        openSession(backend, clients);
        RecordingSeam seam;
        RecordingViewer viewer;
        ClientRegisterForm form;
        if (searched)
            searchFor(form, QStringLiteral("NESSUNO"));

        QTest::mouseClick(form.privacyButton, Qt::LeftButton);
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(viewer.opened, QStringList());
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages[0].startsWith(QStringLiteral("NESSUN CLIENTE SELEZIONATO")),
                 qPrintable(seam.messages[0]));
        QVERIFY2(seam.messages[1].startsWith(QStringLiteral("NESSUN CLIENTE SELEZIONATO")),
                 qPrintable(seam.messages[1]));
        // Both messages come with four empty captions, unlike the SI/NO questions.
        QCOMPARE(seam.captions, QList<QStringList>(2, QStringList(4, QString())));
        QCOMPARE(stored(m_db).size(), 3);

        // A "new" client typed into the boxes is added; the first client keeps its address.
        typeInto(form, 8, QStringLiteral("AUTO NERI"));
        typeInto(form, 16, QStringLiteral("NERI"));
        typeInto(form, 11, QStringLiteral("12345678903"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        // The name box was left empty, so the new client reads back as "NERI " with a trailing
        // space.
        QCOMPARE(stored(m_db), (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("NERI "),
                                            QStringLiteral("ROSSI MARIO"), QStringLiteral("VERDI ANNA")}));
        QCOMPARE(stored(m_db, QStringLiteral("Indirizzo")).at(0), QStringLiteral("Via Roma 1"));
        QCOMPARE(stored(m_db, QStringLiteral("Cognome")).count(QStringLiteral("BIANCHI")), 1);

        // From now on the new client is the one shown: a change goes into it, it prints.
        typeInto(form, 13, QStringLiteral("06 555"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        // Still four rows: the second save updated NERI instead of adding another client. NERI's
        // phone sits at index 1.
        QCOMPARE(stored(m_db).size(), 4);
        QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1), QStringLiteral("06 555"));
        QTest::mouseClick(form.privacyButton, Qt::LeftButton);
        QCOMPARE(viewer.opened.size(), 1);
        // Privacy printing now opens the viewer and adds no message.
        QCOMPARE(seam.messages.size(), 2);
        // And the navigation knows it.
        QTest::mouseClick(form.navigationButtons[2], Qt::LeftButton);
        // "Previous" from NERI gives BIANCHI, which proves the navigation moved to the new row.
        QCOMPARE(shownClient(form), QStringLiteral("BIANCHI LUCA"));
    }

    // Two workstations show the same client. The second save is refused: the register shows
    // the stored client with what was typed there and names a box both changed; saved again,
    // it writes only what was typed there, so both changes stay.
    void twoWorkstations_data()
    {
        TestDatabases::addBackendColumn();
        // Box 13 is the phone and box 17 the address. Only when both workstations change the
        // address is "INDIRIZZO" named as the conflict.
        QTest::addColumn<int>("otherBox"); // what the first workstation changes
        QTest::addColumn<QString>("conflict");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "the phone there, the address here") << 13 << QString();
            TestDatabases::newRow(b, "the address on both") << 17 << QStringLiteral("INDIRIZZO");
        }
    }
    void twoWorkstations()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, otherBox);
        QFETCH(QString, conflict);
        openSession(backend, m_three);
        RecordingSeam seam;
        ClientRegisterForm here;
        searchFor(here, QStringLiteral("ROSSI"));
        // Replacing the session connection makes the second form work on its own connection, like
        // another workstation. The first form was built before the swap.
        Session().Connection = connectTo(TestDatabases::server(backend), m_name);
        ClientRegisterForm there;
        searchFor(there, QStringLiteral("ROSSI"));

        typeInto(there, otherBox, QStringLiteral("DI LA'"));
        QTest::mouseClick(there.saveButton, Qt::LeftButton);
        typeInto(here, 17, QStringLiteral("Via Po 2"));
        QTest::mouseClick(here.saveButton, Qt::LeftButton);

        // The refusal is the RowMergedMessage built from the boxes changed on both sides and the
        // other workstation's value "DI LA'". The list of boxes is empty when the other side
        // changed only the phone.
        QCOMPARE(seam.messages,
                 QStringList{RowMergedMessage(conflict.isEmpty() ? QStringList() : QStringList{conflict},
                                                {QStringLiteral("DI LA'")})});
        QCOMPARE(shown(here, 17), QStringLiteral("Via Po 2"));
        QCOMPARE(shown(here, 13), otherBox == 13 ? QStringLiteral("DI LA'") : QStringLiteral("06 1234567"));
        // Read before the second save: the stored address is the other side's "DI LA'", or empty,
        // since m_three gives ROSSI no address.
        QCOMPARE(stored(m_db, QStringLiteral("Indirizzo")).at(1),
                 otherBox == 17 ? QStringLiteral("DI LA'") : QString());

        // Saved again, only this form's address is written. It wins where both changed the
        // address, the other side's phone stays, and no new message arises.
        QTest::mouseClick(here.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored(m_db, QStringLiteral("Indirizzo")).at(1), QStringLiteral("Via Po 2"));
        QCOMPARE(stored(m_db, QStringLiteral("Telefono")).at(1),
                 otherBox == 13 ? QStringLiteral("DI LA'") : QStringLiteral("06 1234567"));
        QCOMPARE(stored(m_db).size(), 3);
    }

    void deleteRefused_data() { addBackendRows("changed on another workstation"); }
    void deleteRefused()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        RecordingSeam seam;
        ClientRegisterForm form;
        searchFor(form, QStringLiteral("ROSSI"));
        DbRecordset rs;
        OpenTable(rs, connectTo(TestDatabases::server(backend), m_name), QStringLiteral("CLIENTI"),
                  QStringLiteral("SELECT * FROM CLIENTI WHERE Cognome = ?"), {QStringLiteral("ROSSI")});
        rs.Fields(u"Fax").setValue(QStringLiteral("06 999"));
        rs.Update();
        // The first message is the delete question. The second is the refusal, because the row
        // changed after it was read.
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);

        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages[1].startsWith(QStringLiteral("IL CLIENTE NON E' STATO ELIMINATO: ")),
                 qPrintable(seam.messages[1]));
        QCOMPARE(shownClient(form), QStringLiteral("ROSSI MARIO"));
        // After the refusal the form re-reads the row, so the other workstation's fax shows.
        QCOMPARE(shown(form, 6), QStringLiteral("06 999")); // read again
        QCOMPARE(stored(m_db).size(), 3);

        // Seen as it is now, it can be deleted.
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 3);
        QCOMPARE(stored(m_db), (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("VERDI ANNA")}));
        QCOMPARE(shownClient(form), QStringLiteral("VERDI ANNA"));
    }

    // "STAMPA" hands the window to the printer; the picture fills one page.
    void printWindow()
    {
        openSession(DbBackend::Sqlite, m_three);
        RecordingPrinter printer;
        ClientRegisterForm form;
        form.show();
        QTest::mouseClick(form.printButton, Qt::LeftButton);
        // The STAMPA button hands the form itself to the installed printer seam and does nothing
        // else that is recorded.
        QCOMPARE(printer.printed, QList<QWidget*>{&form});

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        const QString path = m_archive.filePath(QStringLiteral("window.pdf"));
        pdf.setOutputFileName(path);
        // The image is also printed into a real PDF. pdfinfo and pdfimages must be on the PATH,
        // because their output is what the checks below read.
        PrintWindowImage(form, pdf);
        QVERIFY(runTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));
        const QStringList images =
            runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n', Qt::SkipEmptyParts);
        // pdfimages -list prints two header lines and then one line per image. Three lines
        // therefore means a single picture, which must be 806 by 462, the form's own size.
        QCOMPARE(images.size(), 3); // two header lines and the window's picture
        QVERIFY2(images[2].contains(QRegularExpression(QStringLiteral("\\s806\\s+462\\s"))), qPrintable(images[2]));
    }

    // "STAMPA PRIVACY" prints for a company and for a private person; with neither it says what
    // is missing.
    void printPrivacy_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<bool>("printed");
        QTest::newRow("a company") << QStringLiteral("AUTO SRL") << QStringLiteral("ROSSI") << true;
        QTest::newRow("a private person") << QString() << QStringLiteral("ROSSI") << true;
        // A blank company "  " and no surname leave nothing to print for, so the form must say
        // what is missing instead of opening the viewer.
        QTest::newRow("neither") << QStringLiteral("  ") << QString() << false;
    }
    void printPrivacy()
    {
        QFETCH(QString, company);
        QFETCH(QString, surname);
        QFETCH(bool, printed);
        openSession(DbBackend::Sqlite, {client(surname, QStringLiteral("MARIO"), company)});
        RecordingSeam seam;
        RecordingViewer viewer;
        ClientRegisterForm form;
        // "First" loads the only client, so the privacy print has a client to work on.
        QTest::mouseClick(form.navigationButtons[0], Qt::LeftButton);
        QTest::mouseClick(form.privacyButton, Qt::LeftButton);
        QCOMPARE(viewer.opened.size(), printed ? 1 : 0);
        QCOMPARE(seam.messages.size(), printed ? 0 : 1);
        if (!printed) {
            QVERIFY(seam.messages.first().contains(QStringLiteral("MANCANO LA DITTA E IL COGNOME")));
            return;
        }
        // On a machine without a PDF viewer the user is told where the form is.
        viewer.found = false;
        // With no viewer found a warning is logged. ignoreMessage consumes it so it does not count
        // as an unexpected message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Nessun visualizzatore PDF trovato")));
        QTest::mouseClick(form.privacyButton, Qt::LeftButton);
        // The viewer seam still records the file, and the user's message names that same path.
        QCOMPARE(viewer.opened.size(), 2);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages.first().startsWith(QStringLiteral("NESSUN VISUALIZZATORE PDF TROVATO")) &&
                     seam.messages.first().contains(viewer.opened.last()),
                 qPrintable(seam.messages.first()));
    }
};

QTEST_MAIN(ClientRegisterFormTest)
#include "tst_clientregisterform.moc"
