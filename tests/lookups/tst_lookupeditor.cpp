/*
 * Qt tests for LookupEditor, a window that edits one text column of a lookup table through a list
 * of its rows, navigation buttons and NUOVO, SALVA and ELIMINA. Each test first calls seed() to
 * build a fresh database and point the session at it, and only then builds an editor, which
 * already holds the table's rows when constructed. The test drives the editor through its public
 * widgets and checks three things: the widgets, the rows stored, and the messages and button
 * captions that a RecordingSeam collects. Extra connections opened on the same database name play
 * the part of another workstation.
 */
#include "../vehicles/VehicleFixture.h"
#include "core/shell/RowMerge.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/shell/MainWindow.h"
#include "gui/ui/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace VehicleFixture;

// Lets a configuration pointer travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(const LookupEditorConfig*)

namespace {

// Returns the list's entries in the order the combo holds them, so tests can compare sort order as
// well as content.
QStringList listOf(const LookupEditor& editor)
{
    QStringList texts;
    for (int i = 0; i < editor.rowCombo->count(); ++i)
        texts << editor.rowCombo->itemText(i);
    return texts;
}

// Mimics a user choosing an entry in the list.
void pick(LookupEditor& editor, const QString& text)
{
    // findText matches exactly and with case by default. That is why the pickDuplicate test can
    // add "usato" as an entry separate from "USATO".
    const int index = editor.rowCombo->findText(text);
    // On a missing text the check fails and the helper returns before touching the list.
    QVERIFY2(index >= 0, qPrintable(text));
    editor.rowCombo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so the
    // signal is emitted by hand to reach the editor's pick handling.
    emit editor.rowCombo->activated(index);
}

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<const LookupEditorConfig*> allConfigs()
{
    using namespace LookupEditors;
    // The seven configurations that the navigation test runs over, one data row each.
    return {&Marc, &frmMOD, &TIPO, &Causal, &CLR, &Alimentaz, &Accessor};
}

} // namespace

class LookupEditorTest final : public QObject {
    Q_OBJECT

private:
    // Connection to the database made by the latest seed(); rows(), stored() and the raw DELETE
    // statements go through it.
    DbConnection m_db;
    // Name of that database, used to open a second, independent connection to the same data.
    QString m_name;

    // The table of the configuration holding "MELA", "ARANCIA", "BANANA", written in this order.
    QList<int> seed(DbBackend backend, const LookupEditorConfig& config, QStringList texts = {})
    {
        // Clears session state left by the previous test or data row before the new database
        // replaces it.
        Fixture::resetSession();
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(TestDatabases::server(backend), m_name);
        // Set before any editor is built, since the tests pass the editor only its configuration.
        Session().Connection = m_db;
        if (texts.isEmpty())
            texts = {QStringLiteral("MELA"), QStringLiteral("ARANCIA"), QStringLiteral("BANANA")};
        // Keys in write order. With the default texts, keys[0] is MELA, keys[1] is ARANCIA and
        // keys[2] is BANANA.
        QList<int> keys;
        const QString column = QString::fromLatin1(config.column);
        for (const QString& text : texts)
            keys << addRow(m_db, QString::fromLatin1(config.table),
                           {{reinterpret_cast<const char16_t*>(column.utf16()), text}});
        return keys;
    }

    // Counts every row of the configuration's table, not only those the editor lists.
    int rows(const LookupEditorConfig& config) { return count(m_db, config.table); }

private slots:
    // Applied once, before any test builds a window.
    void initTestCase() { Theme::apply(); }

