/*
 * Defines the seven code-table configurations and the dialog that edits the text column of one
 * such table. The constructor builds a row list, a key label, a text box and eight buttons named
 * from the configuration; ReloadList then reads the rows into m_entries and shows the first one.
 * Showing, saving and deleting go through m_shown, which opens one row by its key and reports a
 * save as done, merged with another workstation's change, gone or refused. Each write is announced
 * through Changes(). Refresh reads the rows again when another window announces a change, and
 * m_announcing makes it skip the editor's own announcements.
 */
#include "gui/lookups/LookupEditor.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/RowMerge.h"
#include "core/shell/SessionState.h"
#include "core/shell/ShownRow.h"
#include "core/shell/TableChanges.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace LookupEditors {
namespace {
// The names follow the buttons' index order: new, save, delete, close, then first, previous, next
// and last.
constexpr std::array<const char*, 8> CodeTableButtons{"XPButton1", "XPButton2", "CmdDelete", "CmdClose",
                                                      "XPButton5", "XPButton3", "XPButton4", "Command8"};
}
// The fields are form, caption, table, key, column, order and titleBarButtons. Causal's empty
// order keeps the server's order, and Accessor edits DESCRIZIONE in EQUIPAG ordered by ID.
const LookupEditorConfig Marc{"Marc", "MARCHE", "MARCHE", "ID_CNT", "MARCA", "MARCA", false, CodeTableButtons};
const LookupEditorConfig frmMOD{"frmMOD", "MODELLI", "MODELLI", "ID_CNT", "MODELLO", "MODELLO", true, CodeTableButtons};
const LookupEditorConfig TIPO{"TIPO", "TIPO VEICOLO", "TIPI", "ID_CNT", "TIPO", "TIPO", true, CodeTableButtons};
const LookupEditorConfig Causal{"Causal", "CATEGORIE", "CATEGORIE", "ID_CNT", "CATEGORIA", "", false, CodeTableButtons};
const LookupEditorConfig CLR{"CLR", "COLORI", "COLORI", "ID_CNT", "COLORE", "COLORE", false, CodeTableButtons};
const LookupEditorConfig Alimentaz{"Alimentaz",     "ALIMENTAZIONE", "ALIMENTAZIONI", "ID_CNT",
                                   "ALIMENTAZIONE", "ALIMENTAZIONE", false,           CodeTableButtons};
const LookupEditorConfig Accessor{
    "Accessor",    "ACCESSORI",
    "EQUIPAG",     "ID",
    "DESCRIZIONE", "ID",
    false,         {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command7", "Command8"}};
} // namespace LookupEditors

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{530, 205};
constexpr QRect rowCombo{8, 8, 514, 26};
constexpr QRect keyLabel{8, 42, 90, 26};
constexpr QRect textBox{104, 42, 418, 26};
constexpr int NavigationTop = 76;
constexpr int CommandTop = 130;
constexpr QSize Navigation{126, 44};
constexpr QSize Command{126, 66};
// There are four button columns, 130 pixels apart; both button rows use them.
constexpr int Lefts[] = {8, 138, 268, 398};
} // namespace Place

} // namespace

