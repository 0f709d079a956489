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
#include "storage/OpenTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace LookupEditors {
namespace {
constexpr std::array<const char*, 8> CodeTableButtons{"XPButton1", "XPButton2", "CmdDelete", "CmdClose",
                                                      "XPButton5", "XPButton3", "XPButton4", "Command8"};
}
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
constexpr int Lefts[] = {8, 138, 268, 398};
} // namespace Place

// The editor's one box, for the merge after a refused save.
struct ShownText {
    QString text;

    static std::span<const ShownField<ShownText>> Fields()
    {
        static const ShownField<ShownText> fields[] = {{"TEXT", &ShownText::text}};
        return fields;
    }
};

} // namespace

LookupEditor::LookupEditor(const LookupEditorConfig& config, QWidget* parent)
    : QDialog(parent, config.titleBarButtons ? Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                             : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_config(config), m_db(Session().Connection)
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
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(rowCombo, &QComboBox::activated, this, &LookupEditor::Pick);
    connect(&Changes(), &TableChanges::changed, this, &LookupEditor::Refresh);

    ReloadList();
    Theme::centreOnScreen(this);
}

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

// Each move is tried on its own: past either end the cursor comes back to the first or last row.
void LookupEditor::Move(Step step)
{
    switch (step) {
    case Step::First:
        attempt([&] { m_rows.MoveFirst(); });
        break;
    case Step::Previous:
        attempt([&] { m_rows.MovePrevious(); });
        attempt([&] {
            if (m_rows.Bof())
                m_rows.MoveFirst();
        });
        break;
    case Step::Next:
        attempt([&] { m_rows.MoveNext(); });
        attempt([&] {
            if (m_rows.Eof())
                m_rows.MoveLast();
        });
        break;
    case Step::Last:
        attempt([&] { m_rows.MoveLast(); });
        break;
    }
    ShowRow();
}

bool LookupEditor::ReadRows()
{
    const bool read = !attempt(
        [&] { OpenTable(m_rows, m_db, QString::fromLatin1(m_config.table), QString::fromLatin1(m_config.order)); });
    rowCombo->clear();
    attempt([&] {
        const int column = m_rows.columnIndex(QString::fromLatin1(m_config.column));
        QStringList texts;
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            const QVariant text = m_rows.valueAt(row, column);
            if (!text.isNull())
                texts << text.toString();
        }
        rowCombo->addItems(texts);
    });
    // Filling the list makes its first entry current; none is until one is picked, so that the
    // first Down arrow picks the first entry.
    rowCombo->setCurrentIndex(-1);
    return read;
}

void LookupEditor::ReloadList()
{
    ReadRows();
    attempt([&] { m_rows.MoveFirst(); });
    ShowRow();
}

void LookupEditor::ShowRow()
{
    m_adding = false;
    m_newRow = DbRecordset();
    m_shownKey = QVariant();
    m_readText = QVariant();
    // No current row (an empty table) shows empty boxes.
    attempt([&] {
        m_shownKey = m_rows.Fields(QString::fromLatin1(m_config.key)).Value();
        m_readText = m_rows.Fields(QString::fromLatin1(m_config.column)).Value();
    });
    keyLabel->setText(TextOf(m_shownKey));
    textBox->setText(m_readText.toString());
    rowCombo->setEditText(QString());
}

bool LookupEditor::moveToRow(int row)
{
    return !attempt([&] {
        m_rows.MoveFirst();
        for (int i = 0; i < row; ++i)
            m_rows.MoveNext();
    });
}

bool LookupEditor::moveToKey(const QVariant& key)
{
    if (key.isNull())
        return false;
    int found = -1;
    attempt([&] {
        const int column = m_rows.columnIndex(QString::fromLatin1(m_config.key));
        for (int row = 0; row < m_rows.rowCount() && found < 0; ++row)
            if (m_rows.valueAt(row, column).toLongLong() == key.toLongLong())
                found = row;
    });
    return found >= 0 && moveToRow(found);
}

bool LookupEditor::onShownRow()
{
    QVariant current;
    attempt([&] { current = m_rows.Fields(QString::fromLatin1(m_config.key)).Value(); });
    if (!current.isNull() && current.toLongLong() == m_shownKey.toLongLong())
        return true;
    return moveToKey(m_shownKey);
}

// A new row of its own: navigating and reading the table again leave it pending.
void LookupEditor::NewRow()
{
    m_adding = !attempt([&] {
        OpenTable(m_newRow, m_db, QString::fromLatin1(m_config.table));
        m_newRow.AddNew();
    });
    m_shownKey = QVariant();
    m_readText = QVariant();
    if (m_adding)
        attempt([&] { m_shownKey = m_newRow.Fields(QString::fromLatin1(m_config.key)).Value(); });
    keyLabel->setText(TextOf(m_shownKey));
    textBox->clear();
    textBox->setFocus();
}