    void configurations_data()
    {
        QTest::addColumn<const LookupEditorConfig*>("config");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("saveButton");
        // Alphabetical order, expected from the configurations whose list is sorted by text.
        const QStringList sorted{QStringLiteral("ARANCIA"), QStringLiteral("BANANA"), QStringLiteral("MELA")};
        // Insertion order, expected from Causal and from Accessor, whose list follows the ID.
        const QStringList written{QStringLiteral("MELA"), QStringLiteral("ARANCIA"), QStringLiteral("BANANA")};
        using namespace LookupEditors;
        QTest::newRow("Marc") << &Marc << "MARCHE" << false << sorted << "XPButton2";
        QTest::newRow("frmMOD") << &frmMOD << "MODELLI" << true << sorted << "XPButton2";
        QTest::newRow("TIPO") << &TIPO << "TIPO VEICOLO" << true << sorted << "XPButton2";
        QTest::newRow("Causal") << &Causal << "CATEGORIE" << false << written << "XPButton2";
        QTest::newRow("CLR") << &CLR << "COLORI" << false << sorted << "XPButton2";
        QTest::newRow("Alimentaz") << &Alimentaz << "ALIMENTAZIONE" << false << sorted << "XPButton2";
        // Accessor's save button carries a different object name from the other six.
        QTest::newRow("Accessor: by ID") << &Accessor << "ACCESSORI" << false << written << "Command2";
    }
    // Each configuration on its table: caption, title bar, list order, the first row shown, and
    // NUOVO / SALVA adding a row that the list then holds, with the first row shown again.
    void configurations()
    {
        QFETCH(const LookupEditorConfig*, config);
        QFETCH(QString, caption);
        QFETCH(bool, titleBar);
        QFETCH(QStringList, order);
        QFETCH(QString, saveButton);
        // Every backend gets its own fresh database, so keys and counts restart for each pass.
        for (DbBackend backend : TestDatabases::backends()) {
            const QList<int> keys = seed(backend, *config);
            RecordingSeam seam;
            LookupEditor editor(*config);
            editor.show();
            // The window must be active so that the focus check after NUOVO sees the text box.
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            QCOMPARE(editor.objectName(), QString::fromLatin1(config->form));
            QCOMPARE(editor.windowTitle(), caption);
            // A window shows a title-bar close button exactly when its data row says titleBar is
            // true.
            QCOMPARE(bool(editor.windowFlags() & Qt::WindowCloseButtonHint), titleBar);
            QCOMPARE(editor.saveButton->objectName(), saveButton);
            QCOMPARE(listOf(editor), order);
            QCOMPARE(editor.textBox->text(), order.first());
            // The first row shown maps back to its seeded key. Sorted: ARANCIA is at written index
            // 1, giving keys[1]. Written: MELA is at index 0, giving keys[0].
            QCOMPARE(editor.keyLabel->text(), QString::number(keys[written(order)]));

            click(editor.newButton);
            // NUOVO already fills in the key before SALVA, so the stored row can be found by it.
            const QString newKey = editor.keyLabel->text(); // the key the new row is stored with
            QVERIFY(!newKey.isEmpty());
            QCOMPARE(QApplication::focusWidget(), editor.textBox);
            // The leading and trailing blanks are typed on purpose, to prove they survive storage
            // and listing.
            QTest::keyClicks(editor.textBox, QStringLiteral(" ZUCCA "));
            click(editor.saveButton);
            QVERIFY(seam.messages.isEmpty());
            // Three seeded rows plus the one just saved.
            QCOMPARE(rows(*config), 4);
            const QString column = QString::fromLatin1(config->column);
            QCOMPARE(stored(m_db, config->table, newKey.toInt(), reinterpret_cast<const char16_t*>(column.utf16()))
                         .toString(),
                     QStringLiteral(" ZUCCA "));
            QVERIFY(listOf(editor).contains(QStringLiteral(" ZUCCA "))); // stored and listed with its blanks
            // After SALVA the editor goes back to whatever entry the list order puts first.
            QCOMPARE(editor.textBox->text(), listOf(editor).first());

            // Escape closes only the windows that have title-bar buttons.
            QTest::keyClick(editor.textBox, Qt::Key_Escape);
            QCOMPARE(editor.isVisible(), !titleBar);
        }
    }

