#include "gui/lookups/LookupEditor.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace LookupEditors {
namespace {
constexpr std::array<const char*, 8> CodeTableButtons{"XPButton1", "XPButton2", "CmdDelete", "CmdClose",
                                                      "XPButton5", "XPButton3", "XPButton4", "Command8"};
}
const LookupEditorConfig Marc{"Marc",  "MARCHE", "MARCHE", &SessionState::Brands, "ID_CNT",
                              "MARCA", "MARCA",  false,    CodeTableButtons};
const LookupEditorConfig frmMOD{"frmMOD",  "MODELLI", "MODELLI", &SessionState::Models, "ID_CNT",
                                "MODELLO", "MODELLO", true,      CodeTableButtons};
const LookupEditorConfig TIPO{"TIPO", "TIPO VEICOLO", "TIPI", &SessionState::Types, "ID_CNT",
                              "TIPO", "TIPO",         true,   CodeTableButtons};
const LookupEditorConfig Causal{"Causal",    "CATEGORIE", "CATEGORIE", &SessionState::Categories, "ID_CNT",
                                "CATEGORIA", "",          false,       CodeTableButtons};
const LookupEditorConfig CLR{"CLR",    "COLORI", "COLORI", &SessionState::Colours, "ID_CNT",
                             "COLORE", "COLORE", false,    CodeTableButtons};
const LookupEditorConfig Alimentaz{"Alimentaz",     "ALIMENTAZIONE", "ALIMENTAZIONI", &SessionState::Fuels, "ID_CNT",
                                   "ALIMENTAZIONE", "ALIMENTAZIONE", false,           CodeTableButtons};
const LookupEditorConfig Accessor{
    "Accessor",
    "ACCESSORI",
    "EQUIPAG",
    &SessionState::EquipmentCatalogue,
    "ID",
    "DESCRIZIONE",
    "ID",
    false,
    {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command7", "Command8"}};
} // namespace LookupEditors

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{530, 205};
constexpr QRect Combo1{8, 8, 514, 26};
constexpr QRect Label1{8, 42, 90, 26};
constexpr QRect Text1{104, 42, 418, 26};
constexpr int NavigationTop = 76;
constexpr int CommandTop = 130;
constexpr QSize Navigation{126, 44};
constexpr QSize Command{126, 66};
constexpr int Lefts[] = {8, 138, 268, 398};
} // namespace Place

void alert(const QString& message)
{
    AskBox(message, QString(), QString(), QString(), QString());
}

} // namespace

