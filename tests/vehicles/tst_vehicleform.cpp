/*
 * Drives the vehicle form, its date picker and the code-table editors with simulated keys and
 * mouse clicks against a freshly seeded dealer database. Each test seeds rows with the fixture
 * helpers, opens a form, acts on its public widgets, then checks both what the widgets show and
 * what the database holds, read back through the fixture's own queries. A RecordingSeam captures
 * the messages and questions the form raises and answers them with queued replies, and a
 * RecordingViewer captures printed sheets. Some cases run once per configured backend through a
 * backend data column, others on the first backend only. Tests that need a cut or counted network
 * line run only on PostgreSQL, through a PgFaultProxy placed between the session and the server.
 */
#include "../printing/PdfReadBack.h"
#include "PgFaultProxy.h"
#include "RecordingViewer.h"
#include "TestClock.h"
#include "VehicleFixture.h"
#include "core/printing/PdfViewer.h"
#include "core/vehicles/Equipment.h"
#include "core/vehicles/VehicleSearch.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"
#include "gui/vehicles/VehicleList.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace VehicleFixture;

namespace {

// The search box shows this text once it loses the focus, so tests compare against it to see that
// a search finished and the box was reset.
const QString Prompt = QStringLiteral("DIGITARE TARGA E PREMERE INVIO");
// Expected both when Enter is pressed on a plate already stored and when SALVA meets such a plate,
// so tests compare the whole message list against it.
const QString Duplicate = QStringLiteral("CODICE GIA' PRESENTE IN ARCHIVIO");
// The question asked when a search finds nothing; in the search rows a reply of 1 starts a new
// vehicle and a reply of 2 returns to the search box.
const QString NotFoundAsk = QStringLiteral("ARTICOLO NON TROVATO: LO VUOI INSERIRE");
// Every refused save in these tests starts with this prefix and the reason follows it, so checks
// either use startsWith or append the expected reason.
const QString NotSaved = QStringLiteral("IL VEICOLO NON E' STATO SALVATO: ");
// The form's controls in the order Tab walks them, from the search box on.
const QStringList FocusOrder =
    QStringLiteral("Text4 txtFields(1) txtFields(2) txtFields(0) DTim txtFields(3) txtFields(7) Text3 Text5 Text9 "
                   "txtFields(4) txtFields(8) March DGCat DcCLR TipM DGAlim DGMod DTP1 DTP2 txtFields(9) TreeM "
                   "txtFields(6) Command12 Command15 Command20 Command4 Command3 Command13 Check4 Check3 Check1 "
                   "Check2 Check5 MSF1 Command2 Command1 Command9 CmdClose CmdDelete CmdNew CmdRefresh Command29")
        .split(u' ');
// How Enter behaves in the keys rows. Moves: the focus leaves the control and no message comes.
// Required: the "DATO OBBLIGATORIO" message comes and the focus stays. Stays: no message and the
// focus stays. The rows store it as int, and keys() compares that int against these values.
enum Enter { Moves, Required, Stays };

// Reads through Controls::textOf, so the same check works for line edits and for any other kind of
// box a txtFields entry happens to be.
QString text(QWidget* box)
{
    return Controls::textOf(box);
}

// Replaces a box's content the way a user would: the old text is cleared directly, then each
// character goes through a simulated key press, so the box's per-key filtering (capitals, digits,
// length, ranges) applies. Setting the text with Controls::setTextOf alone would skip those
// filters, and several tests rely on that difference to tell pasted text from typed text.
void typeInto(QWidget* box, const QString& typed)
{
    box->setFocus();
    Controls::setTextOf(box, QString());
    QTest::keyClicks(box, typed);
}

// Runs a search the way a user does: focus, keys, then Return. The box is not cleared first, so
// the keys are added to whatever the box holds at that moment.
void search(VehicleForm& form, const QString& typed)
{
    form.searchBox->setFocus();
    QTest::keyClicks(form.searchBox, typed);
    QTest::keyClick(form.searchBox, Qt::Key_Return);
}

// Returns the equipment tree's top-level node whose text carries the given catalogue key, parsed
// back with EquipmentIdOfNode, or nullptr when no node has that key. Only top-level items are
// scanned.
QTreeWidgetItem* node(VehicleForm& form, int id)
{
    for (int i = 0; i < form.equipmentTree->topLevelItemCount(); ++i)
        if (EquipmentIdOfNode(form.equipmentTree->topLevelItem(i)->text(0)) == id)
            return form.equipmentTree->topLevelItem(i);
    return nullptr;
}

// Selects an editor row by its displayed text by emitting the combo's activated signal directly,
// the signal a user's pick would raise, without opening the popup. A missing text fails the test,
// but QVERIFY2 only returns from this helper, so the caller goes on running.
void pickFirst(LookupEditor& editor, const QString& text)
{
    const int index = editor.rowCombo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    emit editor.rowCombo->activated(index);
}

} // namespace

// Each private slot is one Qt Test case. A slot with a _data partner runs once per data row, and
// rows that carry a backend run the same scenario against each configured database.
class VehicleFormTest final : public QObject {
    Q_OBJECT

private:
    // The connection every check reads through. seed points the session at it, and tests that
    // switch the session to another connection switch it back while these reads keep going through
    // this one.
    DbConnection m_db;
    // Name of the database that seed created, kept so second connections (another workstation, the
    // fault proxy) can reach the same database.
    QString m_name;
    // Keys the database gave the seeded code rows. m_fiatLower belongs to a second brand row whose
    // text differs from m_fiat's only in letter case, which the lookups test uses to show that
    // case counts.
    int m_fiat = 0, m_fiatLower = 0, m_alfa = 0, m_rosso = 0, m_bianco = 0, m_berlina = 0;
    // Catalogue keys of the three equipment entries. The tree lists them by description, so ABS,
    // CLIMATIZZATORE, RADIO is the order tests expect whenever a vehicle's equipment rows are
    // written again.
    int m_clima = 0, m_abs = 0, m_radio = 0;
    // Keys of the two vehicles tests address directly: m_panda is the fully filled row with plate
    // AB123CD, m_giulietta the bare row with plate AB123, which is also the start of m_panda's
    // plate.
    int m_panda = 0, m_giulietta = 0;

    // A dealer with four vehicles, the code tables and a catalogue of three entries; the
    // PANDA has ABS and RADIO fitted.
    void seed(DbBackend backend)
    {
        // Each test starts from a reset session and a newly created database, so no test sees rows
        // another one left behind.
        Fixture::resetSession();
        m_name = TestDatabases::createFresh(backend);
        // Keeping the name in m_name lets later tests open second connections to this same
        // database.
        m_db = connectTo(TestDatabases::server(backend), m_name);
        Session().Connection = m_db;
        // Brand rows go in as upper case, two words, lower case; the lookups test relies on the
        // lower-case row having a key of its own.
        m_fiat = addCode(m_db, "MARCHE", u"MARCA", QStringLiteral("FIAT"));
        m_alfa = addCode(m_db, "MARCHE", u"MARCA", QStringLiteral("ALFA ROMEO"));
        m_fiatLower = addCode(m_db, "MARCHE", u"MARCA", QStringLiteral("fiat"));
        addCode(m_db, "CATEGORIE", u"CATEGORIA", QStringLiteral("UTILITARIA"));
        m_rosso = addCode(m_db, "COLORI", u"COLORE", QStringLiteral("ROSSO"));
        m_bianco = addCode(m_db, "COLORI", u"COLORE", QStringLiteral("BIANCO"));
        m_berlina = addCode(m_db, "TIPI", u"TIPO", QStringLiteral("BERLINA"));
        addCode(m_db, "ALIMENTAZIONI", u"ALIMENTAZIONE", QStringLiteral("BENZINA"));
        addCode(m_db, "MODELLI", u"MODELLO", QStringLiteral("PANDA"));
        // Three catalogue entries; tests that add more later (eight in saveStatementCount, one
        // through the catalogue editor) count on top of these three.
        m_clima = addCode(m_db, "EQUIPAG", u"DESCRIZIONE", QStringLiteral("CLIMATIZZATORE"));
        m_abs = addCode(m_db, "EQUIPAG", u"DESCRIZIONE", QStringLiteral("ABS"));
        m_radio = addCode(m_db, "EQUIPAG", u"DESCRIZIONE", QStringLiteral("RADIO"));
        // The one vehicle with every column filled: amounts through amount(), which multiplies
        // whole units by Amount::Scale, lookup columns as keys of the code rows above,
        // IMMATRICOLAZIONE as dd/MM/yyyy text and the two other dates as QDate, the same kinds
        // loadAndSave later reads back.
        m_panda = addRow(m_db, QStringLiteral("VEICOLI"),
                         {{u"TARGA", QStringLiteral("AB123CD")},
                          {u"DESCRIZIONE", QStringLiteral("FIAT PANDA 1.2")},
                          {u"KM", amount(45000)},
                          {u"TELAIO", QStringLiteral("ZFA31200000123456")},
                          {u"PREZZO", amount(8500)},
                          {u"RAPPORTO", amount(7)},
                          {u"VALUTAZIONE", amount(8)},
                          {u"MARCA", m_fiat},
                          {u"COLORE", m_rosso},
                          {u"TIPO", m_berlina},
                          {u"NUOVO", 1},
                          {u"GARANZIA", 1},
                          {u"NOLEGGIO", 0},
                          {u"IMMATRICOLAZIONE", QStringLiteral("15/03/2019")},
                          {u"DCARICO", QDate(2024, 1, 10)},
                          {u"DSCARICO", QDate(2025, 3, 15)}});
        // Plate AB123 is contained in AB123CD, which the exact-plate search rows need. This row
        // has no ratings, dates, codes or equipment.
        m_giulietta = addRow(m_db, QStringLiteral("VEICOLI"),
                             {{u"TARGA", QStringLiteral("AB123")}, {u"DESCRIZIONE", QStringLiteral("ALFA GIULIETTA")}});
        // This description holds a literal percent sign and the next plate a literal underscore,
        // so the search rows can show that both match as plain characters and not as SQL LIKE
        // wildcards.
        addRow(m_db, QStringLiteral("VEICOLI"),
               {{u"TARGA", QStringLiteral("CC555EE")}, {u"DESCRIZIONE", QStringLiteral("BMW X1 COME NUOVA 100%")}});
        addRow(m_db, QStringLiteral("VEICOLI"),
               {{u"TARGA", QStringLiteral("DD_777")}, {u"DESCRIZIONE", QStringLiteral("FORD FIESTA")}});
        // Two equipment rows for m_panda, added in this order so their row IDs list ABS before
        // RADIO in fitted().
        fit(m_db, m_panda, m_abs);
        fit(m_db, m_panda, m_radio);
    }

    // Shows the form and waits until it is the active window, since focus checks hold only on an
    // active window. A failed wait fails the test, but QVERIFY only returns from this helper.
    static void openForm(VehicleForm& form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // Data helper for tests that vary only by backend: it adds the backend column and one row per
    // configured backend, each tagged "dealer".
    static void backends()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "dealer");
    }