    void navigation_data()
    {
        QTest::addColumn<const LookupEditorConfig*>("config");
        for (const LookupEditorConfig* config : allConfigs())
            QTest::newRow(config->form) << config;
    }
    void navigation()
    {
        QFETCH(const LookupEditorConfig*, config);
        // One backend is enough for pure navigation, and the single letters sort the same in both
        // orders.
        seed(TestDatabases::backends().first(), *config,
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        LookupEditor editor(*config);
        // PREVIOUS on the first row stays there and does not wrap.
        click(editor.previousButton);
        QCOMPARE(editor.textBox->text(), QStringLiteral("A"));
        click(editor.nextButton);
        QCOMPARE(editor.textBox->text(), QStringLiteral("B"));
        click(editor.lastButton);
        QCOMPARE(editor.textBox->text(), QStringLiteral("C"));
        // NEXT on the last row stays on C.
        click(editor.nextButton);
        QCOMPARE(editor.textBox->text(), QStringLiteral("C"));
        click(editor.firstButton);
        QCOMPARE(editor.textBox->text(), QStringLiteral("A"));
        // A pick shows the row and empties the list's text.
        pick(editor, QStringLiteral("B"));
        QCOMPARE(editor.textBox->text(), QStringLiteral("B"));
        QCOMPARE(editor.rowCombo->currentText(), QString());
    }

    void emptyTable()
    {
        seed(TestDatabases::backends().first(), LookupEditors::CLR, {QStringLiteral("X")});
        // The table exists but is emptied before the editor is built, so the editor starts with no
        // rows at all.
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(reference(m_db, "COLORI")));
        RecordingSeam seam;
        LookupEditor editor(LookupEditors::CLR);
        QCOMPARE(editor.rowCombo->count(), 0);
        QCOMPARE(editor.keyLabel->text(), QString());
        QCOMPARE(editor.textBox->text(), QString());
        click(editor.newButton);
        QTest::keyClicks(editor.textBox, QStringLiteral("VERDE"));
        click(editor.saveButton);
        QCOMPARE(listOf(editor), QStringList{QStringLiteral("VERDE")});
        QCOMPARE(rows(LookupEditors::CLR), 1);
        // An empty text is stored as an empty value.
        click(editor.newButton);
        click(editor.saveButton);
        // The equality filter would not match NULL, so a count of 1 shows the empty text was
        // stored as an empty string.
        QCOMPARE(count(m_db, "COLORI", QStringLiteral("WHERE COLORE = ?"), {QStringLiteral("")}), 1);
        QVERIFY(seam.messages.isEmpty());
    }

