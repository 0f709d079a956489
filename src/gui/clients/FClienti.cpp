/*
 * Builds the client register window from the place tables and works on the shared recordset
 * Session().Clients, which every handler reads and moves. The constructor creates the search box,
 * the data boxes, the navigation arrows and the command buttons, in tab order, and files the data
 * boxes in txtFields by index. It then opens the table ordered by surname and first name and runs
 * a first search, so OpenClients has to run before any handler touches the recordset. ShowClient
 * copies the current row into the boxes through ClientFields, and SaveClient sends the box texts
 * back through the same column-to-box table.
 */
#include "gui/clients/FClienti.h"

#include "core/clients/ClientRegister.h"
#include "core/clients/PrivacyConsent.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/clients/CheckTaxNumber.h"
#include "gui/clients/WindowPrinter.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// One entry per data box: index is its slot in txtFields, place and label are geometries, and name
// is the text boxName gives to save messages.
struct BoxPlace {
    int index;
    QRect place;
    int maxLength;       // 0: no limit
    const char* caption; // the label left of the box; nullptr for none
    QRect label;
    const char* name; // how a message names the box
    const char* tooltip;
};

// control points to the FClienti member that receives the new button, so a single loop in the
// constructor creates and stores all six commands.
struct ButtonPlace {
    QPushButton* FClienti::*control;
    const char* name;
    const char* caption;
    QRect place;
};

// Used by both the surname and the first-name box.
const char* const kHolderTip =
    "Nome del titolare o dell'Amministratore per le società se diverso dalla Ragione sociale";

// Places at 96 dpi; the boxes in tab order.
namespace Place {
constexpr QSize Window{806, 433};
// The first-name box, index 2, has no caption of its own and sits right of the surname box under
// "Cognome:". The notes box, index 9, has no length limit.
constexpr BoxPlace Boxes[] = {
    {16, {79, 67, 184, 24}, 50, "Cognome:", {4, 67, 72, 24}, "COGNOME", kHolderTip},
    {2, {266, 67, 184, 24}, 50, nullptr, {}, "NOME", kHolderTip},
    {8, {79, 100, 372, 24}, 50, "Ditta:", {4, 100, 72, 24}, "DITTA", nullptr},
    {17, {79, 132, 372, 24}, 50, "Indirizzo:", {4, 132, 72, 24}, "INDIRIZZO", nullptr},
    {3,
     {79, 165, 372, 24},
     50,
     "Citta:",
     {4, 165, 72, 24},
     "CITTA",
     "Nome del comune di residenza del cliente (parte del nome + INVIO per ricerca il comune e cap)"},
    {0,
     {79, 198, 76, 24},
     5,
     "Cap:",
     {4, 198, 72, 24},
     "CAP",
     "Numero di codice avviamento postale (INVIO per ricerca per cap del comune)"},
    {12, {200, 198, 68, 24}, 4, "Prov:", {156, 198, 42, 24}, "PROVINCIA", "Indicazione della provincia"},
    {13, {339, 198, 113, 24}, 16, "Telefono:", {270, 198, 67, 24}, "TELEFONO", nullptr},
    {11, {79, 230, 113, 24}, 11, "P. Iva:", {4, 230, 72, 24}, "PARTITA IVA", nullptr},
    {22, {280, 230, 171, 24}, 16, "C. F.:", {230, 230, 48, 24}, "CODICE FISCALE", nullptr},
    {1, {79, 263, 113, 24}, 16, "Cell:", {4, 263, 72, 24}, "CELLULARE", nullptr},
    {6, {280, 263, 171, 24}, 16, "Fax :", {230, 263, 48, 24}, "FAX", nullptr},
    {19, {79, 296, 372, 24}, 50, "E-mail:", {4, 296, 72, 24}, "E-MAIL", nullptr},
    {9, {511, 10, 285, 308}, 0, "NOTE:", {458, 10, 50, 24}, "NOTE", nullptr},
};
constexpr QRect SearchLabel{4, 8, 72, 23};
constexpr QRect Text7{79, 8, 266, 23};
constexpr QRect Command2{352, 8, 98, 50};
constexpr int NavigationTop = 36;
constexpr QSize NavigationButton{54, 27};
// Index 1 has no entry, so Command11[1] stays nullptr. Each index is both the button's slot and
// the value Navigate switches on.
constexpr std::pair<int, int> Navigation[] = {{0, 79}, {2, 136}, {3, 193}, {4, 250}}; // index, x
constexpr ButtonPlace Commands[] = {
    {&FClienti::XPButton2, "XPButton2", "NUOVO", {14, 334, 106, 86}},
    {&FClienti::XPButton1, "XPButton1", "SALVA", {149, 334, 106, 86}},
    {&FClienti::CmdDelete, "CmdDelete", "ELIMINA", {284, 334, 106, 86}},
    {&FClienti::Command1, "Command1", "STAMPA", {420, 334, 106, 86}},
    // The caption takes two lines: one is wider than the button.
    {&FClienti::Command3, "Command3", "STAMPA\nPRIVACY", {555, 334, 106, 86}},
    {&FClienti::CmdClose, "CmdClose", "FINE", {690, 334, 106, 86}},
};
} // namespace Place