// With titleBarButtons the window gets close, minimise and maximise buttons; without it the title
// bar has no buttons. m_db is taken from the session's connection when the editor is built.
LookupEditor::LookupEditor(const LookupEditorConfig& config, QWidget* parent)
    : QDialog(parent, config.titleBarButtons ? Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                             : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_config(config), m_table{QString::fromLatin1(config.table), QString::fromLatin1(config.key),
                                QString::fromLatin1(config.column), QString::fromLatin1(config.order)},
      m_db(Session().Connection), m_shown(LookupTextBinding(m_table))
{
    setObjectName(QString::fromLatin1(config.form));
    setWindowTitle(QString::fromLatin1(config.caption));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);
    setFont(Theme::font(9.75));
    installEnterPressesNoButton(this);

    rowCombo = new QComboBox(this);
    rowCombo->setObjectName(QStringLiteral("Combo1"));
    rowCombo->setGeometry(Place::rowCombo);
    // The list can be typed into, but NoInsert keeps typed text from becoming an item, and it has
    // no completer.
    rowCombo->setEditable(true);
    rowCombo->setInsertPolicy(QComboBox::NoInsert);
    rowCombo->setCompleter(nullptr);
    rowCombo->installEventFilter(this);

    keyLabel = Controls::newLabel(this, QString(), Place::keyLabel);
    keyLabel->setObjectName(QStringLiteral("Label1"));
    keyLabel->setAlignment(Qt::AlignCenter);
    keyLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
    keyLabel->setAutoFillBackground(true);
    QPalette white = keyLabel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    keyLabel->setPalette(white);

    textBox = Controls::newTextBox(this, QStringLiteral("Text1"), Place::textBox);

    const QFont arrows = Theme::font(15.75);
    const QFont commands = Theme::font(9.75);
    // index % 4 picks the column; indices 0 to 3 make the command row.
    auto button = [&](int index, const char* caption, int top, QSize size, const QFont& font) {
        return Controls::newButton(this, QString::fromLatin1(config.buttonNames[size_t(index)]),
                                   QString::fromLatin1(caption), QRect(QPoint(Place::Lefts[index % 4], top), size),
                                   Theme::Pink, font);
    };
    newButton = button(0, "NUOVO", Place::CommandTop, Place::Command, commands);
    saveButton = button(1, "SALVA", Place::CommandTop, Place::Command, commands);
    deleteButton = button(2, "ELIMINA", Place::CommandTop, Place::Command, commands);
    closeButton = button(3, "FINE", Place::CommandTop, Place::Command, commands);
    std::array<QString, 4> navigationNames;
    std::array<QRect, 4> navigationPlaces;
    // Navigation buttons 0 to 3 take buttonNames 4 to 7 and sit in the same four columns, higher
    // up.
    for (size_t i = 0; i < navigationNames.size(); ++i) {
        navigationNames[i] = QString::fromLatin1(config.buttonNames[i + 4]);
        navigationPlaces[i] = QRect(QPoint(Place::Lefts[i], Place::NavigationTop), Place::Navigation);
    }
    const auto navigation = Controls::newNavigationButtons(this, navigationNames, navigationPlaces, Theme::Pink, arrows,
                                                           [this](Step step) { Move(step); });
    firstButton = navigation[0];
    previousButton = navigation[1];
    nextButton = navigation[2];
    lastButton = navigation[3];
    QWidget* const order[] = {rowCombo,   textBox,   firstButton, previousButton, nextButton,
                              lastButton, newButton, saveButton,  deleteButton,   closeButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(newButton, &QPushButton::clicked, this, &LookupEditor::NewRow);
    connect(saveButton, &QPushButton::clicked, this, &LookupEditor::SaveRow);
    connect(deleteButton, &QPushButton::clicked, this, &LookupEditor::DeleteRow);
    // FINE closes with Accepted whatever the configuration.
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(rowCombo, &QComboBox::activated, this, &LookupEditor::Pick);
    // Every announced change arrives here; Refresh itself drops the ones for other tables.
    connect(&Changes(), &TableChanges::changed, this, &LookupEditor::Refresh);

    ReloadList();
    Theme::centreOnScreen(this);
}

// Escape and the title bar's close button only close the window when it has title-bar buttons.
void LookupEditor::reject()
{
    if (m_config.titleBarButtons)
        QDialog::reject();
}

bool LookupEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A row is picked from the list only: Enter on a typed text would pick the row it names.
    if (watched == rowCombo && isEnter(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Past either end the first or the last row stays shown.
void LookupEditor::Move(Step step)
{
    // The step goes from the current position over the count of rows read; the position is -1 when
    // no row is shown.
    ShowRow(StepTo(m_position, int(m_entries.size()), step));
}

bool LookupEditor::ReadRows()
{
    m_entries.clear();
    m_position = -1;
    // m_entries is cleared first, so a failed read leaves it empty.
    const bool read = !attempt([&] { m_entries = ReadLookupEntries(m_db, m_table); });
    rowCombo->clear();
    QStringList texts;
    // Entries with a null text are left out of the list, so list indices need not match m_entries
    // indices; Pick therefore looks rows up by text.
    for (const LookupEntry& entry : std::as_const(m_entries))
        if (!entry.text.isNull())
            texts << entry.text.toString();
    rowCombo->addItems(texts);
    // Filling the list makes its first entry current; none is until one is picked, so that the
    // first Down arrow picks the first entry.
    rowCombo->setCurrentIndex(-1);
    return read;
}

void LookupEditor::ReloadList()
{
    ReadRows();
    // The result of the read is not used; an empty or unread table shows no row.
    ShowRow(m_entries.isEmpty() ? -1 : 0);
}

void LookupEditor::ShowRow(int index)
{
    // Showing any row drops a pending new row.
    m_adding = false;
    m_shown.clear();
    // An index outside the rows leaves m_position as it was and the boxes empty.
    if (index >= 0 && index < m_entries.size()) {
        m_position = index;
        if (const auto error = attempt([&] { m_shown.open(m_db, m_entries[index].key); }))
            Alert(QStringLiteral("IMPOSSIBILE LEGGERE IL VALORE: ") + FailureCause(*error) + u'.');
    }
    // No row shown (an empty table) shows empty boxes.
    keyLabel->setText(TextOf(m_shown.key()));
    textBox->setText(m_shown.read().text);
    rowCombo->setEditText(QString());
}

// A new row of its own, its key reserved at once: navigating or picking drops it, reading the
// table again leaves it pending.
void LookupEditor::NewRow()
{
    QVariant key;
    // If the key cannot be reserved, key stays null and the label shows the text of a null value.
    attempt([&] { key = m_shown.beginNew(m_db); });
    m_adding = true;
    keyLabel->setText(TextOf(key));
    textBox->clear();
    textBox->setFocus();
}

void LookupEditor::SaveRow()
{
    // With no row shown the text becomes a new row.
    const bool adding = !m_shown.isShown();
    const QString typed = textBox->text();
    using Outcome = ShownRow<ShownLookupText>::Outcome;
    const Outcome outcome = m_shown.save(m_db, ShownLookupText{typed});
    switch (outcome.kind) {
    case Outcome::Done:
        if (adding)
            m_added = typed.isNull() ? QString(QLatin1String("")) : typed;
        // Announced before the rows are read again; Refresh ignores the editor's own announcement.
        announce(m_shown.key());
        ReloadList();
        return;
    case Outcome::Merged:
        // Another workstation changed the row: it is shown as stored now, with the text typed
        // here kept.
        ReadRows();
        // The merged row's position in the rows just read, or -1 when it is not among them.
        m_position = EntryOfKey(m_entries, m_shown.key());
        keyLabel->setText(TextOf(m_shown.key()));
        textBox->setText(outcome.merged.shown.text);
        // When the merge has conflicts they are named by the table's column, the one field this
        // editor edits.
        Alert(RowMergedMessage(outcome.merged.conflicts.isEmpty() ? QStringList() : QStringList{m_table.column},
                               outcome.merged.theirs));
        return;
    case Outcome::Gone:
        ReadRows();
        keyLabel->clear();
        textBox->setText(typed);
        Alert(QStringLiteral("IL VALORE NON E' STATO SALVATO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE.\r"
                             "Il testo inserito e' ancora nella casella: SALVA lo inserisce di nuovo."));
        return;
    case Outcome::Refused:
        Alert(QStringLiteral("IL VALORE NON E' STATO SALVATO: ") + FailureCause(*outcome.error) +
              QStringLiteral(".\rIl testo inserito e' ancora nella casella."));
        return;
    }
}

void LookupEditor::DeleteRow()
{
    if (!m_adding && !m_shown.isShown()) {
        Alert(QStringLiteral("NESSUN VALORE E' MOSTRATO: NON C'E' NULLA DA ELIMINARE."));
        return;
    }
    // 1 is the first choice, "ELIMINO RECORD"; any other answer cancels.
    if (AskBox(QStringLiteral("Il Codice potrebbe essere utilizzato"), QStringLiteral("ELIMINO RECORD"),
               QStringLiteral("ANNULLA"), QString(), QString()) != 1)
        return;
    // A new row never reached the table: it is only dropped.
    if (!m_adding) {
        const QVariant key = m_shown.key();
        using Outcome = ShownRow<ShownLookupText>::Outcome;
        const Outcome outcome = m_shown.remove(ShownLookupText{textBox->text()});
        if (outcome.kind != Outcome::Done) {
            Alert(QStringLiteral("IL VALORE NON E' STATO ELIMINATO: ") + FailureCause(*outcome.error) + u'.');
            return;
        }
        // The list keeps the text until it is read again.
        if (const int deleted = EntryOfKey(m_entries, key); deleted >= 0)
            m_entries.removeAt(deleted);
        announce(key);
    }
    // Shows the last remaining row, or no row (-1) when the list is now empty.
    ShowRow(int(m_entries.size()) - 1);
}

void LookupEditor::Pick(int index)
{
    // A value no row has any more leaves the row shown as it is.
    if (const int found = FirstEntryWithText(m_entries, rowCombo->itemText(index)); found >= 0)
        ShowRow(found);
}

// Another window wrote the table: the rows as they are now, on the row shown. A text typed
// into it stays, and the save then tells whether the row changed meanwhile.
void LookupEditor::Refresh(const QString& table)
{
    // Table names are compared without regard to case; a Refresh reached while announcing returns
    // at once.
    if (m_announcing || table.compare(m_table.table, Qt::CaseInsensitive) != 0)
        return;
    // Checked before the rows are read again, against the text the shown row had.
    const bool typed = textBox->text() != m_shown.read().text;
    const QVariant key = m_shown.key();
    // A failed read or a pending new row stops here; the boxes keep what they show.
    if (!ReadRows() || m_adding)
        return;
    if (const int row = EntryOfKey(m_entries, key); row >= 0) {
        m_position = row;
        if (!typed)
            ShowRow(row);
        return;
    }
    if (typed) { // the row shown is gone: the text is kept for a new row
        m_shown.clear();
        keyLabel->clear();
        return;
    }
    ShowRow(m_entries.isEmpty() ? -1 : 0);
}

void LookupEditor::announce(const QVariant& key)
{
    // m_announcing stays true until the announcement returns, and is then restored.
    const QScopedValueRollback announcing(m_announcing, true);
    Changes().announce(QString::fromLatin1(m_config.table), key);
}