LookupEditor::LookupEditor(const LookupEditorConfig& config, QWidget* parent)
    : QDialog(parent, config.titleBarButtons ? Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                             : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_config(config)
{
    setObjectName(QString::fromLatin1(config.form));
    setWindowTitle(QString::fromLatin1(config.caption));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);
    setFont(Theme::font(9.75));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(Place::Combo1);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);

    Label1 = Controls::newLabel(this, QString(), Place::Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAutoFillBackground(true);
    QPalette white = Label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(white);

    Text1 = Controls::newTextBox(this, QStringLiteral("Text1"), Place::Text1);

    const QFont arrows = Theme::font(15.75);
    const QFont commands = Theme::font(9.75);
    auto button = [&](int index, const char* caption, int top, QSize size, const QFont& font) {
        return Controls::newButton(this, QString::fromLatin1(config.buttonNames[size_t(index)]),
                                   QString::fromLatin1(caption), QRect(QPoint(Place::Lefts[index % 4], top), size),
                                   Theme::Pink, font);
    };
    XPButton1 = button(0, "NUOVO", Place::CommandTop, Place::Command, commands);
    XPButton2 = button(1, "SALVA", Place::CommandTop, Place::Command, commands);
    CmdDelete = button(2, "ELIMINA", Place::CommandTop, Place::Command, commands);
    CmdClose = button(3, "FINE", Place::CommandTop, Place::Command, commands);
    XPButton5 = button(4, "<<", Place::NavigationTop, Place::Navigation, arrows);
    XPButton3 = button(5, "<", Place::NavigationTop, Place::Navigation, arrows);
    XPButton4 = button(6, ">", Place::NavigationTop, Place::Navigation, arrows);
    Command8 = button(7, ">>", Place::NavigationTop, Place::Navigation, arrows);
    QWidget* const order[] = {Combo1,   Text1,     XPButton5, XPButton3, XPButton4,
                              Command8, XPButton1, XPButton2, CmdDelete, CmdClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(XPButton1, &QPushButton::clicked, this, &LookupEditor::NewRow);
    connect(XPButton2, &QPushButton::clicked, this, &LookupEditor::SaveRow);
    connect(CmdDelete, &QPushButton::clicked, this, &LookupEditor::DeleteRow);
    connect(CmdClose, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(XPButton5, &QPushButton::clicked, this, [this] {
        attempt([&] { rows().MoveFirst(); });
        ShowRow();
    });
    connect(XPButton3, &QPushButton::clicked, this, [this] {
        attempt([&] { rows().MovePrevious(); });
        attempt([&] {
            if (rows().Bof())
                rows().MoveFirst();
        });
        ShowRow();
    });
    connect(XPButton4, &QPushButton::clicked, this, [this] {
        attempt([&] { rows().MoveNext(); });
        attempt([&] {
            if (rows().Eof())
                rows().MoveLast();
        });
        ShowRow();
    });
    connect(Command8, &QPushButton::clicked, this, [this] {
        attempt([&] { rows().MoveLast(); });
        ShowRow();
    });
    connect(Combo1, &QComboBox::activated, this, &LookupEditor::Pick);

    ReloadList();
    Theme::centreOnScreen(this);
}

void LookupEditor::reject()
{
    if (m_config.titleBarButtons)
        QDialog::reject();
}

void LookupEditor::keyPressEvent(QKeyEvent* event)
{
    // Enter in the boxes presses no button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

DbRecordset& LookupEditor::rows() const
{
    return Session().*m_config.recordset;
}

void LookupEditor::ReloadList()
{
    SessionState& s = Session();
    attempt([&] {
        OpenTable(rows(), s.Connection, QString::fromLatin1(m_config.table), QString::fromLatin1(m_config.order));
    });
    Combo1->clear();
    attempt([&] {
        const int column = rows().columnIndex(QString::fromLatin1(m_config.column));
        QStringList texts;
        for (int row = 0; row < rows().rowCount(); ++row) {
            const QVariant text = rows().valueAt(row, column);
            if (!text.isNull())
                texts << text.toString();
        }
        Combo1->addItems(texts);
    });
    attempt([&] { rows().MoveFirst(); });
    ShowRow();
}

void LookupEditor::ShowRow()
{
    // No current row (an empty table) shows empty boxes.
    if (attempt([&] { Label1->setText(TextOf(rows().Fields(QString::fromLatin1(m_config.key)).Value())); }))
        Label1->clear();
    if (attempt([&] { Text1->setText(rows().Fields(QString::fromLatin1(m_config.column)).Value().toString()); }))
        Text1->clear();
    Combo1->setEditText(QString());
}

void LookupEditor::NewRow()
{
    attempt([&] { rows().AddNew(); });
    if (attempt([&] { Label1->setText(TextOf(rows().Fields(QString::fromLatin1(m_config.key)).Value())); }))
        Label1->clear();
    Text1->clear();
    Text1->setFocus();
}

void LookupEditor::SaveRow()
{
    // An empty box is stored as an empty text, not as Null.
    const QString text = Text1->text().isNull() ? QString(QString::fromLatin1("")) : Text1->text();
    if (const auto failure = attempt([&] {
            rows().Fields(QString::fromLatin1(m_config.column)).setValue(text);
            rows().Update();
        })) {
        alert(QStringLiteral("IL VALORE NON E' STATO SALVATO: ") + FailureCause(*failure) +
              QStringLiteral(".\rIl testo inserito e' ancora nella casella."));
        return;
    }
    ReloadList();
}

void LookupEditor::DeleteRow()
{
    if (AskBox(QStringLiteral("Il Codice potrebbe essere utilizzato"), QStringLiteral("ELIMINO RECORD"),
               QStringLiteral("ANNULLA"), QString(), QString()) != 1)
        return;
    if (const auto failure = attempt([&] { rows().Delete(); })) {
        alert(QStringLiteral("IL VALORE NON E' STATO ELIMINATO: ") + FailureCause(*failure) + u'.');
        return;
    }
    attempt([&] { rows().MoveLast(); });
    ShowRow();
}

void LookupEditor::Pick(int index)
{
    const QString picked = Combo1->itemText(index);
    attempt([&] {
        DbRecordset& r = rows();
        for (r.MoveFirst(); !r.Eof(); r.MoveNext())
            if (r.Fields(QString::fromLatin1(m_config.column)).Value().toString() == picked) {
                ShowRow();
                return;
            }
    });
}