// Slots in txtFields that the code below reaches directly; each matches an index in Place::Boxes.
constexpr int kCompanyName = 8;
constexpr int kNotes = 9;
constexpr int kVatNumber = 11;

// Linear search of Place::Boxes; gives "" for an index with no box.
const char* boxName(int index)
{
    for (const BoxPlace& box : Place::Boxes)
        if (box.index == index)
            return box.name;
    return "";
}

// Dereferences result.error, so it is called only for a save that failed. For each ClientFields
// entry whose column matches result.column, the box name goes in parentheses: a failure on the VAT
// column adds " (PARTITA IVA)". "\r" starts a new line in the message.
QString notSavedMessage(const ClientSaveResult& result)
{
    QString message = QStringLiteral("IL CLIENTE NON E' STATO SALVATO: ") + FailureCause(*result.error);
    for (const ClientField& field : ClientFields())
        if (result.column == QLatin1String(field.column))
            message += QStringLiteral(" (") + QString::fromUtf8(boxName(field.box)) + u')';
    if (result.error->number() == DbCode::RowChanged)
        return message + QStringLiteral(".\rI dati inseriti sono ancora nella scheda: premere SALVA per "
                                        "registrarli al posto di quelli attuali.");
    return message + QStringLiteral(".\rI dati inseriti sono ancora nella scheda.");
}