private slots:
    // Applies the theme once for the whole run, before any widget is built, so every form in the
    // run is built with it.
    void initTestCase() { Theme::apply(); }

    void openingAndFocusOrder()
    {
        // Runs on the first configured backend only.
        seed(TestDatabases::backends().first());
        VehicleForm form;
        openForm(form);

        QCOMPARE(form.windowTitle(), QStringLiteral("GESTIONE VEICOLI"));
        // Exact sizes and rects pin the layout, so any change to the form's layout has to change
        // these expected values too.
        QCOMPARE(form.size(), QSize(926, 647));
        // The form has no close button in its title bar.
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.vehicleGrid->geometry(), QRect(438, 9, 477, 196));
        QCOMPARE(form.closeButton->geometry(), QRect(811, 570, 111, 66));
        QCOMPARE(form.addFuelButton->toolTip(), QStringLiteral("Aggiunge in tabella"));
        QCOMPARE(form.txtFields[8]->geometry(), QRect(16, 537, 51, 24));

        // Ready for typing a plate; the plate box is locked.
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        QCOMPARE(form.searchBox->text(), QString());
        // The plate box starts read-only. Later tests show it opening only through NUOVO, through
        // DUPLICA, or through SI to the not-found question.
        QVERIFY(static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());

        // The list in plate order, the combos by text, the tree by description.
        const QAbstractItemModel* list = form.vehicleGrid->model();
        // Four seeded vehicles, sorted by plate: AB123 first, the plate with the underscore last.
        // Column 0 holds the 1-based position in the list and not a key, which
        // listShowsWhatChanged and largeList rely on too.
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("DESCRIZIONE"));
        QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(list->index(0, 1).data().toString(), QStringLiteral("AB123"));
        QCOMPARE(list->index(3, 2).data().toString(), QStringLiteral("FORD FIESTA"));
        // Three brand rows. The items are sorted by text, and no item is selected until a vehicle
        // loads.
        QCOMPARE(form.brandCombo->count(), 3);
        QCOMPARE(form.brandCombo->itemText(0), QStringLiteral("ALFA ROMEO"));
        QCOMPARE(form.brandCombo->currentText(), QString());
        QCOMPARE(form.equipmentTree->topLevelItem(0)->text(0),
                 QStringLiteral("%1 = ABS").arg(m_abs, 3, 10, QLatin1Char('0')));
        QCOMPARE(form.equipmentTree->topLevelItemCount(), 3);

        // Records the focused control before each Tab. After as many presses as FocusOrder has
        // entries, the focus must be back on the search box, which shows that the order is a
        // closed cycle.
        QStringList order;
        for (qsizetype i = 0; i < FocusOrder.size(); ++i) {
            order << QApplication::focusWidget()->objectName();
            PressTab();
            QCoreApplication::processEvents();
        }
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        // One more Tab leaves the search box, and leaving it is what makes the box show the
        // prompt.
        PressTab();
        QCoreApplication::processEvents();
        QCOMPARE(order, FocusOrder);
        // Leaving the search box shows its prompt.
        QCOMPARE(form.searchBox->text(), Prompt);

        // Back from another window with the prompt shown (a click into the inactive form gives
        // the box the keyboard as the window comes back): the prompt goes, typing starts clean.
        // Leaving for another window keeps what was typed.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        // Qt sends a focus-in with ActiveWindowFocusReason when a window becomes active again. The
        // box reacts to that reason by dropping the prompt, so typing starts on an empty box.
        QCoreApplication::sendEvent(form.searchBox, &back);
        QCOMPARE(form.searchBox->text(), QString());
        form.searchBox->setText(QStringLiteral("AB1"));
        // A focus-out and focus-in for a window switch must leave real typed text alone; only the
        // prompt is ever dropped.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(form.searchBox, &away);
        QCoreApplication::sendEvent(form.searchBox, &back);
        QCOMPARE(form.searchBox->text(), QStringLiteral("AB1"));
    }

    // The Tab key itself, pressed in whatever control has the focus, walks the same order as
    // Enter, out of the pickers and the list too, and back with Shift+Tab; no date changes on
    // the way.
    void tabKeyWalksTheFocusOrder()
    {
        seed(TestDatabases::backends().first());
        // Captures any message raised during the walk; the last check expects none.
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("AB123CD"));
        // The focus move to the plate box after a load may arrive through the event loop and not
        // at once, so QTRY_COMPARE retries.
        QTRY_COMPARE(QApplication::focusWidget(), form.txtFields[1]);
        // The three dates stored for m_panda. They are checked again after each walk to show that
        // passing through a picker with Tab or Shift+Tab changes nothing.
        const QList<QDate> dates{QDate(2019, 3, 15), QDate(2024, 1, 10), QDate(2025, 3, 15)};
        const auto shownDates = [&] {
            return QList<QDate>{form.registrationDateBox->value(), form.loadDateBox->value(),
                                form.inspectionDateBox->value()};
        };
        QCOMPARE(shownDates(), dates);
        // A current cell, from which Tab inside the list would move on.
        form.vehicleGrid->setCurrentIndex(form.vehicleGrid->model()->index(0, 0));

        // Sends a key to whatever has the focus now, then runs pending events, so a focus move
        // made by a queued call is in place before the next read.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QCoreApplication::processEvents();
        };
        form.searchBox->setFocus();
        QStringList forward;
        for (qsizetype i = 0; i < FocusOrder.size(); ++i) {
            forward << QApplication::focusWidget()->objectName();
            press(Qt::Key_Tab);
        }
        QCOMPARE(forward, FocusOrder);
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        // The Shift+Tab walk prepends each name, so after a full backward cycle the list reads in
        // forward order and can be compared with FocusOrder directly.
        QStringList backward;
        for (qsizetype i = 0; i < FocusOrder.size(); ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(backward, FocusOrder);
        QCOMPARE(shownDates(), dates);
        // The grid's current cell must survive Tab entering and leaving the grid: Tab there moves
        // the focus, not the cell.
        QCOMPARE(form.vehicleGrid->currentIndex(), form.vehicleGrid->model()->index(0, 0));

        // From KM, Tab, Tab and a digit: the digit goes into TELAIO.
        form.txtFields[0]->setFocus();
        // From KM the order goes to the registration picker, then to TELAIO. The digit must land
        // in TELAIO, and the picker's date must stay as it was.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), form.txtFields[3]);
        QCOMPARE(text(form.txtFields[3]), QStringLiteral("7"));
        QCOMPARE(shownDates(), dates);
        QVERIFY(seam.messages.isEmpty());
    }

    // Inside a picker the arrow keys and the separator move between day, month and year.
    void datePickerKeys_data()
    {
        // Each character of keys is one keystroke on a picker that starts on its day section.
        QTest::addColumn<QString>("keys"); // ">" is Right, "<" is Left, other characters are typed
        QTest::addColumn<QDate>("date");
        // Start value: day 9, month 3, year 2016, with the day section selected. ">07" moves to
        // the month and types 07, so only the month changes, to 7.
        QTest::newRow("Right to the month") << ">07" << QDate(2016, 7, 9);
        QTest::newRow("Right twice to the year") << ">>2018" << QDate(2018, 3, 9);
        // A third Right on the year section neither wraps nor leaves the picker.
        QTest::newRow("Right past the year stays there") << ">>>2018" << QDate(2018, 3, 9);
        QTest::newRow("Left back to the day") << "><12" << QDate(2016, 3, 12);
        QTest::newRow("Left before the day stays there") << "<12" << QDate(2016, 3, 12);
        // A typed "/" acts like Right. In "1/5/2017" it also closes the one-digit parts, while
        // "12052017" needs no separator because two digits fill the day and the month.
        QTest::newRow("a separator to the month") << "/07" << QDate(2016, 7, 9);
        QTest::newRow("a whole date with separators") << "12/05/2017" << QDate(2017, 5, 12);
        QTest::newRow("one-digit parts") << "1/5/2017" << QDate(2017, 5, 1);
        QTest::newRow("without separators") << "12052017" << QDate(2017, 5, 12);
    }
    void datePickerKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        // A bare window holding the picker and a line edit after it. Any key that moved the focus
        // out of the picker would land on the line edit and fail the focus check.
        QWidget window;
        auto* picker = new DatePicker(&window);
        new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        picker->setValue(QDate(2016, 3, 9));
        picker->setFocus();
        // Every row starts on the day section, whatever section the picker would select by
        // default.
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        for (QChar key : keys) {
            if (key == u'>' || key == u'<')
                QTest::keyClick(picker, key == u'>' ? Qt::Key_Right : Qt::Key_Left);
            else
                QTest::keyClicks(picker, QString(key));
        }
        QCOMPARE(QApplication::focusWidget(), picker);
        QCOMPARE(picker->value(), date);
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty loaded value means no vehicle matches and the not-found question is expected.
        // answer is the reply queued for that question (1 for SI, 2 for NO); rows that load a
        // vehicle leave it unused.
        QTest::addColumn<QString>("loaded"); // empty: the question comes
        QTest::addColumn<int>("answer");
        // AB123 is also contained in AB123CD, and the exact plate must win. "b123c" fits only
        // AB123CD, matched whatever the letter case.
        QTest::newRow("exact plate wins over contained") << "AB123"
                                                         << "AB123" << 0;
        QTest::newRow("part of plates, any case") << "b123c"
                                                  << "AB123CD" << 0;
        // A lone "*" leaves nothing to match once the stars are dropped, and the first plate in
        // list order loads.
        QTest::newRow("star alone: first plate") << "*"
                                                 << "AB123" << 0;
        QTest::newRow("stars dropped") << "*CC5*"
                                       << "CC555EE" << 0;
        QTest::newRow("description") << "giulietta"
                                     << "AB123" << 0;
        // As a SQL LIKE pattern "%" would match every row; as a plain character it matches only
        // the description that contains "100%".
        QTest::newRow("percent is a character") << "%"
                                                << "CC555EE" << 0;
        // "D_7" taken as plain characters matches DD_777. "B_2" taken as a LIKE pattern would
        // match the "B12" inside AB123, but taken as characters it matches nothing, so the
        // question comes.
        QTest::newRow("underscore is a character") << "D_7"
                                                   << "DD_777" << 0;
        QTest::newRow("underscore matches no other") << "B_2"
                                                     << "" << 2;
        // A quote in the search text has to reach the database as data. Nothing matches it, so the
        // question comes.
        QTest::newRow("quote") << "O'BRIEN"
                               << "" << 2;
        // A run of blanks still counts as a search and asks, unlike an empty box, which
        // emptySearchDoesNothing covers.
        QTest::newRow("blanks ask at once") << "   "
                                            << "" << 2;
        QTest::newRow("SI starts a new vehicle") << "ZZ000ZZ"
                                                 << "" << 1;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, loaded);
        QFETCH(int, answer);
        // This test loops over the backends itself and seeds each one, so its data rows carry no
        // backend column.
        for (DbBackend backend : TestDatabases::backends()) {
            seed(backend);
            RecordingSeam seam;
            // One reply is queued. Rows that load a vehicle raise no question and leave it unused.
            seam.replies = {qint16(answer)};
            VehicleForm form;
            openForm(form);
            ::search(form, typed);
            // Found: no message, the plate box shows the vehicle's plate, the focus reaches the
            // plate box, and the search box is back to its prompt.
            if (!loaded.isEmpty()) {
                QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
                QCOMPARE(text(form.txtFields[1]), loaded);
                QTRY_COMPARE(QApplication::focusWidget(), form.txtFields[1]);
                QCOMPARE(form.searchBox->text(), Prompt);
                continue;
            }
            QCOMPARE(seam.messages, QStringList{NotFoundAsk});
            // The question has four caption slots: SI and NO, then two left empty.
            QCOMPARE(seam.captions.first(), (QStringList{QStringLiteral("SI"), QStringLiteral("NO"), {}, {}}));
            auto* plate = static_cast<QLineEdit*>(form.txtFields[1]);
            // SI opens an empty, writable plate box for a new vehicle. NO leaves the plate box
            // locked and returns to an empty search box.
            if (answer == 1) {
                QCOMPARE(QApplication::focusWidget(), plate);
                QCOMPARE(plate->text(), QString());
                QVERIFY(!plate->isReadOnly());
            } else {
                QCOMPARE(QApplication::focusWidget(), form.searchBox);
                QCOMPARE(form.searchBox->text(), QString());
                QVERIFY(plate->isReadOnly());
            }
        }
    }

    void emptySearchDoesNothing()
    {
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        ::search(form, QString());
        // Return in an empty search box raises nothing.
        QVERIFY(seam.messages.isEmpty());
    }

    void loadAndSave_data() { backends(); }
    void loadAndSave()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("ab123cd"));

        // txtFields[5] shows the key of the vehicle that the lower-case search found.
        QCOMPARE(text(form.txtFields[5]), QString::number(m_panda));
        // Whole amounts show without a fraction: the stored 45000 times Amount::Scale reads 45000.
        QCOMPARE(text(form.txtFields[0]), QStringLiteral("45000"));
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("FIAT PANDA 1.2"));
        QCOMPARE(form.priceBox->text(), QStringLiteral("8500"));
        QCOMPARE(text(form.txtFields[8]), QStringLiteral("7"));
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("FIAT"));
        QCOMPARE(form.colourCombo->currentText(), QStringLiteral("ROSSO"));
        // m_panda has no MODELLO set, so the model combo stays empty even though a model row
        // exists.
        QCOMPARE(form.modelCombo->currentText(), QString());
        QVERIFY(form.newCheck->isChecked());
        QVERIFY(form.warrantyCheck->isChecked());
        QVERIFY(!form.rentalCheck->isChecked());
        // IMMATRICOLAZIONE is stored as text and still loads into a date picker.
        QCOMPARE(form.registrationDateBox->date(), QDate(2019, 3, 15));
        QCOMPARE(form.loadDateBox->date(), QDate(2024, 1, 10));
        QCOMPARE(form.inspectionDateBox->date(), QDate(2025, 3, 15));
        // The bars take the ratings RAPPORTO and VALUTAZIONE, 7 and 8.
        QCOMPARE(form.priceQualityBar->value(), 7);
        QCOMPARE(form.ratingBar->value(), 8);
        QCOMPARE(node(form, m_abs)->checkState(0), Qt::Checked);
        // A stored tick shows in (192, 0, 0); unticked nodes, and ticks not yet stored, show in
        // black.
        QCOMPARE(node(form, m_abs)->foreground(0).color(), QColor(192, 0, 0));
        QCOMPARE(node(form, m_clima)->checkState(0), Qt::Unchecked);
        QCOMPARE(node(form, m_clima)->foreground(0).color(), QColor(Qt::black));
        // A tick the user adds stays black until stored and loaded again.
        node(form, m_clima)->setCheckState(0, Qt::Checked);
        QCOMPARE(node(form, m_clima)->foreground(0).color(), QColor(Qt::black));
        node(form, m_radio)->setCheckState(0, Qt::Unchecked);

        // The comma is the decimal separator. "9250,5" is shown as typed and later checked as the
        // raw amount 92505000.
        typeInto(form.priceBox, QStringLiteral("9250,5"));
        QCOMPARE(form.priceBox->text(), QStringLiteral("9250,5"));
        // Set without key filtering and with blanks around it; the stored description shows that
        // the save trims them.
        Controls::setTextOf(form.txtFields[2], QStringLiteral("  FIAT PANDA 1.2 EASY  "));
        // Counts resets of the vehicle list model: a successful save must reset it exactly once, a
        // refused save not at all.
        QSignalSpy refills(form.vehicleList(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        QCOMPARE(refills.count(), 1);
        // In plate order AB123 is row 0 and AB123CD row 1, so row 1's description column shows the
        // new, trimmed text.
        QCOMPARE(form.vehicleGrid->model()->index(1, 2).data().toString(), QStringLiteral("FIAT PANDA 1.2 EASY"));
        // A successful save clears the form, locks the plate box and sends the focus to the search
        // box, but does not clear the bars.
        QCOMPARE(text(form.txtFields[2]), QString());
        QCOMPARE(form.brandCombo->currentText(), QString());
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        QVERIFY(static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());
        // The bars keep the last ratings.
        QCOMPARE(form.priceQualityBar->value(), 7);

        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"PREZZO").value<Amount>(), Amount{92505000});
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"DESCRIZIONE").toString(), QStringLiteral("FIAT PANDA 1.2 EASY"));
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"KM").value<Amount>(), Amount{45000 * Amount::Scale});
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"MARCA").toInt(), m_fiat);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"NUOVO").toInt(), 1);
        // AZIENDALE was never set in seed and its checkbox was left alone, so the save writes 0
        // for it.
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"AZIENDALE").toInt(), 0);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"IMMATRICOLAZIONE").toString(), QStringLiteral("15/03/2019"));
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"DCARICO").toDate(), QDate(2024, 1, 10));
        // After an equipment change the vehicle's rows are written again in tree order: RADIO's
        // row is gone, and CLIMATIZZATORE's comes after ABS.
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{m_abs, m_clima})); // in tree order

        // Found again, with the new price; the new tick now shows as stored.
        ::search(form, QStringLiteral("AB123CD"));
        // The reloaded price shows with its comma and fraction.
        QCOMPARE(form.priceBox->text(), QStringLiteral("9250,5"));
        QCOMPARE(node(form, m_clima)->foreground(0).color(), QColor(192, 0, 0));
        QCOMPARE(node(form, m_radio)->checkState(0), Qt::Unchecked);

        // Enter on SALVA saves too.
        refills.clear();
        // Return on the focused SALVA button must save exactly once, with exactly one list reset.
        Controls::setTextOf(form.txtFields[2], QStringLiteral("FIAT PANDA CITY"));
        form.saveButton->setFocus();
        QTest::keyClick(form.saveButton, Qt::Key_Return);
        QCOMPARE(refills.count(), 1);
        QCOMPARE(form.vehicleGrid->model()->index(1, 2).data().toString(), QStringLiteral("FIAT PANDA CITY"));
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        QVERIFY(seam.messages.isEmpty());
    }

    // SALVA without a plate says so and leaves the plate box open, the rest as typed; with the
    // plate typed then, the vehicle is stored.
    void emptyPlate()
    {
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        // NUOVO opens the plate box, but nothing is typed into it, so the save has no plate.
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        typeInto(form.txtFields[2], QStringLiteral("SENZA TARGA"));
        typeInto(form.txtFields[0], QStringLiteral("1200"));
        form.newCheck->setChecked(true);
        QSignalSpy refills(form.vehicleList(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        // Nothing was added: the four seeded rows remain.
        QCOMPARE(count(m_db, "VEICOLI"), 4);
        QCOMPARE(seam.messages.size(), 1);
        // The message starts with the refused-save prefix and names the missing plate; any text
        // after that is not checked.
        QVERIFY2(seam.messages.first().startsWith(NotSaved + QStringLiteral("MANCA LA TARGA.")),
                 qPrintable(seam.messages.first()));
        QCOMPARE(refills.count(), 0);
        // The refused save leaves the plate box open with the focus in it and every other box as
        // typed, so only the plate is left to enter.
        QVERIFY(!static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), form.txtFields[1]);
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("SENZA TARGA"));
        QCOMPARE(text(form.txtFields[0]), QStringLiteral("1200"));
        QVERIFY(form.newCheck->isChecked());

        // With the plate typed, saving again stores the row with everything typed before the
        // refusal, NUOVO included, and raises no new message.
        QTest::keyClicks(form.txtFields[1], QStringLiteral("ZZ999ZZ"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(count(m_db, "VEICOLI", QStringLiteral("WHERE TARGA = ? AND DESCRIZIONE = ? AND NUOVO = 1"),
                       {QStringLiteral("ZZ999ZZ"), QStringLiteral("SENZA TARGA")}),
                 1);
        // After a successful save the plate box is locked again.
        QVERIFY(static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());
    }

    // The plate check reads on its own: the new row NUOVO began stays current and is stored.
    void newVehicleThroughPlateCheck_data() { backends(); }
    void newVehicleThroughPlateCheck()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        // NUOVO moves the focus to the plate box at once, so this check needs no QTRY.
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form.txtFields[1]);
        // A leap day in the registration picker checks that a date valid only in leap years
        // survives into the stored text.
        form.registrationDateBox->setDate(QDate(2020, 2, 29));
        form.loadDateBox->setDate(QDate(2024, 5, 6));
        form.inspectionDateBox->setDate(QDate(2026, 5, 6));

        // A plate in the table is refused at Enter; the focus stays.
        QTest::keyClicks(form.txtFields[1], QStringLiteral("AB123"));
        // Enter in the plate box runs the plate check by itself, and a stored plate raises the
        // duplicate message.
        QTest::keyClick(form.txtFields[1], Qt::Key_Return);
        QCOMPARE(seam.messages, QStringList{Duplicate});
        // Lets any queued focus change happen before the check that the focus stayed.
        QTest::qWait(10);
        QCOMPARE(QApplication::focusWidget(), form.txtFields[1]);

        // An unused plate passes the check, and Enter moves on to the description box, possibly
        // through the event loop, hence QTRY_COMPARE.
        typeInto(form.txtFields[1], QStringLiteral("NEW001"));
        QTest::keyClick(form.txtFields[1], Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), form.txtFields[2]);
        QTest::keyClicks(form.txtFields[2], QStringLiteral("NUOVA AUTO"));
        typeInto(form.txtFields[0], QStringLiteral("12"));
        // setEditText puts the brand text into the combo as if typed; the save then looks that
        // text up to find the brand's key.
        form.brandCombo->setEditText(QStringLiteral("FIAT"));
        form.showcaseCheck->setChecked(true);
        node(form, m_abs)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        // Still only the earlier duplicate message: the save itself raised none.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(count(m_db, "VEICOLI"), 5);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                  {QStringLiteral("NEW001")});
        QCOMPARE(rs.RecordCount(), 1);
        const int id = rs.Fields(u"ID_CNT").Value().toInt();
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("NUOVA AUTO"));
        QCOMPARE(rs.Fields(u"MARCA").Value().toInt(), m_fiat);
        QCOMPARE(rs.Fields(u"INVETRINA").Value().toInt(), 1);
        // The colour combo was left empty for this new vehicle, so COLORE is stored as null and
        // not as a key.
        QVERIFY(rs.Fields(u"COLORE").Value().isNull());
        // The dates picked for it are stored.
        QCOMPARE(rs.Fields(u"IMMATRICOLAZIONE").Value().toString(), QStringLiteral("29/02/2020"));
        QCOMPARE(rs.Fields(u"DCARICO").Value().toDate(), QDate(2024, 5, 6));
        QCOMPARE(rs.Fields(u"DSCARICO").Value().toDate(), QDate(2026, 5, 6));
        QCOMPARE(fitted(m_db, id), QList<int>{m_abs});
        QCOMPARE(form.vehicleList()->rowCount(), 5);
    }

    void duplicateVehicle_data() { backends(); }
    void duplicateVehicle()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        // Checks the list model against Qt's item-model contract on every change the test causes,
        // and reports any breach as a test failure.
        QAbstractItemModelTester listContract(form.vehicleList(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        openForm(form);
        // With an empty plate box DUPLICA does nothing.
        QTest::mouseClick(form.duplicateButton, Qt::LeftButton);
        // DUPLICA on an empty form leaves the plate box locked, which shows that nothing happened.
        QVERIFY(static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());

        ::search(form, QStringLiteral("AB123CD"));
        // After DUPLICA the plate is empty and writable, while the other boxes, the key box
        // included, still show m_panda's values. The save must still add a row with a new key.
        QTest::mouseClick(form.duplicateButton, Qt::LeftButton);
        QCOMPARE(text(form.txtFields[1]), QString());
        QVERIFY(!static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("FIAT PANDA 1.2"));
        QCOMPARE(text(form.txtFields[5]), QString::number(m_panda));
        QTest::keyClicks(form.txtFields[1], QStringLiteral("EF456GH"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        QCOMPARE(count(m_db, "VEICOLI"), 5);
        DbRecordset copy;
        OpenTable(copy, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                  {QStringLiteral("EF456GH")});
        const int id = copy.Fields(u"ID_CNT").Value().toInt();
        QVERIFY(id != m_panda);
        // Each copied column must equal m_panda's stored value, compared as the QVariant the
        // recordset returns.
        for (const char16_t* column : {u"DESCRIZIONE", u"KM", u"TELAIO", u"PREZZO", u"RAPPORTO", u"MARCA", u"COLORE",
                                       u"TIPO", u"NUOVO", u"GARANZIA", u"IMMATRICOLAZIONE", u"DCARICO", u"DSCARICO"})
            QCOMPARE(copy.Fields(column).Value(), stored(m_db, "VEICOLI", m_panda, column));
        // The copy gets the equipment in the same order, and m_panda keeps its own rows.
        QCOMPARE(fitted(m_db, id), (QList<int>{m_abs, m_radio}));
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{m_abs, m_radio}));
    }

    // ELIMINA deletes the vehicle shown together with its equipment and photos; with no
    // stored vehicle shown it says so.
    void deleteVehicle_data() { backends(); }
    void deleteVehicle()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        // A photo row for each of two vehicles and an equipment row for m_giulietta, so the delete
        // can be shown to touch only m_panda's rows.
        for (int vehicle : {m_panda, m_giulietta})
            addRow(m_db, QStringLiteral("FOTO"), {{u"ID_CNT", vehicle}, {u"photo", QStringLiteral("/foto/1.jpg")}});
        fit(m_db, m_giulietta, m_clima);
        RecordingSeam seam;
        VehicleForm form;
        QAbstractItemModelTester listContract(form.vehicleList(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        openForm(form);
        // Expected both before any vehicle is shown and after the shown vehicle was deleted.
        const QString nothingShown = QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON C'E' NULLA DA ELIMINARE.");
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{nothingShown});
        // An unsaved NUOVO row with a typed plate is not a stored vehicle either, and it gets a
        // message of its own.
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QTest::keyClicks(form.txtFields[1], QStringLiteral("NUOVA"));
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QVERIFY2(seam.messages.last().startsWith(QStringLiteral("IL VEICOLO NON E' ANCORA STATO SALVATO")),
                 qPrintable(seam.messages.last()));
        // Cleared so the later checks can compare whole message lists.
        seam.messages.clear();

        ::search(form, QStringLiteral("AB123CD"));
        // The question names the vehicle as stored, not a description typed since.
        typeInto(form.txtFields[2], QStringLiteral("ALTRO"));
        // Reply 2, NO: the vehicle stays stored and stays on screen.
        seam.replies = {2};
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("Elimino il veicolo AB123CD - FIAT PANDA 1.2 ?")});
        QCOMPARE(count(m_db, "VEICOLI"), 4);
        QCOMPARE(text(form.txtFields[1]), QStringLiteral("AB123CD"));

        // Reply 1, SI: the vehicle goes together with its ACCESSORI and FOTO rows, and stored()
        // then reports "<0 rows>" for its key.
        seam.replies = {1};
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(count(m_db, "VEICOLI"), 3);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"TARGA").toString(), QStringLiteral("<0 rows>"));
        QCOMPARE(fitted(m_db, m_panda), QList<int>());
        QCOMPARE(count(m_db, "FOTO", QStringLiteral("WHERE ID_CNT = ?"), {m_panda}), 0);
        // The other vehicles keep theirs.
        QCOMPARE(fitted(m_db, m_giulietta), QList<int>{m_clima});
        QCOMPARE(count(m_db, "FOTO", QStringLiteral("WHERE ID_CNT = ?"), {m_giulietta}), 1);
        // After the delete the plate box holds a single blank, the focus is on the search box, and
        // the list has one row fewer.
        QCOMPARE(text(form.txtFields[1]), QStringLiteral(" "));
        QCOMPARE(QApplication::focusWidget(), form.searchBox);
        QCOMPARE(form.vehicleList()->rowCount(), 3);

        // Nothing is shown any more: ELIMINA and GESTIONE FOTO say so, SALVA asks for a plate
        // and keeps what was typed.
        seam.messages.clear();
        // With nothing shown, both buttons answer with a message and do nothing else.
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QTest::mouseClick(form.photosButton, Qt::LeftButton);
        QCOMPARE(
            seam.messages,
            (QStringList{nothingShown, QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON CI SONO FOTO DA GESTIRE.")}));
        seam.messages.clear();
        // SALVA here has neither a stored row nor a plate, so it is refused and keeps the typed
        // description.
        typeInto(form.txtFields[2], QStringLiteral("DATI NUOVI"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages.first().startsWith(NotSaved + QStringLiteral("MANCA LA TARGA.")),
                 qPrintable(seam.messages.first()));
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("DATI NUOVI"));
        QCOMPARE(count(m_db, "VEICOLI"), 3);
    }

    // A plate already in the table stops the save with everything as it was: the stored row and
    // its equipment unchanged, the form as typed, the row still current for the corrected plate.
    void duplicatePlateOnSave_data()
    {
        // Two kinds of row per backend: m_panda loaded after NUOVO and given another plate, and a
        // new vehicle started with NUOVO.
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("newVehicle");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "edited vehicle") << false;
            TestDatabases::newRow(b, "new vehicle") << true;
        }
    }
    void duplicatePlateOnSave()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, newVehicle);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        // In the edited case, loading m_panda after NUOVO lets a new plate be typed over its own.
        if (!newVehicle)
            ::search(form, QStringLiteral("AB123CD")); // the plate box stays unlocked after NUOVO
        // The equipment row count before the save, used to show the refused save wrote no
        // ACCESSORI rows.
        const int accessories = count(m_db, "ACCESSORI");
        typeInto(form.txtFields[1], QStringLiteral("AB123"));
        typeInto(form.txtFields[0], QStringLiteral("99"));
        // A tick made before the refused save must survive it and be written by the save that
        // passes.
        node(form, m_clima)->setCheckState(0, Qt::Checked);
        QSignalSpy refills(form.vehicleList(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        // The duplicate is caught by the save itself, since Enter was never pressed in the plate
        // box.
        QCOMPARE(seam.messages, QStringList{Duplicate});
        QCOMPARE(refills.count(), 0);
        QVERIFY(!static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), form.txtFields[1]);
        QCOMPARE(text(form.txtFields[0]), QStringLiteral("99"));
        // Nothing was written: the equipment count and m_panda's equipment, plate and KM are still
        // as seeded.
        QCOMPARE(count(m_db, "ACCESSORI"), accessories);
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{m_abs, m_radio}));
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"TARGA").toString(), QStringLiteral("AB123CD"));
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"KM").value<Amount>(), Amount{45000 * Amount::Scale});

        // AB124 is free, so the same form saves now. The edited case updates m_panda and four rows
        // stay; the new case adds a fifth.
        typeInto(form.txtFields[1], QStringLiteral("AB124"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(count(m_db, "VEICOLI"), newVehicle ? 5 : 4);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                  {QStringLiteral("AB124")});
        QCOMPARE(rs.RecordCount(), 1);
        const int id = rs.Fields(u"ID_CNT").Value().toInt();
        if (!newVehicle)
            QCOMPARE(id, m_panda);
        QCOMPARE(rs.Fields(u"KM").Value().value<Amount>(), Amount{99 * Amount::Scale});
        // New vehicle: only the tick made here. Edited vehicle: m_panda's two stored ticks plus
        // CLIMATIZZATORE, written again in tree order.
        QCOMPARE(fitted(m_db, id), newVehicle ? QList<int>{m_clima} : (QList<int>{m_abs, m_clima, m_radio}));
    }

    // Two workstations edit the same vehicle. The second save is refused, shows the row as
    // stored with what was typed here, and names a box both changed; saving again writes only
    // what was changed here, so the other workstation's change stays.
    void twoWorkstations_data()
    {
        // Per backend, the other workstation and this one change different boxes, or both change
        // the price box.
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("sameBox");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "different boxes") << false;
            TestDatabases::newRow(b, "same box") << true;
        }
    }
    void twoWorkstations()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, sameBox);
        seed(backend);
        RecordingSeam seam;
        VehicleForm here;
        openForm(here);
        ::search(here, QStringLiteral("AB123CD"));
        // The second form is built while the session holds a second connection to the same
        // database, so the two forms act as two workstations. The session is set back to m_db
        // right after the form is built.
        Session().Connection = connectTo(TestDatabases::server(backend), m_name);
        VehicleForm there;
        openForm(there);
        Session().Connection = m_db;
        ::search(there, QStringLiteral("AB123CD"));

        // The other workstation stores a price of 7000 and drops RADIO; its save must pass without
        // any message.
        typeInto(there.priceBox, QStringLiteral("7000"));
        node(there, m_radio)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(there.saveButton, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));

        // With sameBox this form edits the price both sides changed; otherwise it edits KM, which
        // only this form changed.
        QWidget* box = sameBox ? static_cast<QWidget*>(here.priceBox) : here.txtFields[0];
        typeInto(box, sameBox ? QStringLiteral("7500") : QStringLiteral("50000"));
        QSignalSpy refills(here.vehicleList(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(here.saveButton, Qt::LeftButton);

        // One message built by RowMergedMessage from the boxes changed on both sides (PREZZO, or
        // none) and the other workstation's values, here the price 7000.
        QCOMPARE(seam.messages,
                 QStringList{RowMergedMessage(sameBox ? QStringList{QStringLiteral("PREZZO")} : QStringList(),
                                                {QStringLiteral("7000")})});
        QCOMPARE(refills.count(), 0);
        // After the refusal the form shows the stored row merged with this form's edits. The price
        // is the one typed here (7500) when both changed it, else the other side's 7000. KM is the
        // one typed here (50000), or the stored 45000. RADIO is unticked, as stored.
        QCOMPARE(here.priceBox->text(), sameBox ? QStringLiteral("7500") : QStringLiteral("7000"));
        QCOMPARE(text(here.txtFields[0]), sameBox ? QStringLiteral("45000") : QStringLiteral("50000"));
        QCOMPARE(node(here, m_radio)->checkState(0), Qt::Unchecked);
        // The refused save wrote nothing.
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"KM").value<Amount>(), Amount{45000 * Amount::Scale});

        // Saving again passes with no new message and writes only what this form changed: with
        // sameBox a price of 7500 and KM 45000, otherwise 7000 and 50000. RADIO stays dropped.
        QTest::mouseClick(here.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"PREZZO").value<Amount>(),
                 Amount{(sameBox ? 7500 : 7000) * Amount::Scale});
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"KM").value<Amount>(),
                 Amount{(sameBox ? 45000 : 50000) * Amount::Scale});
        QCOMPARE(fitted(m_db, m_panda), QList<int>{m_abs});
    }

    void ratings()
    {
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        // txtFields[8] holds the price-quality rating behind priceQualityBar; txtFields[9] drives
        // ratingBar.
        auto* rating = static_cast<QLineEdit*>(form.txtFields[8]);
        typeInto(rating, QStringLiteral("6"));
        QCOMPARE(form.priceQualityBar->value(), 6);
        // "0" is outside 1 to 10 and is refused, so the bar keeps 6, and Enter raises no message
        // for it.
        typeInto(rating, QStringLiteral("0"));
        QCOMPARE(form.priceQualityBar->value(), 6); // refused, the bar keeps its value
        QTest::keyClick(rating, Qt::Key_Return);
        QVERIFY(seam.messages.isEmpty());
        // Typed keys keep to the range; a text put there otherwise is still checked.
        typeInto(rating, QStringLiteral("99"));
        QCOMPARE(rating->text(), QStringLiteral("9"));
        rating->setText(QStringLiteral("11"));
        QTest::keyClick(rating, Qt::Key_Return);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("MAX 10")});
        // "10,5" keeps only "10,", since ten and a half is over 10. Enter accepts it with no
        // message, and the bar shows 10.
        typeInto(form.txtFields[9], QStringLiteral("10,5"));
        QCOMPARE(text(form.txtFields[9]), QStringLiteral("10,"));
        QTest::keyClick(form.txtFields[9], Qt::Key_Return);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(form.ratingBar->value(), 10);
        // A fractional rating fills the bar with its whole part: "7.5" gives 7.
        typeInto(rating, QStringLiteral("7.5"));
        QCOMPARE(form.priceQualityBar->value(), 7);

        // A vehicle without ratings shows "0" and leaves the bars as they were.
        ::search(form, QStringLiteral("AB123"));
        // m_giulietta has no ratings: the box shows "0", and the bars keep 7 and 10 from before.
        QCOMPARE(text(form.txtFields[8]), QStringLiteral("0"));
        QCOMPARE(form.priceQualityBar->value(), 7);
        QCOMPARE(form.ratingBar->value(), 10);
    }

    void lookups()
    {
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        // Loads m_panda, sets the brand text, saves, and returns the brand key then stored, so
        // each call shows which key a text maps to.
        auto saveAs = [&](const QString& brand) {
            ::search(form, QStringLiteral("AB123CD"));
            form.brandCombo->setEditText(brand);
            QTest::mouseClick(form.saveButton, Qt::LeftButton);
            return stored(m_db, "VEICOLI", m_panda, u"MARCA").toInt();
        };
        // Texts match with exact letter case, so the lower-case text maps to the lower-case row.
        // An empty or blank text leaves the stored key as it was and raises no message.
        QCOMPARE(saveAs(QStringLiteral("fiat")), m_fiatLower); // letter case counts
        QCOMPARE(saveAs(QString()), m_fiatLower);              // emptying keeps the code
        QCOMPARE(saveAs(QStringLiteral("  ")), m_fiatLower);
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(saveAs(QStringLiteral("FIAT")), m_fiat);

        // A code whose row was deleted shows an empty combo, and saving keeps it.
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(reference(m_db, "COLORI")), {m_rosso});
        // A new form, so the colour combo is filled without the deleted row.
        VehicleForm again;
        openForm(again);
        ::search(again, QStringLiteral("AB123CD"));
        // m_panda's COLORE key no longer matches any row, so the colour combo is empty while the
        // type combo still shows its row. Saving keeps that key instead of clearing it.
        QCOMPARE(again.colourCombo->currentText(), QString());
        QCOMPARE(again.typeCombo->currentText(), QStringLiteral("BERLINA"));
        QTest::mouseClick(again.saveButton, Qt::LeftButton);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"COLORE").toInt(), m_rosso);
    }

    // A combo text that is in none of its table's rows stops the save: the message names each
    // such box and its table and points to "+"; the form keeps everything as typed.
    void unknownLookupText_data()
    {
        // Edited vehicle with one unknown text gets the singular wording; new vehicle with two
        // gets the plural wording, joined by ", ". "ROSSO " keeps its trailing blank, so it does
        // not match ROSSO and is quoted with the blank.
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("newVehicle");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("message");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "edited vehicle, one text") << false << QStringLiteral("BIANCO")
                                                                 << QStringLiteral("MARCA \"SEAT\" NON E' IN TABELLA.\r"
                                                                                   "Aggiungere il valore con \"+\" "
                                                                                   "accanto alla casella.");
            TestDatabases::newRow(b, "new vehicle, two texts")
                << true << QStringLiteral("ROSSO ")
                << QStringLiteral("MARCA \"SEAT\", COLORE \"ROSSO \" NON SONO IN TABELLA.\rAggiungere i valori con "
                                  "\"+\" accanto alle caselle.");
        }
    }
    void unknownLookupText()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, newVehicle);
        QFETCH(QString, colour);
        QFETCH(QString, message);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        if (newVehicle) {
            QTest::mouseClick(form.newButton, Qt::LeftButton);
            QTest::keyClicks(form.txtFields[1], QStringLiteral("NEW001"));
        } else {
            ::search(form, QStringLiteral("AB123CD"));
        }
        // The description, two lookups and a type are set. In both rows the brand text matches no
        // MARCHE row.
        typeInto(form.txtFields[2], QStringLiteral("SEAT IBIZA"));
        form.brandCombo->setEditText(QStringLiteral("SEAT"));
        form.colourCombo->setEditText(colour);
        form.typeCombo->setEditText(QStringLiteral("BERLINA"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        QCOMPARE(seam.messages.size(), 1);
        // Exactly one message: the prefix plus the expected reason, whose two lines are split by
        // "\r".
        QCOMPARE(seam.messages.first(), NotSaved + message);
        QCOMPARE(count(m_db, "VEICOLI"), 4);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"DESCRIZIONE").toString(), QStringLiteral("FIAT PANDA 1.2"));
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("SEAT IBIZA"));
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("SEAT"));
        QCOMPARE(form.colourCombo->currentText(), colour);
        // The focus goes to the brand combo, the first of the unknown boxes.
        QCOMPARE(QApplication::focusWidget(), form.brandCombo);
        // The plate box stays writable only for the new vehicle, as it was before the refused
        // save.
        QCOMPARE(static_cast<QLineEdit*>(form.txtFields[1])->isReadOnly(), !newVehicle);

        // Texts from the lists: the save goes through.
        form.brandCombo->setEditText(QStringLiteral("FIAT"));
        form.colourCombo->setEditText(QStringLiteral("BIANCO"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        const QString where = QStringLiteral("WHERE DESCRIZIONE = ? AND MARCA = ? AND COLORE = ?");
        QCOMPARE(count(m_db, "VEICOLI", where, {QStringLiteral("SEAT IBIZA"), m_fiat, m_bianco}), 1);
        QCOMPARE(count(m_db, "VEICOLI"), newVehicle ? 5 : 4);
    }

    // Two rows with the same text: the first in list order gives the code.
    void duplicateLookupTexts()
    {
        seed(TestDatabases::backends().first());
        // A second TIPI row with the same text as the seeded one.
        addCode(m_db, "TIPI", u"TIPO", QStringLiteral("BERLINA"));
        VehicleForm form;
        openForm(form);
        DbRecordset types;
        // Opened with "TIPO" as its fourth argument, the recordset's first row is taken as the
        // first in list order, and that row's key is the one the save must use.
        OpenTable(types, m_db, QStringLiteral("TIPI"), QStringLiteral("TIPO"));
        const int first = types.Fields(u"ID_CNT").Value().toInt();
        ::search(form, QStringLiteral("AB123"));
        // m_giulietta had no type; the text matches both equal rows.
        form.typeCombo->setEditText(QStringLiteral("BERLINA"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(stored(m_db, "VEICOLI", m_giulietta, u"TIPO").toInt(), first);
    }

    void quickAdd()
    {
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        form.brandCombo->setEditText(QStringLiteral("FIAT"));
        form.colourCombo->setEditText(QStringLiteral("ROSSO"));
        {
            // ModalScript runs the lambda on the modal dialog that opens next. The lambda adds a
            // brand through the editor and closes it, and done() confirms the dialog appeared and
            // the script ran.
            ModalScript script({[](QDialog* dialog) {
                auto* editor = qobject_cast<LookupEditor*>(dialog);
                QVERIFY(editor);
                QCOMPARE(editor->objectName(), QStringLiteral("Marc"));
                QTest::mouseClick(editor->newButton, Qt::LeftButton);
                QTest::keyClicks(editor->textBox, QStringLiteral("SEAT"));
                QTest::mouseClick(editor->saveButton, Qt::LeftButton);
                QTest::mouseClick(editor->closeButton, Qt::LeftButton);
            }});
            QTest::mouseClick(form.addBrandButton, Qt::LeftButton);
            QVERIFY(script.done());
        }
        QVERIFY(seam.messages.isEmpty());
        // Once the editor closes, the brand combo is filled again and shows the new row, while the
        // colour combo keeps its text.
        QVERIFY(form.brandCombo->findText(QStringLiteral("SEAT")) >= 0);
        // The brand added is the one chosen; the other combos keep theirs.
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("SEAT"));
        QCOMPARE(form.colourCombo->currentText(), QStringLiteral("ROSSO"));

        // Closed without adding: the combo keeps its text.
        ModalScript browse({[](QDialog* dialog) {
            auto* editor = qobject_cast<LookupEditor*>(dialog);
            QVERIFY(editor);
            QTest::mouseClick(editor->nextButton, Qt::LeftButton);
            QTest::mouseClick(editor->closeButton, Qt::LeftButton);
        }});
        QTest::mouseClick(form.addColourButton, Qt::LeftButton);
        QVERIFY(browse.done());
        QCOMPARE(form.colourCombo->currentText(), QStringLiteral("ROSSO"));
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("SEAT"));

        // The new brand can be chosen and is stored.
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QTest::keyClicks(form.txtFields[1], QStringLiteral("SE001AT"));
        // The new brand is picked from the list by index and stored; the count query finds the
        // vehicle through the MARCHE row with that text.
        form.brandCombo->setCurrentIndex(form.brandCombo->findText(QStringLiteral("SEAT")));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(
            count(
                m_db, "VEICOLI",
                QStringLiteral("WHERE MARCA = (SELECT ID_CNT FROM %1 WHERE MARCA = ?)").arg(reference(m_db, "MARCHE")),
                {QStringLiteral("SEAT")}),
            1);
    }

    void keys_data()
    {
        // One control per row, found by object name. typed holds the keys, shown the text expected
        // after them, and enter an Enter value.
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("enter"); // what Enter then does
        // "1.5a-/" shows as "1,5-/": the dot turns into a comma, letters are dropped, and "-" and
        // "/" pass. An empty Text3 still moves on.
        QTest::newRow("Text3 numeric") << "Text3"
                                       << "1.5a-/"
                                       << "1,5-/" << int(Moves);
        QTest::newRow("Text3 empty passes") << "Text3"
                                            << ""
                                            << "" << int(Moves);
        // An amount: "." separates the thousands.
        QTest::newRow("Text9 amount, Enter does nothing") << "Text9"
                                                          << "12.000x"
                                                          << "12.000" << int(Stays);
        // Text5 refuses an empty text at Enter but accepts a single blank, while March and DcCLR
        // refuse blanks too.
        QTest::newRow("Text5 empty") << "Text5"
                                     << ""
                                     << "" << int(Required);
        QTest::newRow("Text5 blank passes") << "Text5"
                                            << " "
                                            << " " << int(Moves);
        QTest::newRow("KM empty") << "txtFields(0)"
                                  << ""
                                  << "" << int(Required);
        QTest::newRow("KM") << "txtFields(0)"
                            << "100"
                            << "100" << int(Moves);
        QTest::newRow("March empty") << "March"
                                     << ""
                                     << "" << int(Required);
        QTest::newRow("March blanks") << "March"
                                      << "   "
                                      << "   " << int(Required);
        QTest::newRow("March any text") << "March"
                                        << "XYZ"
                                        << "XYZ" << int(Moves);
        QTest::newRow("DcCLR blanks") << "DcCLR"
                                      << "  "
                                      << "  " << int(Required);
        // TipM has no required check, and Enter leaves the focus in it.
        QTest::newRow("TipM has no check") << "TipM"
                                           << ""
                                           << "" << int(Stays);
        // One paragraph in capitals, as the boxes around them.
        QTest::newRow("DESCRIZIONE") << "txtFields(2)"
                                     << "fiat panda 1.2"
                                     << "FIAT PANDA 1.2" << int(Moves);
        QTest::newRow("MOTORE") << "txtFields(4)"
                                << "1.2 fire"
                                << "1.2 FIRE" << int(Moves);
        QTest::newRow("TELAIO") << "txtFields(3)"
                                << "zfa312"
                                << "ZFA312" << int(Stays);
        QTest::newRow("NOTE keep what is typed") << "txtFields(6)"
                                                 << "tagliando fatto"
                                                 << "tagliando fatto" << int(Stays);
        // Ratings stay within 1 to 10 while typing: "99" keeps "9", "10,5" keeps "10,", and
        // letters are dropped from "a7x".
        QTest::newRow("rating 1-10") << "txtFields(8)"
                                     << "99"
                                     << "9" << int(Moves);
        QTest::newRow("rating 10 and a half") << "txtFields(9)"
                                              << "10,5"
                                              << "10," << int(Moves);
        QTest::newRow("rating letters") << "txtFields(9)"
                                        << "a7x"
                                        << "7" << int(Moves);
    }
    void keys()
    {
        QFETCH(QString, controlName);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, enter);
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        // The object names come from FocusOrder. Combos are typed into through their line edit,
        // where the text and its key filtering live.
        QWidget* control = form.findChild<QWidget*>(controlName);
        QVERIFY(control);
        QWidget* box = control;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            box = combo->lineEdit();
        control->setFocus();
        QTest::keyClicks(box, typed);
        QCOMPARE(Controls::textOf(box), shown);
        // Enter goes to the focused widget, which for a combo is its line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (enter == Moves) // a box left by Enter takes no new line
            QCOMPARE(Controls::textOf(box), shown);
        // Required rows expect exactly one "DATO OBBLIGATORIO"; all other rows expect none.
        QCOMPARE(seam.messages, enter == Required ? QStringList{QStringLiteral("DATO OBBLIGATORIO")} : QStringList());
        if (enter == Moves) {
            // A move may arrive queued, so it is retried. A stay is checked after a short wait, so
            // a queued move would already have happened.
            QTRY_VERIFY(QApplication::focusWidget() != control);
        } else {
            QTest::qWait(10);
            QCOMPARE(QApplication::focusWidget(), control);
        }
    }

    // An equipment row naming a catalogue entry deleted since ticks nothing, and no save drops
    // it: the user never saw it.
    void deletedCatalogueEntry()
    {
        seed(TestDatabases::backends().first());
        // An equipment row whose catalogue key 777 has no entry in the tree.
        fit(m_db, m_panda, 777);
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("AB123CD"));
        // Counts the ticked nodes: only ABS and RADIO, since the 777 row has no node to tick.
        int ticked = 0;
        for (int i = 0; i < form.equipmentTree->topLevelItemCount(); ++i)
            ticked += form.equipmentTree->topLevelItem(i)->checkState(0) == Qt::Checked;
        QCOMPARE(ticked, 2);
        typeInto(form.txtFields[0], QStringLiteral("46000"));
        // A save with no equipment change leaves the rows as they were, 777 included, in their row
        // order.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{m_abs, m_radio, 777}));
        ::search(form, QStringLiteral("AB123CD"));
        node(form, m_radio)->setCheckState(0, Qt::Unchecked);
        // After RADIO is unticked, the shown equipment is written again. The 777 row keeps its old
        // ID while ABS gets a new one, so 777 now comes first.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{777, m_abs}));
    }

    void equipmentNodeText()
    {
        // The description is trimmed and the key padded to at least three digits. Parsing reads
        // the number before " = ", so a four-digit key comes back whole.
        QCOMPARE(EquipmentNodeText(7, QStringLiteral(" ABS ")), QStringLiteral("007 = ABS"));
        QCOMPARE(EquipmentIdOfNode(QStringLiteral("007 = ABS")), 7);
        QCOMPARE(EquipmentIdOfNode(QStringLiteral("1234 = GANCIO")), 1234);
    }

    // STAMPA prints what the form shows, also before a save; with no vehicle shown it says so.
    void printSheet()
    {
        seed(TestDatabases::backends().first());
        // Sheets are written under a temporary archive path with a trailing separator, and the
        // base font settings are set before the form prints.
        QTemporaryDir archive;
        Session().ArchivePath = archive.path() + QDir::separator();
        Session().BaseFontName = QStringLiteral("Times New Roman");
        Session().BaseFontSize = 8;
        RecordingSeam seam;
        // Records each file path the form asks a viewer to open; found says whether a viewer
        // exists.
        RecordingViewer viewer;
        VehicleForm form;
        openForm(form);
        QTest::mouseClick(form.printButton, Qt::LeftButton);
        // With no vehicle shown, no file is opened and one message explains why.
        QVERIFY(viewer.opened.isEmpty());
        QCOMPARE(seam.messages, QStringList{QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON C'E' NULLA DA STAMPARE.")});

        ::search(form, QStringLiteral("AB123CD"));
        // The typed description is not saved, yet the print is made from what the form shows.
        typeInto(form.txtFields[2], QStringLiteral("PANDA NON SALVATA"));
        QTest::mouseClick(form.printButton, Qt::LeftButton);
        QCOMPARE(viewer.opened.size(), 1);
        // The sheet lies inside the archive and is not empty, and no message comes with it.
        QVERIFY(viewer.opened.first().startsWith(archive.path()));
        QVERIFY(QFileInfo(viewer.opened.first()).size() > 0);
        QCOMPARE(seam.messages.size(), 1);

        // On a machine without a PDF viewer the user is told where the sheet is.
        viewer.found = false;
        // A missing viewer also logs this warning, and ignoreMessage fails the test if it does not
        // come. The path is still recorded, and the user's message names it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Nessun visualizzatore PDF trovato")));
        QTest::mouseClick(form.printButton, Qt::LeftButton);
        QCOMPARE(viewer.opened.size(), 2);
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages.last().startsWith(QStringLiteral("NESSUN VISUALIZZATORE PDF TROVATO")) &&
                     seam.messages.last().contains(viewer.opened.last()),
                 qPrintable(seam.messages.last()));
    }

    // A vehicle without a stored date shows empty pickers, not the dates of the vehicle seen
    // before; saving keeps the dates missing and the sheet prints none. NUOVO still carries the
    // dates shown over, and typing into an empty picker gives it a date.
    void missingDates_data()
    {
        // A NULL and a text that is not a date both count as a missing date for the pickers.
        TestDatabases::addBackendColumn();
        QTest::addColumn<QVariant>("registration");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "Null") << QVariant();
            TestDatabases::newRow(b, "not a date") << QVariant(QStringLiteral("NON NOTA"));
        }
    }
    void missingDates()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QVariant, registration);
        seed(backend);
        QTemporaryDir archive;
        Session().ArchivePath = archive.path() + QDir::separator();
        Session().BaseFontName = QStringLiteral("Times New Roman");
        Session().BaseFontSize = 8;
        // A vehicle with only a plate and the row's registration value; its other dates are null.
        const int undated = addRow(m_db, QStringLiteral("VEICOLI"),
                                   {{u"TARGA", QStringLiteral("FG652NY")}, {u"IMMATRICOLAZIONE", registration}});
        RecordingSeam seam;
        RecordingViewer viewer;
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("AB123CD"));
        // m_panda is loaded first so the pickers hold dates; the undated vehicle must empty them
        // and not keep them.
        QCOMPARE(form.registrationDateBox->value(), QDate(2019, 3, 15));

        ::search(form, QStringLiteral("FG652NY"));
        // Each picker reports no date and shows only blanks.
        for (DatePicker* picker : {form.registrationDateBox, form.loadDateBox, form.inspectionDateBox}) {
            QCOMPARE(picker->value(), QDate());
            QCOMPARE(picker->text().trimmed(), QString());
        }
        typeInto(form.txtFields[0], QStringLiteral("1000"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        QCOMPARE(stored(m_db, "VEICOLI", undated, u"KM").value<Amount>(), Amount{1000 * Amount::Scale});
        // The registration value is written back unchanged, NULL as NULL and text as text, and the
        // two date columns stay NULL.
        QCOMPARE(stored(m_db, "VEICOLI", undated, u"IMMATRICOLAZIONE"), registration);
        QVERIFY(stored(m_db, "VEICOLI", undated, u"DCARICO").isNull());
        QVERIFY(stored(m_db, "VEICOLI", undated, u"DSCARICO").isNull());

        ::search(form, QStringLiteral("FG652NY"));
        QTest::mouseClick(form.printButton, Qt::LeftButton);
        QCOMPARE(viewer.opened.size(), 1);
        // Any word shaped like dd/mm/yyyy on the sheet would mean a date was printed; finding the
        // plate shows the sheet was actually read.
        static const QRegularExpression date(QStringLiteral(R"(\d\d/\d\d/\d{4})"));
        for (const PdfReadBack::Word& word : PdfReadBack::ReadWords(viewer.opened.first()))
            QVERIFY2(!date.match(word.text).hasMatch(), qPrintable(word.text));
        QVERIFY(PdfReadBack::FindWord(PdfReadBack::ReadWords(viewer.opened.first()), QStringLiteral("FG652NY")));

        // A digit typed into the empty picker starts a date from today's.
        form.loadDateBox->setFocus();
        QTest::keyClicks(form.loadDateBox, QStringLiteral("05"));
        // Typing "05" into an empty picker sets day 5 in the current month and year.
        QCOMPARE(form.loadDateBox->value(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 5));
    }

    // NUOVO starts a vehicle of its own: no registration nor inspection date, loaded today, no
    // ratings; what the vehicle shown before had is neither shown nor stored. DUPLICA copies them.
    void newVehicleStartsEmpty_data() { backends(); }
    void newVehicleStartsEmpty()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        // Pins the clock the form reads, so "loaded today" has a known value.
        const TestClock clock(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);

        ::search(form, QStringLiteral("AB123CD"));
        // m_panda's rating 7 is on the bar before NUOVO, so the checks after it show that NUOVO
        // cleared it.
        QCOMPARE(form.priceQualityBar->value(), 7);
        QTest::mouseClick(form.newButton, Qt::LeftButton);

        QCOMPARE(form.registrationDateBox->value(), QDate());
        QCOMPARE(form.loadDateBox->value(), QDate(2026, 6, 1));
        QCOMPARE(form.inspectionDateBox->value(), QDate());
        QCOMPARE(text(form.txtFields[8]), QString());
        // Both bars are left below their minimum, so neither shows a rating.
        QVERIFY(form.priceQualityBar->value() < form.priceQualityBar->minimum());
        QVERIFY(form.ratingBar->value() < form.ratingBar->minimum());
        // The plate box takes no more than the column holds.
        QTest::keyClicks(form.txtFields[1], QString(25, u'A'));
        QCOMPARE(text(form.txtFields[1]), QString(20, u'A'));
        typeInto(form.txtFields[1], QStringLiteral("NEW002"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        // The new row has no registration or inspection date and has the pinned clock's load date.
        // Its price-quality rating is accepted as NULL or as a zero amount.
        const QString where = QStringLiteral("WHERE TARGA = ? AND IMMATRICOLAZIONE IS NULL AND DSCARICO IS NULL");
        QCOMPARE(count(m_db, "VEICOLI", where, {QStringLiteral("NEW002")}), 1);
        DbRecordset added;
        OpenTable(added, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                  {QStringLiteral("NEW002")});
        QCOMPARE(added.Fields(u"DCARICO").Value().toDate(), QDate(2026, 6, 1));
        QVERIFY(added.Fields(u"RAPPORTO").Value().isNull() || added.Fields(u"RAPPORTO").Value().value<Amount>() == Amount{});

        // DUPLICA keeps everything shown, the dates too.
        ::search(form, QStringLiteral("AB123CD"));
        // DUPLICA after loading m_panda keeps its registration and inspection dates, unlike NUOVO.
        QTest::mouseClick(form.duplicateButton, Qt::LeftButton);
        QCOMPARE(form.registrationDateBox->value(), QDate(2019, 3, 15));
        QCOMPARE(form.inspectionDateBox->value(), QDate(2025, 3, 15));
    }

    // FINE with changes not saved asks: SI saves and closes, NO closes without saving, ANNULLA
    // stays with the changes on the screen. Nothing changed: it closes without a word.
    void closeWithChanges_data()
    {
        // answer is the queued reply: 1 for SI, 2 for NO, 3 for ANNULLA, and 0 where no question
        // is expected. closed and stored are the expected outcomes.
        QTest::addColumn<bool>("newVehicle");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("loaded, unchanged") << false << false << 0 << true << false;
        QTest::newRow("loaded, changed, SI") << false << true << 1 << true << true;
        QTest::newRow("loaded, changed, NO") << false << true << 2 << true << false;
        QTest::newRow("loaded, changed, ANNULLA") << false << true << 3 << false << false;
        QTest::newRow("NUOVO, nothing typed") << true << false << 0 << true << false;
        QTest::newRow("NUOVO, typed, SI") << true << true << 1 << true << true;
        QTest::newRow("NUOVO, typed, NO") << true << true << 2 << true << false;
        QTest::newRow("NUOVO, typed, ANNULLA") << true << true << 3 << false << false;
    }
    void closeWithChanges()
    {
        QFETCH(bool, newVehicle);
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, stored);
        seed(TestDatabases::backends().first());
        RecordingSeam seam;
        // The reply is queued even for rows without changes, where it goes unused.
        seam.replies = {qint16(answer)};
        VehicleForm form;
        openForm(form);
        if (newVehicle) {
            QTest::mouseClick(form.newButton, Qt::LeftButton);
            // For NUOVO the plate is typed only in the rows that change something, because SI on a
            // save without a plate would be refused.
            if (change)
                QTest::keyClicks(form.txtFields[1], QStringLiteral("NEW003"));
        } else {
            ::search(form, QStringLiteral("AB123CD"));
        }
        if (change)
            typeInto(form.txtFields[2], QStringLiteral("PANDA CROSS"));
        // QDialog::finished marks the close, and ANNULLA must leave the count at zero.
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::mouseClick(form.closeButton, Qt::LeftButton);

        // Exactly one question when something changed, none otherwise.
        QCOMPARE(seam.messages.size(), change ? 1 : 0);
        if (change) {
            QCOMPARE(seam.messages.first(), QStringLiteral("CI SONO MODIFICHE NON SALVATE.\rSALVARE LE MODIFICHE?"));
            QCOMPARE(seam.captions.first(),
                     (QStringList{QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("ANNULLA"), QString()}));
        }
        QCOMPARE(finished.count(), closed ? 1 : 0);
        // Only SI stores the new description; NO and ANNULLA store nothing.
        QCOMPARE(count(m_db, "VEICOLI", QStringLiteral("WHERE DESCRIZIONE = ?"), {QStringLiteral("PANDA CROSS")}),
                 stored ? 1 : 0);
        // ANNULLA keeps the typed description on screen.
        if (!closed)
            QCOMPARE(text(form.txtFields[2]), QStringLiteral("PANDA CROSS"));
    }

    // SI to the question with a save that fails (no plate) keeps the form open, as typed.
    void closeWithFailedSave()
    {
        seed(TestDatabases::backends().first());
        // No reply is queued, and the answer the seam gives here leads to a save attempt, as the
        // two messages show.
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        typeInto(form.txtFields[2], QStringLiteral("SENZA TARGA"));
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::mouseClick(form.closeButton, Qt::LeftButton);
        // First the question, then the refusal for the missing plate; the form is not finished.
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY(seam.messages.last().startsWith(NotSaved));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(text(form.txtFields[2]), QStringLiteral("SENZA TARGA"));
    }

    // Plates are the same in any letter case: the plate box types capitals, and the plate check
    // and the search find a plate whatever case it is given in.
    void plateCase_data() { backends(); }
    void plateCase()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        // "1AB123" contains AB123 as AB123CD does, so there is a third plate the exact-plate
        // search must pass over.
        addRow(m_db, QStringLiteral("VEICOLI"), {{u"TARGA", QStringLiteral("1AB123")}});
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        // Lower-case keys come out as capitals.
        QTest::keyClicks(form.txtFields[1], QStringLiteral("ab123cd"));
        QCOMPARE(text(form.txtFields[1]), QStringLiteral("AB123CD"));
        QTest::keyClick(form.txtFields[1], Qt::Key_Return);
        QCOMPARE(seam.messages, QStringList{Duplicate});
        // Pasted in small letters it is the same plate.
        Controls::setTextOf(form.txtFields[1], QStringLiteral("ab123cd"));
        QTest::keyClick(form.txtFields[1], Qt::Key_Return);
        QCOMPARE(seam.messages, (QStringList{Duplicate, Duplicate}));

        // The plate itself, not the first plate that contains it.
        ::search(form, QStringLiteral("ab123"));
        // m_giulietta's key in the key box shows that the exact plate AB123 was chosen over 1AB123
        // and AB123CD.
        QCOMPARE(text(form.txtFields[5]), QString::number(m_giulietta));
    }

    // A code-table editor open beside the vehicle form acts on the row it shows, whatever the
    // form reads meanwhile; the form hears of the editor's changes and shows them, keeping what
    // was typed.
    void editorBesideForm_data() { backends(); }
    void editorBesideForm()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        RecordingSeam seam;
        // The colour editor opens on the first colour by text, BIANCO, and next moves to ROSSO.
        LookupEditor colours(LookupEditors::CLR);
        colours.show();
        QCOMPARE(colours.textBox->text(), QStringLiteral("BIANCO"));
        QTest::mouseClick(colours.nextButton, Qt::LeftButton);
        QCOMPARE(colours.textBox->text(), QStringLiteral("ROSSO"));
        // Opens a vehicle form, loads m_panda and closes the form, so the form reads rows between
        // each pair of editor actions.
        const auto useVehicleForm = [&] {
            VehicleForm form;
            openForm(form);
            ::search(form, QStringLiteral("AB123CD"));
            QTest::mouseClick(form.closeButton, Qt::LeftButton);
        };
        useVehicleForm();
        // The editor saves to the row it shows, m_rosso, even though a form has read other rows
        // since. BIANCO keeps its text.
        Controls::setTextOf(colours.textBox, QStringLiteral("ROSSO CORSA"));
        QTest::mouseClick(colours.saveButton, Qt::LeftButton);
        QCOMPARE(stored(m_db, "COLORI", m_rosso, u"COLORE").toString(), QStringLiteral("ROSSO CORSA"));
        QCOMPARE(stored(m_db, "COLORI", m_bianco, u"COLORE").toString(), QStringLiteral("BIANCO"));

        // NUOVO adds a row, however the form moved meanwhile.
        QTest::mouseClick(colours.newButton, Qt::LeftButton);
        useVehicleForm();
        QTest::keyClicks(colours.textBox, QStringLiteral("VERDE"));
        QTest::mouseClick(colours.saveButton, Qt::LeftButton);
        QCOMPARE(count(m_db, "COLORI"), 3);
        QCOMPARE(stored(m_db, "COLORI", m_bianco, u"COLORE").toString(), QStringLiteral("BIANCO"));

        // ELIMINA deletes the row shown.
        QTest::mouseClick(colours.nextButton, Qt::LeftButton);
        QCOMPARE(colours.textBox->text(), QStringLiteral("ROSSO CORSA"));
        useVehicleForm();
        QTest::mouseClick(colours.deleteButton, Qt::LeftButton);
        QCOMPARE(stored(m_db, "COLORI", m_rosso, u"COLORE").toString(), QStringLiteral("<0 rows>"));
        QCOMPARE(count(m_db, "COLORI"), 2);
        // The only message is the editor's own notice on deleting a code.
        QVERIFY2(seam.messages == QStringList{QStringLiteral("Il Codice potrebbe essere utilizzato")},
                 qPrintable(seam.messages.join(u'|')));

        // Both open: the form's lists follow the editors; what the form shows of its vehicle
        // follows too, what was typed stays.
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("AB123CD"));
        // m_panda's brand shows by text. The typed colour and the new tick are unsaved edits that
        // must survive the editors' changes.
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("FIAT"));
        form.colourCombo->setEditText(QStringLiteral("VERDE"));
        node(form, m_clima)->setCheckState(0, Qt::Checked);
        LookupEditor brands(LookupEditors::Marc);
        brands.show();
        // Renaming the brand row that m_panda uses updates both the combo's list and its shown
        // text.
        pickFirst(brands, QStringLiteral("FIAT"));
        Controls::setTextOf(brands.textBox, QStringLiteral("FIAT AUTO"));
        QTest::mouseClick(brands.saveButton, Qt::LeftButton);
        QCOMPARE(form.brandCombo->currentText(), QStringLiteral("FIAT AUTO"));
        QVERIFY(form.brandCombo->findText(QStringLiteral("FIAT AUTO")) >= 0);
        QCOMPARE(form.colourCombo->currentText(), QStringLiteral("VERDE"));
        // A new catalogue entry appears in the form's tree in description order, second after ABS.
        // mid(6) skips the three-digit key and " = ", so "005 = ABS" would give "ABS".
        LookupEditor catalogue(LookupEditors::Accessor);
        catalogue.show();
        QTest::mouseClick(catalogue.newButton, Qt::LeftButton);
        QTest::keyClicks(catalogue.textBox, QStringLiteral("ANTIFURTO"));
        QTest::mouseClick(catalogue.saveButton, Qt::LeftButton);
        QCOMPARE(form.equipmentTree->topLevelItemCount(), 4);
        QCOMPARE(form.equipmentTree->topLevelItem(0)->text(0).mid(6), QStringLiteral("ABS"));
        QCOMPARE(form.equipmentTree->topLevelItem(1)->text(0).mid(6), QStringLiteral("ANTIFURTO"));
        // Stored ticks keep their stored colour, the unsaved CLIMATIZZATORE tick stays, and RADIO
        // stays ticked.
        QCOMPARE(node(form, m_abs)->foreground(0).color(), QColor(192, 0, 0));
        QCOMPARE(node(form, m_clima)->checkState(0), Qt::Checked);
        QCOMPARE(node(form, m_radio)->checkState(0), Qt::Checked);

        // The save adds no message. MARCA keeps the same key because the row was renamed, COLORE
        // gets the VERDE key, and the equipment holds all three ticks in tree order.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored(m_db, "VEICOLI", m_panda, u"MARCA").toInt(), m_fiat);
        QCOMPARE(count(m_db, "VEICOLI",
                       QStringLiteral("WHERE ID_CNT = ? AND COLORE = (SELECT ID_CNT FROM %1 WHERE "
                                      "COLORE = ?)")
                           .arg(reference(m_db, "COLORI")),
                       {m_panda, QStringLiteral("VERDE")}),
                 1);
        QCOMPARE(fitted(m_db, m_panda), (QList<int>{m_abs, m_clima, m_radio}));
    }

    // The line to the server goes dead before COMMIT: nothing is stored, the user is told and
    // the form keeps the new vehicle; the next SALVA stores it once, with its equipment.
    void failedCommitThenSave()
    {
        // Skipped unless the PostgreSQL backend is configured.
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        seed(DbBackend::Postgres);
        const DbServer server = TestDatabases::server(DbBackend::Postgres);
        // The proxy forwards to the real server, and the session connects through it on a local
        // port so the test can cut the line on command.
        PgFaultProxy proxy(server.host, quint16(server.port));
        DbServer proxied = server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = proxy.port();
        Session().Connection = connectTo(proxied, m_name);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QTest::keyClicks(form.txtFields[1], QStringLiteral("NEW003"));
        node(form, m_abs)->setCheckState(0, Qt::Checked);
        // The next save's COMMIT never reaches the server; hasCut confirms the cut took place.
        proxy.arm(PgFaultProxy::Cut::BeforeCommit);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY(proxy.hasCut());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages.first().startsWith(QStringLiteral("IL VEICOLO NON E' STATO SALVATO")),
                 qPrintable(seam.messages.first()));
        // No row with that plate is stored, and the typed plate is kept.
        QCOMPARE(count(m_db, "VEICOLI", QStringLiteral("WHERE TARGA = ?"), {QStringLiteral("NEW003")}), 0);
        QCOMPARE(text(form.txtFields[1]), QStringLiteral("NEW003"));

        // The retry passes without a message and stores one row, with ABS fitted once.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                  {QStringLiteral("NEW003")});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(fitted(m_db, rs.Fields(u"ID_CNT").Value().toInt()), QList<int>{m_abs});
    }

    // A double click opens the row's vehicle by its key: renamed by another workstation it shows
    // under its new plate, deleted it says so; never another vehicle whose plate begins alike.
    void doubleClickOpensByKey_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("deleted");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "renamed elsewhere") << false;
            TestDatabases::newRow(b, "deleted elsewhere") << true;
        }
    }
    void doubleClickOpensByKey()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, deleted);
        seed(backend);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        const QAbstractItemModel* list = form.vehicleGrid->model();
        int row = 0;
        // Finds m_giulietta's row by its plate, AB123.
        while (row < list->rowCount() && list->index(row, 1).data().toString() != QLatin1String("AB123"))
            ++row;
        QVERIFY(row < list->rowCount());
        // Deletes the row, or renames it and increments VER_RIGA, while the form's list still
        // shows AB123.
        m_db.exec(deleted ? QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(reference(m_db, "VEICOLI"))
                          : QStringLiteral("UPDATE %1 SET TARGA = 'GH456JK', VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ?")
                                .arg(reference(m_db, "VEICOLI")),
                  {m_giulietta});
        // A first click makes the row current, then the double click on the plate cell opens it by
        // key.
        const QRect cell = form.vehicleGrid->visualRect(list->index(row, 1));
        QTest::mouseClick(form.vehicleGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(form.vehicleGrid->viewport(), Qt::LeftButton, {}, cell.center());
        if (deleted) {
            QCOMPARE(seam.messages,
                     QStringList{QStringLiteral("IL VEICOLO NON E' PIU' IN ARCHIVIO: E' STATO ELIMINATO DA UN'ALTRA "
                                                "POSTAZIONE.")});
            // Deleted elsewhere: one message and an empty plate box. Renamed: the new plate and
            // the row's own description, never AB123CD, whose plate also starts with AB123.
            QCOMPARE(text(form.txtFields[1]), QString());
        } else {
            QCOMPARE(seam.messages, QStringList());
            QCOMPARE(text(form.txtFields[1]), QStringLiteral("GH456JK"));
            QCOMPARE(text(form.txtFields[2]), QStringLiteral("ALFA GIULIETTA"));
        }
    }

    // Another workstation changed the vehicle, and the line dies before the form can read it
    // again: the save is refused for that cause, not as a deletion, and the form keeps the
    // vehicle; with the line back the next SALVA meets the change as usual, never a second
    // vehicle with the same plate.
    void changedMeanwhileThenLineLost()
    {
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        seed(DbBackend::Postgres);
        const DbServer server = TestDatabases::server(DbBackend::Postgres);
        PgFaultProxy proxy(server.host, quint16(server.port));
        DbServer proxied = server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = proxy.port();
        Session().Connection = connectTo(proxied, m_name);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        ::search(form, QStringLiteral("AB123CD"));
        typeInto(form.txtFields[0], QStringLiteral("46000"));
        // Another workstation changes NOTEE and increments VER_RIGA, so the save meets a changed
        // row.
        m_db.exec(QStringLiteral("UPDATE %1 SET NOTEE = 'ALTRA POSTAZIONE', VER_RIGA = VER_RIGA + 1 WHERE ID_CNT = ?")
                      .arg(reference(m_db, "VEICOLI")),
                  {m_panda});
        // New connections are refused, and the line is cut after the save's first statement, so
        // the form cannot read the row again.
        proxy.refuseConnections(true);
        proxy.arm(PgFaultProxy::Cut::AfterFirstStatement);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY(proxy.hasCut());
        // One refusal, not worded as a deletion, and the typed KM is kept.
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages.first().startsWith(QStringLiteral("IL VEICOLO NON E' STATO SALVATO")) &&
                     !seam.messages.first().contains(QStringLiteral("ELIMINATO")),
                 qPrintable(seam.messages.first()));
        QCOMPARE(text(form.txtFields[0]), QStringLiteral("46000"));

        // With connections allowed again, the first SALVA meets the change and the second stores.
        // Afterwards exactly one row has this plate, holding this form's KM and the other side's
        // NOTEE.
        proxy.refuseConnections(false);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(count(m_db, "VEICOLI", QStringLiteral("WHERE TARGA = ?"), {QStringLiteral("AB123CD")}), 1);
        DbRecordset rs;
        OpenVehicle(rs, m_db, m_panda);
        QCOMPARE(rs.Fields(u"KM").Value().value<Amount>(), Amount{46000 * Amount::Scale});
        QCOMPARE(rs.Fields(u"NOTEE").Value().toString(), QStringLiteral("ALTRA POSTAZIONE"));
    }

    // A save over the network costs a round trip per statement: a vehicle with ten ticks,
    // changed or new, sends BEGIN, its row, its equipment and COMMIT, not a statement per tick
    // or per box.
    void saveStatementCount_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("changed vehicle") << false;
        QTest::newRow("new vehicle") << true;
    }
    void saveStatementCount()
    {
        QFETCH(bool, adding);
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        seed(DbBackend::Postgres);
        // Eight more catalogue entries, eleven in the tree in all.
        for (int i = 1; i <= 8; ++i)
            addCode(m_db, "EQUIPAG", u"DESCRIZIONE", QStringLiteral("DOTAZIONE %1").arg(i));
        const DbServer server = TestDatabases::server(DbBackend::Postgres);
        PgFaultProxy proxy(server.host, quint16(server.port));
        DbServer proxied = server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = proxy.port();
        Session().Connection = connectTo(proxied, m_name);
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        if (adding) {
            QTest::mouseClick(form.newButton, Qt::LeftButton);
            QTest::keyClicks(form.txtFields[1], QStringLiteral("NEW010"));
        } else {
            ::search(form, QStringLiteral("AB123CD"));
        }
        QCOMPARE(form.equipmentTree->topLevelItemCount(), 11);
        // The first ten nodes are ticked, the eleventh is not.
        for (int i = 0; i < 11; ++i)
            form.equipmentTree->topLevelItem(i)->setCheckState(0, i < 10 ? Qt::Checked : Qt::Unchecked);
        Controls::setTextOf(form.txtFields[2], QStringLiteral("FIAT PANDA 1.2 EASY"));
        typeInto(form.priceBox, QStringLiteral("9000"));
        // Everything sent before the save is skipped.
        const qsizetype before = proxy.messages().size();
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        QSqlQuery saved =
            m_db.exec(QStringLiteral("SELECT ID_CNT FROM %1 WHERE TARGA = ?").arg(reference(m_db, "VEICOLI")),
                      {adding ? QStringLiteral("NEW010") : QStringLiteral("AB123CD")});
        QVERIFY(saved.next());
        QCOMPARE(fitted(m_db, saved.value(0).toInt()).size(), 10);

        const QStringList sent = proxy.messages().mid(before);
        const qsizetype begin = sent.indexOf(QStringLiteral("BEGIN"));
        const qsizetype commit = sent.indexOf(QStringLiteral("COMMIT"));
        QVERIFY2(begin >= 0 && commit > begin, qPrintable(sent.join(u'\n')));
        // From BEGIN to COMMIT inclusive, at most eight statements, whatever the number of ticks.
        QVERIFY2(commit - begin + 1 <= 8, qPrintable(sent.mid(begin, commit - begin + 1).join(u'\n')));
        // The list is not read whole again: the keys and versions, then the vehicle saved.
        const QStringList after = sent.mid(commit + 1);
        // After COMMIT, exactly one statement selects the list's columns and exactly one filters
        // ID_CNT with a one-parameter IN, for the vehicle saved.
        QVERIFY2(after.filter(QStringLiteral("TARGA, DESCRIZIONE")).size() == 1 &&
                     after.filter(QStringLiteral("WHERE ID_CNT IN ($1)")).size() == 1,
                 qPrintable(after.join(u'\n')));
    }

    // After SALVA the list shows the table as it is, also what another workstation changed
    // meanwhile, reading again only the vehicles added or changed.
    void listShowsWhatChanged_data() { backends(); }
    void listShowsWhatChanged()
    {
        QFETCH(DbBackend, backend);
        seed(backend);
        // Twenty more plates, ZZ000 to ZZ019, so the list holds 24 rows.
        for (int i = 0; i < 20; ++i)
            addRow(m_db, QStringLiteral("VEICOLI"), {{u"TARGA", QStringLiteral("ZZ%1").arg(i, 3, 10, QChar(u'0'))}});
        RecordingSeam seam;
        VehicleForm form;
        openForm(form);
        const auto shown = [](VehicleForm& window) {
            QStringList rows;
            const QAbstractItemModel* list = window.vehicleGrid->model();
            for (int row = 0; row < list->rowCount(); ++row)
                rows << QStringLiteral("%1 %2 %3")
                            .arg(list->index(row, 0).data().toString(), list->index(row, 1).data().toString(),
                                 list->index(row, 2).data().toString());
            return rows;
        };
        QCOMPARE(shown(form).size(), 24);

        // Another workstation adds a vehicle, changes one and deletes one.
        const DbConnection other = connectTo(TestDatabases::server(backend), m_name);
        // Added, changed and deleted through the second connection, so the form only learns of
        // these changes when its list is read again.
        addRow(other, QStringLiteral("VEICOLI"),
               {{u"TARGA", QStringLiteral("BB000AA")}, {u"DESCRIZIONE", QStringLiteral("NUOVA ALTROVE")}});
        DbRecordset changed;
        OpenTable(changed, other, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(other, "VEICOLI")),
                  {QStringLiteral("CC555EE")});
        changed.Fields(u"DESCRIZIONE").setValue(QStringLiteral("BMW X1 VENDUTA"));
        changed.Update();
        OpenTable(changed, other, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM %1 WHERE TARGA = ?").arg(reference(other, "VEICOLI")),
                  {QStringLiteral("DD_777")});
        changed.Delete();

        ::search(form, QStringLiteral("AB123CD"));
        Controls::setTextOf(form.txtFields[2], QStringLiteral("FIAT PANDA 1.2 EASY"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join(u'|')));
        // A form built now reads the whole list, and the saved form's list must match it row for
        // row.
        VehicleForm fresh;
        QCOMPARE(shown(form), shown(fresh));
        // The added plate sorts third and the changed one fourth, and the deleted plate is gone.
        QVERIFY(shown(form).contains(QStringLiteral("3 BB000AA NUOVA ALTROVE")));
        QVERIFY(shown(form).contains(QStringLiteral("4 CC555EE BMW X1 VENDUTA")));
        QCOMPARE(shown(form).filter(QStringLiteral("DD_777")), QStringList());
    }

    // The list holds every vehicle, beyond a 16-bit count.
    void largeList()
    {
        // Runs on SQLite only, where the recursive query adds all rows in one statement.
        seed(DbBackend::Sqlite);
        // Adds 33000 plates, ZZ00001 to ZZ33000, which all sort after the seeded plates.
        m_db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
                           "INSERT INTO VEICOLI (TARGA, DESCRIZIONE) SELECT printf('ZZ%05d', i), 'SERIE' FROM n"));
        VehicleForm form;
        // 4 + 33000 = 33004 rows, more than 32767, the largest signed 16-bit count. The last row
        // is position 33004 with plate ZZ33000.
        QCOMPARE(form.vehicleList()->rowCount(), 33004);
        const QAbstractItemModel* list = form.vehicleGrid->model();
        QCOMPARE(list->index(33003, 0).data().toString(), QStringLiteral("33004"));
        QCOMPARE(list->index(33003, 1).data().toString(), QStringLiteral("ZZ33000"));
    }
};

// QTEST_MAIN creates the application the widget tests need and runs each private slot as a test.
QTEST_MAIN(VehicleFormTest)
#include "tst_vehicleform.moc"