    void deleteRow_data()
    {
        // One data row per backend, reused by saveRefused and deleteRefused.
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "MARCHE");
    }
    void deleteRow()
    {
        QFETCH(DbBackend, backend);
        seed(backend, LookupEditors::Marc);
        RecordingSeam seam;
        LookupEditor editor(LookupEditors::Marc);
        // The seam answers the next prompt with its second button. The captions checked below show
        // that the second button is ANNULLA, so nothing is deleted.
        seam.replies = {2};
        click(editor.deleteButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("Il Codice potrebbe essere utilizzato")});
        QCOMPARE(seam.captions.first(),
                 (QStringList{QStringLiteral("ELIMINO RECORD"), QStringLiteral("ANNULLA"), {}, {}}));
        QCOMPARE(rows(LookupEditors::Marc), 3);

        // Answer 1 is the first caption, ELIMINO RECORD.
        seam.replies = {1};
        click(editor.deleteButton); // ARANCIA, the first row
        QCOMPARE(rows(LookupEditors::Marc), 2);
        // After a delete the editor shows the last entry of the sorted list.
        QCOMPARE(editor.textBox->text(), QStringLiteral("MELA")); // the last row
        // The list is not reloaded by the delete, so the removed text stays offered.
        QVERIFY(listOf(editor).contains(QStringLiteral("ARANCIA")));
        // Picking the deleted value finds no row: the screen stays as it was, and so does the
        // row SALVA writes.
        pick(editor, QStringLiteral("ARANCIA"));
        QCOMPARE(editor.textBox->text(), QStringLiteral("MELA"));
        editor.textBox->setText(QStringLiteral("PERA"));
        click(editor.saveButton);
        QCOMPARE(seam.messages.size(), 2);
        // SALVA overwrote MELA, the row still shown, with PERA instead of adding a row. The table
        // keeps two rows and the list reloads as BANANA, PERA.
        QCOMPARE(rows(LookupEditors::Marc), 2);
        QCOMPARE(listOf(editor), (QStringList{QStringLiteral("BANANA"), QStringLiteral("PERA")}));

        // A NUOVO row never stored is only dropped.
        click(editor.newButton);
        click(editor.deleteButton);
        QCOMPARE(rows(LookupEditors::Marc), 2);
        QCOMPARE(editor.textBox->text(), QStringLiteral("PERA"));

        // With an empty table no row is shown: ELIMINA says so, SALVA adds the text typed.
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(reference(m_db, "MARCHE")));
        LookupEditor empty(LookupEditors::Marc);
        seam.messages.clear();
        click(empty.deleteButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("NESSUN VALORE E' MOSTRATO: NON C'E' NULLA DA ELIMINARE.")});
        empty.textBox->setText(QStringLiteral("KIWI"));
        click(empty.saveButton);
        QCOMPARE(listOf(empty), QStringList{QStringLiteral("KIWI")});
    }

    // Another workstation renamed the row shown: SALVA is refused, the row is read again with
    // the text typed here kept and the box named; saving again stores it.
    void saveRefused_data() { deleteRow_data(); }
    void saveRefused()
    {
        QFETCH(DbBackend, backend);
        const QList<int> keys = seed(backend, LookupEditors::Marc);
        RecordingSeam seam;
        LookupEditor editor(LookupEditors::Marc);
        QCOMPARE(editor.textBox->text(), QStringLiteral("ARANCIA"));
        // The second connection changes MARCA and also bumps VER_RIGA. The row now differs from
        // the version the editor read when it showed ARANCIA.
        connectTo(TestDatabases::server(backend), m_name)
            .exec(QStringLiteral("UPDATE %1 SET MARCA = ?, VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ?")
                      .arg(reference(m_db, "MARCHE")),
                  {QStringLiteral("ARANCE"), keys[1]});
        editor.textBox->setText(QStringLiteral("ARANCIA ROSSA"));
        click(editor.saveButton);
        // The refusal message names the changed column and the other workstation's value, as
        // RowMergedMessage builds it.
        QCOMPARE(seam.messages, QStringList{RowMergedMessage({QStringLiteral("MARCA")}, {QStringLiteral("ARANCE")})});
        QCOMPARE(editor.textBox->text(), QStringLiteral("ARANCIA ROSSA"));
        QCOMPARE(editor.keyLabel->text(), QString::number(keys[1]));
        // The refused SALVA wrote nothing, so the other workstation's value is still stored.
        QCOMPARE(stored(m_db, "MARCHE", keys[1], u"MARCA").toString(), QStringLiteral("ARANCE"));
        click(editor.saveButton);
        // The second SALVA adds no message, and its text replaces ARANCE.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored(m_db, "MARCHE", keys[1], u"MARCA").toString(), QStringLiteral("ARANCIA ROSSA"));
    }

    // An editor hears of what other windows write to its table: its list follows, it stays on
    // the row it shows and keeps the text typed; a row NUOVO began stays pending.
    void otherWindowWrote()
    {
        // Sorted order is ARANCIA, BANANA, MELA, and every new editor starts on ARANCIA.
        const QList<int> keys = seed(TestDatabases::backends().first(), LookupEditors::CLR);
        RecordingSeam seam;
        LookupEditor shown(LookupEditors::CLR);
        LookupEditor typing(LookupEditors::CLR);
        LookupEditor adding(LookupEditors::CLR);
        click(shown.nextButton);  // BANANA
        click(typing.lastButton); // MELA
        typing.textBox->setText(QStringLiteral("MELA VERDE"));
        click(adding.newButton);
        adding.textBox->setText(QStringLiteral("FICO"));

        // Built after the others, so its writes are what the first three editors must pick up.
        LookupEditor other(LookupEditors::CLR);
        click(other.newButton);
        other.textBox->setText(QStringLiteral("CILIEGIA"));
        click(other.saveButton);
        // After its SALVA this editor is back on ARANCIA, the first entry, so NEXT lands on
        // BANANA.
        click(other.nextButton); // BANANA, renamed
        other.textBox->setText(QStringLiteral("BANANE"));
        click(other.saveButton);

        const QStringList now{QStringLiteral("ARANCIA"), QStringLiteral("BANANE"), QStringLiteral("CILIEGIA"),
                              QStringLiteral("MELA")};
        for (LookupEditor* editor : {&shown, &typing, &adding})
            QCOMPARE(listOf(*editor), now);
        QCOMPARE(shown.textBox->text(), QStringLiteral("BANANE"));
        // The shown editor follows the rename of its row while keeping the same key.
        QCOMPARE(shown.keyLabel->text(), QString::number(keys[2]));
        QCOMPARE(typing.textBox->text(), QStringLiteral("MELA VERDE"));
        QCOMPARE(typing.keyLabel->text(), QString::number(keys[0]));
        click(typing.saveButton);
        QCOMPARE(stored(m_db, "COLORI", keys[0], u"COLORE").toString(), QStringLiteral("MELA VERDE"));
        QCOMPARE(adding.textBox->text(), QStringLiteral("FICO"));
        click(adding.saveButton);
        // Three seeded rows plus CILIEGIA and FICO. The pending NUOVO row was still stored after
        // the other window's writes.
        QCOMPARE(rows(LookupEditors::CLR), 5);
        // The recorded messages are joined into the failure text so an unexpected message is
        // visible.
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
    }

    // A row another workstation deleted: ELIMINA tells that nothing was deleted here.
    void deleteRefused_data() { deleteRow_data(); }
    void deleteRefused()
    {
        QFETCH(DbBackend, backend);
        seed(backend, LookupEditors::Marc);
        RecordingSeam seam;
        // Confirms the delete prompt, so any refusal comes from the row's state in the database.
        seam.replies = {1};
        LookupEditor editor(LookupEditors::Marc);
        {
            DbRecordset other;
            // The recordset's first row is the one the editor shows, ARANCIA.
            OpenTable(other, connectTo(TestDatabases::server(backend), m_name), QStringLiteral("MARCHE"),
                      QStringLiteral("MARCA"));
            other.Fields(u"MARCA").setValue(QStringLiteral("ARANCE")); // the row shown
            other.Update();
        }
        click(editor.deleteButton);
        // One message is the confirmation prompt, the other the refusal.
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages.last().startsWith(QStringLiteral("IL VALORE NON E' STATO ELIMINATO")),
                 qPrintable(seam.messages.last()));
        // The refused delete leaves all three rows.
        QCOMPARE(rows(LookupEditors::Marc), 3);
    }

    // Typing into the list's box starts nothing, Enter included; the arrow keys pick from the
    // list.
    void typingPicksNothing()
    {
        const QList<int> keys = seed(TestDatabases::backends().first(), LookupEditors::Marc);
        LookupEditor editor(LookupEditors::Marc);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QCOMPARE(editor.textBox->text(), QStringLiteral("ARANCIA"));
        editor.rowCombo->setFocus();
        // Typing goes to whichever widget holds focus inside the combo, which shows that the text
        // alone changes nothing.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MELA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The key and text still belong to ARANCIA, the first row shown.
        QCOMPARE(editor.keyLabel->text(), QString::number(keys[1]));
        QCOMPARE(editor.textBox->text(), QStringLiteral("ARANCIA"));

        // Setting the index by code picks nothing by itself. It only sets where the following Down
        // arrow starts.
        editor.rowCombo->setCurrentIndex(0);
        // Down moves from index 0 to index 1, BANANA in the sorted list, and as a user action it
        // selects that row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(editor.textBox->text(), QStringLiteral("BANANA"));
        QCOMPARE(editor.keyLabel->text(), QString::number(keys[2]));
    }

    // In a fresh editor no entry of the list is current: a click in the list's box and the
    // first Down arrow pick the first entry, the next Down the second.
    void firstDownPicksFirst()
    {
        const QList<int> keys = seed(TestDatabases::backends().first(), LookupEditors::Marc);
        LookupEditor editor(LookupEditors::Marc);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // The list's box is editable, so clicks and keys go to its line edit.
        QWidget* box = editor.rowCombo->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        // With no entry current, the first Down moves to index 0, ARANCIA, whose key is keys[1].
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(editor.textBox->text(), QStringLiteral("ARANCIA"));
        QCOMPARE(editor.keyLabel->text(), QString::number(keys[1]));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(editor.textBox->text(), QStringLiteral("BANANA"));
    }

    // Two rows with the same text: picking it shows the first in query order.
    void pickDuplicate()
    {
        // Causal lists in write order, so the two USATO rows are entries 0 and 2, with keys[0] and
        // keys[2].
        const QList<int> keys = seed(TestDatabases::backends().first(), LookupEditors::Causal,
                                     {QStringLiteral("USATO"), QStringLiteral("NUOVO"), QStringLiteral("USATO")});
        LookupEditor editor(LookupEditors::Causal);
        // Moving to the last row first makes sure the pick, not the starting row, decides what is
        // shown.
        click(editor.lastButton);
        pick(editor, QStringLiteral("USATO"));
        // The pick resolves to keys[0], the earlier USATO.
        QCOMPARE(editor.keyLabel->text(), QString::number(keys[0]));
        // Letter case counts.
        editor.rowCombo->addItem(QStringLiteral("usato"));
        click(editor.nextButton);
        pick(editor, QStringLiteral("usato"));
        // The lowercase text matches no row, so the screen stays on NUOVO, where NEXT left it.
        QCOMPARE(editor.textBox->text(), QStringLiteral("NUOVO"));
    }

    // The main window's buttons: modal editors run their own loop; a modeless one already open
    // is brought forward, not opened twice.
    void openedFromMainWindow()
    {
        seed(TestDatabases::backends().first(), LookupEditors::CLR);
        // Built with default settings, on the database just seeded.
        MainWindow menu{AppSettings{}};
        menu.show();
        QStringList opened;
        // Each modal dialog opened from here is passed to this handler. The handler records the
        // dialog's name and closes it, ending the dialog's own event loop.
        ModalScript script({[&](QDialog* dialog) {
            opened << dialog->objectName();
            dialog->done(0);
        }});
        QTest::mouseClick(menu.brandsButton, Qt::LeftButton);
        // The script handled every dialog it expected.
        QVERIFY(script.done());
        QCOMPARE(opened, QStringList{QStringLiteral("Marc")});

        QTest::mouseClick(menu.coloursButton, Qt::LeftButton);
        // The colours editor opens modeless as a child of the main window, so findChildren can see
        // it.
        auto editors = menu.findChildren<LookupEditor*>();
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors.first()->objectName(), QStringLiteral("CLR"));
        QVERIFY(editors.first()->isVisible());
        QVERIFY(!editors.first()->isModal());
        editors.first()->textBox->setText(QStringLiteral("TYPED"));
        // A second click must reuse the open editor. The count stays 1 and the typed text survives
        // because nothing reloads it.
        QTest::mouseClick(menu.coloursButton, Qt::LeftButton);
        QCOMPARE(menu.findChildren<LookupEditor*>().size(), 1);
        QCOMPARE(editors.first()->textBox->text(), QStringLiteral("TYPED")); // not reloaded
        QTest::mouseClick(menu.categoriesButton, Qt::LeftButton);
        // Categories opens its own editor alongside the colours one.
        QCOMPARE(menu.findChildren<LookupEditor*>().size(), 2);
    }

private:
    // Position of the list's first entry in the seeding order, used to index the keys seed()
    // returns.
    static int written(const QStringList& order)
    {
        return QStringList{QStringLiteral("MELA"), QStringLiteral("ARANCIA"), QStringLiteral("BANANA")}.indexOf(
            order.first());
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(LookupEditorTest)
#include "tst_lookupeditor.moc"