// AskBox with every button caption empty, used for plain notices; its answer is not read.
void tell(const QString& message)
{
    AskBox(message, QString(), QString(), QString(), QString());
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint shows a title bar without close, minimise or
// maximise buttons.
FClienti::FClienti(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FClienti"));
    setWindowTitle(QStringLiteral("CLIENTI"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    auto rightLabel = [this](const QString& caption, const QRect& place) {
        QLabel* label = Controls::newLabel(this, caption, place);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    rightLabel(QStringLiteral("RICERCA:"), Place::SearchLabel);
    Text7 = Controls::newTextBox(this, QStringLiteral("Text7"), Place::Text7);
    Text7->setToolTip(QStringLiteral("Digitare parte del nome ed INVIO per ricercare il cliente"));
    installUpperCase(Text7);
    // Through eventFilter the search box also selects its text when it gets the focus.
    Text7->installEventFilter(this);
    connect(Text7, &QLineEdit::returnPressed, this, &FClienti::FindClient);

    // Each new control is chained after previous, so the tab order follows creation order,
    // starting from the search box.
    QWidget* previous = Text7;
    for (const BoxPlace& box : Place::Boxes) {
        const QString name = QStringLiteral("txtFields(%1)").arg(box.index);
        // Only the notes box is a multi-line text area; every other index gets a one-line box.
        QWidget* control = box.index == kNotes
                               ? static_cast<QWidget*>(Controls::newTextArea(this, name, box.place, box.maxLength))
                               : Controls::newTextBox(this, name, box.place, box.maxLength);
        if (box.tooltip)
            control->setToolTip(QString::fromUtf8(box.tooltip));
        if (box.caption) {
            QLabel* label = rightLabel(QString::fromLatin1(box.caption), box.label);
            if (box.index == 6) // "Fax :" is the one smaller caption
                label->setFont(Theme::font(8.25));
        }
        // Enter moves the focus on as Tab does; the filter gives the focus selection and, for the
        // company name, the quote block.
        installEnterAsTab(control);
        control->installEventFilter(this);
        setTabOrder(previous, control);
        previous = control;
        // Indexes with no entry in Place::Boxes stay nullptr, so code that loops over txtFields
        // has to skip them.
        txtFields[size_t(box.index)] = control;
    }
    // The company name is upper-cased like the search box; the other data boxes keep the case as
    // typed.
    installUpperCase(txtFields[kCompanyName]);

    QFont navigationFont(QStringLiteral("MS Sans Serif"));
    navigationFont.setPointSizeF(9.75);
    navigationFont.setBold(true);
    // Indexed like Command11; the empty text at index 1 is never used, because Place::Navigation
    // has no index 1.
    const char* const arrows[] = {"<<", "", "<", ">", ">>"};
    for (const auto& [index, x] : Place::Navigation) {
        QPushButton* button = Controls::newButton(
            this, QStringLiteral("Command11(%1)").arg(index), QLatin1String(arrows[index]),
            QRect(QPoint(x, Place::NavigationTop), Place::NavigationButton), Theme::ButtonRed, navigationFont);
        // index is captured by value, so each arrow passes its own slot to Navigate.
        connect(button, &QPushButton::clicked, this, [this, index] { Navigate(index); });
        setTabOrder(previous, button);
        previous = button;
        Command11[size_t(index)] = button;
    }

    Command2 = Controls::newButton(this, QStringLiteral("Command2"), QStringLiteral("RICERCA"), Place::Command2,
                                   Theme::ButtonRed, Theme::font(9.75));
    for (const ButtonPlace& entry : Place::Commands)
        this->*entry.control = Controls::newButton(this, QLatin1String(entry.name), QLatin1String(entry.caption),
                                                   entry.place, Theme::ButtonRed, Theme::font(9.75));
    // After the arrows, Tab runs through search, print, close, delete, new, save and privacy,
    // which is not the left-to-right order of the buttons.
    for (QPushButton* button : {Command2, Command1, CmdClose, CmdDelete, XPButton2, XPButton1, Command3}) {
        setTabOrder(previous, button);
        previous = button;
    }

    connect(Command2, &QPushButton::clicked, this, &FClienti::FindClient);
    connect(XPButton2, &QPushButton::clicked, this, &FClienti::NewClient);
    connect(XPButton1, &QPushButton::clicked, this, &FClienti::SaveClient);
    connect(CmdDelete, &QPushButton::clicked, this, &FClienti::DeleteClient);
    connect(Command1, &QPushButton::clicked, this, &FClienti::PrintWindow);
    connect(Command3, &QPushButton::clicked, this, &FClienti::PrintPrivacy);
    // Calls done directly, because reject does nothing.
    connect(CmdClose, &QPushButton::clicked, this, [this] { done(Accepted); });

    // The table must be open before the first search, which reads Session().Clients.
    OpenClients();
    FindClient();
    Text7->setFocus();
    Theme::centreOnScreen(this);
}

bool FClienti::eventFilter(QObject* watched, QEvent* event)
{
    // A box selects its whole text whenever it gets the focus, also by a click; the selection
    // waits for the click's own handling, which would clear it.
    if (event->type() == QEvent::FocusIn) {
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, lines, &QPlainTextEdit::selectAll);
    }
    // The company name takes no double quote.
    if (event->type() == QEvent::KeyPress && watched == txtFields[kCompanyName] &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("\""))
        return true;
    // Events not swallowed above reach the box as usual.
    return QDialog::eventFilter(watched, event);
}

// Opens CLIENTI into the session's recordset, ordered by surname and then first name; the result
// of attempt is not checked here.
void FClienti::OpenClients()
{
    SessionState& s = Session();
    attempt([&] { OpenTable(s.Clients, s.Connection, QStringLiteral("CLIENTI"), QStringLiteral("Cognome, Nome")); });
}

// Empties every data box and skips the nullptr slots.
void FClienti::ClearClient()
{
    for (QWidget* box : txtFields)
        if (box)
            Controls::setTextOf(box, QString());
}

// Clears first, then writes each ClientFields box from the current row's column texts.
void FClienti::ShowClient()
{
    ClearClient();
    const ClientTexts texts = ReadClient(Session().Clients);
    for (const ClientField& field : ClientFields())
        Controls::setTextOf(txtFields[size_t(field.box)], texts.value(QLatin1String(field.column)));
}

// The leading :: calls the free FindClient, not this member of the same name.
void FClienti::FindClient()
{
    // A search that finds nothing leaves the boxes as they are, with no client current.
    if (::FindClient(Session().Clients, Text7->text()))
        ShowClient();
}

// 0 goes to the first client, 2 to the previous, 3 to the next, 4 to the last. Previous and next
// stop at the ends: on the first client MovePrevious sets Bof and MoveFirst moves back onto it. An
// empty list moves nothing.
void FClienti::Navigate(int index)
{
    DbRecordset& clients = Session().Clients;
    const auto error = attempt([&] {
        if (clients.RecordCount() <= 0)
            return;
        switch (index) {
        case 0:
            clients.MoveFirst();
            break;
        case 2:
            clients.MovePrevious();
            if (clients.Bof())
                clients.MoveFirst();
            break;
        case 3:
            clients.MoveNext();
            if (clients.Eof())
                clients.MoveLast();
            break;
        case 4:
            clients.MoveLast();
            break;
        }
    });
    // A failure with no current row is not reported. ShowClient still runs after any failure, so
    // the boxes show where the recordset stands.
    if (error && error->number() != DbCode::NoCurrentRow)
        tell(QStringLiteral("IMPOSSIBILE LEGGERE I CLIENTI: ") + FailureCause(*error) + u'.');
    ShowClient();
}

// Starts a new row on the recordset with the boxes empty; the row is stored only by SALVA.
void FClienti::NewClient()
{
    ClearClient();
    attempt([] { Session().Clients.AddNew(); });
    txtFields[kCompanyName]->setFocus();
}

// Only the VAT number box is checked.
void FClienti::SaveClient()
{
    // It may warn; the save goes on whatever the answer.
    CheckTaxNumber(Controls::textOf(txtFields[kVatNumber]));

    ClientTexts texts;
    for (const ClientField& field : ClientFields())
        texts.insert(QLatin1String(field.column), Controls::textOf(txtFields[size_t(field.box)]));
    const ClientSaveResult result = ::SaveClient(Session().Clients, texts);
    if (!result.saved)
        tell(notSavedMessage(result));
}

// The client stays untouched when AskBox returns 2.
void FClienti::DeleteClient()
{
    if (AskBox(QStringLiteral("Elimino il cliente ?"), QStringLiteral("SI"), QStringLiteral("NO"), QString(),
               QString()) == 2)
        return;
    DbRecordset& clients = Session().Clients;
    // With no client current there is nothing to delete, and the register shows where it stands.
    const auto error = attempt([&] { clients.Delete(); });
    if (error && error->number() != DbCode::NoCurrentRow) {
        tell(QStringLiteral("IL CLIENTE NON E' STATO ELIMINATO: ") + FailureCause(*error) + u'.');
        return;
    }
    // Moves to the next client, or to the last when past the end, so deleting the last client
    // shows the one before it. Each step has its own attempt, so the Eof check runs even if
    // MoveNext fails.
    attempt([&] { clients.MoveNext(); });
    attempt([&] {
        if (clients.Eof())
            clients.MoveLast();
    });
    ShowClient();
}

// Goes through CurrentWindowPrinter, so an installed printer takes the place of the system's.
void FClienti::PrintWindow()
{
    CurrentWindowPrinter().Print(*this);
}

void FClienti::PrintPrivacy()
{
    // Each of the three outcomes ends with its own message or notice.
    switch (PrintPrivacyConsent()) {
    case PrivacyOutcome::Printed:
        TellUnshownDocument();
        return;
    case PrivacyOutcome::NoName:
        tell(QStringLiteral("IL MODULO PRIVACY NON PUO' ESSERE STAMPATO: MANCANO LA DITTA E IL COGNOME DEL "
                            "CLIENTE.\rInserire almeno uno dei due e premere SALVA prima di stampare."));
        return;
    case PrivacyOutcome::NotMade:
        tell(QStringLiteral("IL MODULO PRIVACY NON E' STATO CREATO: IMPOSSIBILE SCRIVERE NELLA CARTELLA "
                            "ARCHIVIO \"%1\".")
                 .arg(Session().ArchivePath));
        return;
    }
}