void LookupEditor::SaveRow()
{
    // An empty box is stored as an empty text, not as Null.
    const QString text = textBox->text().isNull() ? QString(QString::fromLatin1("")) : textBox->text();
    const QString column = QString::fromLatin1(m_config.column);
    // With no row shown the text becomes a new row.
    const bool adding = m_adding || m_shownKey.isNull() || !onShownRow();
    if (!adding) {
        // Read again since it was shown, at another window's notice: someone changed it meanwhile.
        QVariant stored;
        attempt([&] { stored = m_rows.Fields(column).Value(); });
        if (stored != m_readText)
            return ShowChangedMeanwhile(text);
    }
    QVariant key;
    if (const auto failure = attempt([&] {
            if (!m_adding && adding) {
                OpenTable(m_newRow, m_db, QString::fromLatin1(m_config.table));
                m_newRow.AddNew();
                m_adding = true;
            }
            DbRecordset& row = adding ? m_newRow : m_rows;
            key = row.Fields(QString::fromLatin1(m_config.key)).Value();
            keyLabel->setText(TextOf(key));
            row.Fields(column).setValue(text);
            row.Update();
        })) {
        if (!adding) {
            attempt([&] { m_rows.CancelUpdate(); });
            if (failure->number() == DbCode::RowChanged)
                return ShowChangedMeanwhile(text);
        }
        Alert(QStringLiteral("IL VALORE NON E' STATO SALVATO: ") + FailureCause(*failure) +
              QStringLiteral(".\rIl testo inserito e' ancora nella casella."));
        return;
    }
    if (adding)
        m_added = text;
    announce(key);
    ReloadList();
}

void LookupEditor::ShowChangedMeanwhile(const QString& typed)
{
    const ShownText read{m_readText.toString()};
    const QVariant key = m_shownKey;
    ReadRows();
    if (!moveToKey(key)) {
        m_shownKey = QVariant();
        m_readText = QVariant();
        keyLabel->clear();
        textBox->setText(typed);
        Alert(QStringLiteral("IL VALORE NON E' STATO SALVATO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE.\r"
                             "Il testo inserito e' ancora nella casella: SALVA lo inserisce di nuovo."));
        return;
    }
    ShowRow();
    const MergedRow<ShownText> merged = MergeStoredRow(read, ShownText{typed}, ShownText{m_readText.toString()});
    textBox->setText(merged.shown.text);
    Alert(RowMergedMessage(
        merged.conflicts.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(m_config.column)}, merged.theirs));
}

void LookupEditor::DeleteRow()
{
    if (!m_adding && (m_shownKey.isNull() || !onShownRow())) {
        Alert(QStringLiteral("NESSUN VALORE E' MOSTRATO: NON C'E' NULLA DA ELIMINARE."));
        return;
    }
    if (AskBox(QStringLiteral("Il Codice potrebbe essere utilizzato"), QStringLiteral("ELIMINO RECORD"),
               QStringLiteral("ANNULLA"), QString(), QString()) != 1)
        return;
    // A new row never reached the table: it is only dropped.
    if (!m_adding) {
        if (const auto failure = attempt([&] { m_rows.Delete(); })) {
            Alert(QStringLiteral("IL VALORE NON E' STATO ELIMINATO: ") + FailureCause(*failure) + u'.');
            return;
        }
        announce(m_shownKey);
    }
    attempt([&] { m_rows.MoveLast(); });
    ShowRow();
}

void LookupEditor::Pick(int index)
{
    const QString picked = rowCombo->itemText(index);
    int found = -1;
    attempt([&] {
        const int column = m_rows.columnIndex(QString::fromLatin1(m_config.column));
        for (int row = 0; row < m_rows.rowCount() && found < 0; ++row) {
            const QVariant text = m_rows.valueAt(row, column);
            if (!text.isNull() && text.toString() == picked)
                found = row;
        }
    });
    // A value no row has any more leaves the row shown as it is.
    if (found >= 0 && moveToRow(found))
        ShowRow();
}

// Another window wrote the table: the rows as they are now, on the row shown. A text typed
// into it stays, and the save then tells whether the row changed meanwhile.
void LookupEditor::Refresh(const QString& table)
{
    if (m_announcing || table.compare(QLatin1String(m_config.table), Qt::CaseInsensitive) != 0)
        return;
    const bool typed = textBox->text() != m_readText.toString();
    const QVariant key = m_shownKey;
    if (!ReadRows() || m_adding)
        return;
    if (moveToKey(key)) {
        if (!typed)
            ShowRow();
        return;
    }
    if (typed) { // the row shown is gone: the text is kept for a new row
        m_shownKey = QVariant();
        m_readText = QVariant();
        keyLabel->clear();
        return;
    }
    attempt([&] { m_rows.MoveFirst(); });
    ShowRow();
}

void LookupEditor::announce(const QVariant& key)
{
    const QScopedValueRollback announcing(m_announcing, true);
    Changes().announce(QString::fromLatin1(m_config.table), key);
}
