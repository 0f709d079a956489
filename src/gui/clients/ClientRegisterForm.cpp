/*
 * Builds the client register dialog and ties its boxes to a client binding, m_client, over a
 * client list, m_list. One table of BoxPlace entries drives the creation, tab order, showing and
 * reading of every box: each entry names its txtFields slot, the ShownClient member it shows, its
 * place and its caption. m_position is the current row of m_list. Search and navigation pick a
 * row, and ShowClient opens its key into m_client and fills the boxes. Save and delete pass the
 * typed values to m_client and act on its outcome; a change is announced for CLIENTI, and any
 * CLIENTI announcement requeries the list. CloseForm asks about unsaved edits before ending the
 * dialog.
 */
#include "gui/clients/ClientRegisterForm.h"

#include "core/clients/ClientRegister.h"
#include "core/clients/PrivacyConsent.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/CheckTaxNumber.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/shell/WindowPrinter.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// index is both the txtFields slot and the number in the object name "txtFields(n)". value points
// to a ShownClient member, so the same table fills the boxes and reads them back.
struct BoxPlace {
    int index;
    QString ShownClient::*value;
    QRect place;
    int maxLength;       // 0: no limit
    const char* caption; // the label left of the box; nullptr for none
    QRect label;
    const char* name; // how a message names the box
    const char* tooltip;
};

// control is the member the new button is stored into through this->*control.
struct ButtonPlace {
    QPushButton* ClientRegisterForm::*control;
    const char* name;
    const char* caption;
    QRect place;
};

const char* const kHolderTip =
    "Nome del titolare o dell'Amministratore per le società se diverso dalla Ragione sociale";

// Places at 96 dpi; the boxes in tab order.
namespace Place {
// 433 pixels high, and a row for the electronic invoice under the commands.
constexpr QSize Window{806, 462};
// The order of the entries is the tab order, not the slot order: surname comes first but goes in
// slot 16. Slot 9 (notes) becomes a text area, slot 6 (fax) gets a smaller caption font, and slot
// 8 (company name) is filtered by eventFilter. Slots not listed in either table stay null, and
// ClearClient skips them.
constexpr BoxPlace Boxes[] = {
    {16, &ShownClient::surname, {79, 67, 184, 24}, 50, "Cognome:", {4, 67, 72, 24}, "COGNOME", kHolderTip},
    {2, &ShownClient::name, {266, 67, 184, 24}, 50, nullptr, {}, "NOME", kHolderTip},
    {8, &ShownClient::companyName, {79, 100, 372, 24}, 50, "Ditta:", {4, 100, 72, 24}, "DITTA", nullptr},
    {17, &ShownClient::address, {79, 132, 372, 24}, 50, "Indirizzo:", {4, 132, 72, 24}, "INDIRIZZO", nullptr},
    {3,
     &ShownClient::city,
     {79, 165, 372, 24},
     50,
     "Citta:",
     {4, 165, 72, 24},
     "CITTA",
     "Nome del comune di residenza del cliente"},
    {0,
     &ShownClient::postalCode,
     {79, 198, 76, 24},
     5,
     "Cap:",
     {4, 198, 72, 24},
     "CAP",
     "Numero di codice avviamento postale"},
    {12,
     &ShownClient::province,
     {200, 198, 68, 24},
     4,
     "Prov:",
     {156, 198, 42, 24},
     "PROVINCIA",
     "Indicazione della provincia"},
    {13, &ShownClient::phone, {339, 198, 113, 24}, 16, "Telefono:", {270, 198, 67, 24}, "TELEFONO", nullptr},
    {11, &ShownClient::vatNumber, {79, 230, 113, 24}, 11, "P. Iva:", {4, 230, 72, 24}, "PARTITA IVA", nullptr},
    {22, &ShownClient::fiscalCode, {280, 230, 171, 24}, 16, "C. F.:", {230, 230, 48, 24}, "CODICE FISCALE", nullptr},
    {1, &ShownClient::mobile, {79, 263, 113, 24}, 16, "Cell:", {4, 263, 72, 24}, "CELLULARE", nullptr},
    {6, &ShownClient::fax, {280, 263, 171, 24}, 16, "Fax :", {230, 263, 48, 24}, "FAX", nullptr},
    {19, &ShownClient::email, {79, 296, 372, 24}, 50, "E-mail:", {4, 296, 72, 24}, "E-MAIL", nullptr},
    {9, &ShownClient::notes, {511, 10, 285, 308}, 0, "NOTE:", {458, 10, 50, 24}, "NOTE", nullptr},
};
// After the commands in the tab order, so that the register's own order stays as it is.
constexpr BoxPlace InvoiceBoxes[] = {
    {23,
     &ShownClient::recipientCode,
     {79, 428, 113, 24},
     7,
     "SDI:",
     {4, 428, 72, 24},
     "CODICE DESTINATARIO",
     "Codice destinatario delle fatture elettroniche (7 caratteri); vuoto o 0000000 se il cliente non ne ha uno"},
    {24,
     &ShownClient::pec,
     {280, 428, 516, 24},
     100,
     "PEC:",
     {230, 428, 48, 24},
     "PEC",
     "Posta elettronica certificata a cui il Sistema di Interscambio recapita le fatture, per chi non ha un codice"},
};
constexpr QRect SearchLabel{4, 8, 72, 23};
constexpr QRect searchBox{79, 8, 266, 23};
constexpr QRect searchButton{352, 8, 98, 50};
constexpr int NavigationTop = 36;
constexpr QSize NavigationButton{54, 27};
// Each pair is a slot of navigationButtons and an x. The slots are 0, 2, 3 and 4, and the same
// numbers appear in the object names "Command11(n)".
constexpr std::pair<int, int> Navigation[] = {{0, 79}, {2, 136}, {3, 193}, {4, 250}}; // index, x
// The buttons are created in this order, but their tab order comes from the list in the
// constructor.
constexpr ButtonPlace Commands[] = {
    {&ClientRegisterForm::newButton, "XPButton2", "NUOVO", {14, 334, 106, 86}},
    {&ClientRegisterForm::saveButton, "XPButton1", "SALVA", {149, 334, 106, 86}},
    {&ClientRegisterForm::deleteButton, "CmdDelete", "ELIMINA", {284, 334, 106, 86}},
    {&ClientRegisterForm::printButton, "Command1", "STAMPA", {420, 334, 106, 86}},
    // The caption takes two lines: one is wider than the button.
    {&ClientRegisterForm::privacyButton, "Command3", "STAMPA\nPRIVACY", {555, 334, 106, 86}},
    {&ClientRegisterForm::closeButton, "CmdClose", "FINE", {690, 334, 106, 86}},
};
} // namespace Place

// The slots that need handling of their own: company name (uppercase, no double quote), notes
// (text area) and recipient code (uppercase).
constexpr int kCompanyName = 8;
constexpr int kNotes = 9;
constexpr int kRecipientCode = 23;

const QString kClients = QStringLiteral("CLIENTI");

// Every box of a client, those of the electronic invoice last.
const std::array<BoxPlace, std::size(Place::Boxes) + std::size(Place::InvoiceBoxes)>& allBoxes()
{
    // Built once, on the first call. The inner copy returns the end of the Boxes part, which
    // becomes the destination of the InvoiceBoxes copy.
    static const auto all = [] {
        std::array<BoxPlace, std::size(Place::Boxes) + std::size(Place::InvoiceBoxes)> boxes{};
        std::copy(std::begin(Place::InvoiceBoxes), std::end(Place::InvoiceBoxes),
                  std::copy(std::begin(Place::Boxes), std::end(Place::Boxes), boxes.begin()));
        return boxes;
    }();
    return all;
}

// How a message names the box of a field: "TELEFONO" for Telefono.
QString captionOf(const QString& field)
{
    // A linear scan over every box. A field that no box shows is returned as it came.
    for (const BoxPlace& place : allBoxes())
        if (field == FieldName(place.value))
            return QString::fromUtf8(place.name);
    return field;
}

QString notSavedMessage(const ShownRow<ShownClient>::Outcome& outcome)
{
    // For a refusal on the phone field, this gives the cause followed by " (TELEFONO)", then the
    // closing sentence.
    QString message = QStringLiteral("IL CLIENTE NON E' STATO SALVATO: ") + FailureCause(*outcome.error);
    if (!outcome.field.isEmpty())
        message += QStringLiteral(" (") + captionOf(outcome.field) + u')';
    return message + QStringLiteral(".\rI dati inseriti sono ancora nella scheda.");
}

// With no client shown there is nothing to delete or print: the boxes may hold a new client
// being typed, or what a search that found nothing left there.
QString noClientMessage(const QString& what)
{
    // For example, "DA ELIMINARE" gives "NESSUN CLIENTE SELEZIONATO DA ELIMINARE." followed by the
    // hint.
    return QStringLiteral(
               "NESSUN CLIENTE SELEZIONATO %1.\rScegliere il cliente con RICERCA o con i pulsanti << < > >>.")
        .arg(what);
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the default window
// buttons, so the dialog ends through FINE and CloseForm.
ClientRegisterForm::ClientRegisterForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_client(ClientBinding())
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
    searchBox = Controls::newTextBox(this, QStringLiteral("Text7"), Place::searchBox);
    searchBox->setToolTip(QStringLiteral("Digitare parte del nome ed INVIO per ricercare il cliente"));
    installUpperCase(searchBox);
    installSelectAllOnArrival(searchBox);
    connect(searchBox, &QLineEdit::returnPressed, this, &ClientRegisterForm::FindClient);

    // previous is the last control in the tab chain; every box and button created afterwards is
    // linked after it.
    QWidget* previous = searchBox;
    const auto addBox = [&](const BoxPlace& box) {
        const QString name = QStringLiteral("txtFields(%1)").arg(box.index);
        // Only the notes slot becomes a text area; every other box is a one-line box limited to
        // maxLength.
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
        installEnterAsTab(control);
        installSelectAllOnArrival(control);
        setTabOrder(previous, control);
        previous = control;
        txtFields[size_t(box.index)] = control;
    };
    for (const BoxPlace& box : Place::Boxes)
        addBox(box);
    // The company name is uppercase, and eventFilter swallows a typed double quote.
    installUpperCase(txtFields[kCompanyName]);
    txtFields[kCompanyName]->installEventFilter(this);

    QFont navigationFont(QStringLiteral("MS Sans Serif"));
    navigationFont.setPointSizeF(9.75);
    navigationFont.setBold(true);
    std::array<QString, 4> navigationNames;
    std::array<QRect, 4> navigationPlaces;
    for (size_t i = 0; i < navigationNames.size(); ++i) {
        const auto [index, x] = Place::Navigation[i];
        navigationNames[i] = QStringLiteral("Command11(%1)").arg(index);
        navigationPlaces[i] = QRect(QPoint(x, Place::NavigationTop), Place::NavigationButton);
    }
    const auto navigation = Controls::newNavigationButtons(this, navigationNames, navigationPlaces, Theme::ButtonRed,
                                                           navigationFont, [this](Step step) { Navigate(step); });
    for (size_t i = 0; i < navigation.size(); ++i) {
        setTabOrder(previous, navigation[i]);
        previous = navigation[i];
        // navigationButtons is indexed by the slots in Place::Navigation, not by position.
        navigationButtons[size_t(Place::Navigation[i].first)] = navigation[i];
    }

    searchButton = Controls::newButton(this, QStringLiteral("Command2"), QStringLiteral("RICERCA"), Place::searchButton,
                                       Theme::ButtonRed, Theme::font(9.75));
    for (const ButtonPlace& entry : Place::Commands)
        this->*entry.control = Controls::newButton(this, QLatin1String(entry.name), QLatin1String(entry.caption),
                                                   entry.place, Theme::ButtonRed, Theme::font(9.75));
    // Tab order after the navigation buttons: search, print, close, delete, new, save, privacy. It
    // differs from the on-screen order.
    for (QPushButton* button :
         {searchButton, printButton, closeButton, deleteButton, newButton, saveButton, privacyButton}) {
        setTabOrder(previous, button);
        previous = button;
    }
    // The invoice boxes continue the tab chain after privacyButton, so the earlier boxes keep
    // their order.
    for (const BoxPlace& box : Place::InvoiceBoxes)
        addBox(box);
    installUpperCase(txtFields[kRecipientCode]);

    connect(searchButton, &QPushButton::clicked, this, &ClientRegisterForm::FindClient);
    connect(newButton, &QPushButton::clicked, this, &ClientRegisterForm::NewClient);
    connect(saveButton, &QPushButton::clicked, this, &ClientRegisterForm::SaveClient);
    connect(deleteButton, &QPushButton::clicked, this, &ClientRegisterForm::DeleteClient);
    connect(printButton, &QPushButton::clicked, this, &ClientRegisterForm::PrintWindow);
    connect(privacyButton, &QPushButton::clicked, this, &ClientRegisterForm::PrintPrivacy);
    connect(closeButton, &QPushButton::clicked, this, &ClientRegisterForm::CloseForm);
    connect(&Changes(), &TableChanges::changed, this, [this](const QString& table) {
        if (table == kClients)
            RefreshClients();
    });

    OpenClients();
    searchBox->setFocus();
    Theme::centreOnScreen(this);
}

bool ClientRegisterForm::eventFilter(QObject* watched, QEvent* event)
{
    // The company name takes no double quote.
    if (event->type() == QEvent::KeyPress && watched == txtFields[kCompanyName] &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("\""))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ClientRegisterForm::OpenClients()
{
    // Errors from opening the list are not reported here.
    attempt([&] { OpenClientList(m_list, Session().Connection); });
}

void ClientRegisterForm::RefreshClients()
{
    int rows = 0;
    attempt([&] {
        // After the requery, the current client's key picks its new row. If the key is not found,
        // the old position is kept but capped at the row count. For example, position 7 with 5
        // rows left becomes 5, past the last row.
        m_list.Requery();
        rows = m_list.rowCount();
        if (const int row = ClientRowOf(m_list, m_client.key()); row >= 0)
            m_position = row;
    });
    // If the requery fails, rows stays 0, and m_position becomes 0 unless it was already below
    // that.
    m_position = std::min(m_position, rows);
}

void ClientRegisterForm::ClearClient()
{
    for (QWidget* box : txtFields)
        if (box)
            Controls::setTextOf(box, QString());
}

void ClientRegisterForm::ShowClient(int row)
{
    // The boxes and the binding are cleared first, so a negative row leaves an empty form with no
    // client shown.
    ClearClient();
    m_client.clear();
    if (row < 0)
        return;
    // If opening fails, the alert is shown, and the boxes are then still filled from whatever
    // m_client.read() gives.
    if (const auto error = attempt([&] { m_client.open(Session().Connection, ClientKeyAt(m_list, row)); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I CLIENTI: ") + FailureCause(*error) + u'.');
    ShowValues(m_client.read());
}

void ClientRegisterForm::ShowValues(const ShownClient& shown)
{
    // Fills every box, the invoice boxes included, through the member pointer of each entry.
    for (const BoxPlace& place : allBoxes())
        Controls::setTextOf(txtFields[size_t(place.index)], shown.*place.value);
}

ShownClient ClientRegisterForm::TypedValues() const
{
    ShownClient typed;
    // Reads back through the same member pointers, so a new box needs only a table entry.
    for (const BoxPlace& place : allBoxes())
        typed.*place.value = Controls::textOf(txtFields[size_t(place.index)]);
    return typed;
}

void ClientRegisterForm::FindClient()
{
    int rows = 0;
    std::optional<int> found;
    attempt([&] {
        rows = m_list.rowCount();
        // The leading :: calls the free search function, not this member.
        found = ::FindClient(m_list, searchBox->text());
    });
    // With empty search text or an empty list, nothing on screen changes, though the search has
    // already run.
    if (TextOf(searchBox->text()).isEmpty() || rows <= 0)
        return;
    if (found) {
        m_position = *found;
        ShowClient(*found);
        return;
    }
    // The boxes keep what they show, but no client is current: "SALVA" adds them as a new one.
    m_position = rows;
    m_client.clear();
}

void ClientRegisterForm::Navigate(Step step)
{
    int rows = 0;
    // If the row count cannot be read, rows stays 0 and ShowClient(-1) empties the form.
    if (const auto error = attempt([&] { rows = m_list.rowCount(); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I CLIENTI: ") + FailureCause(*error) + u'.');
    if (rows > 0)
        m_position = StepTo(m_position, rows, step);
    ShowClient(rows > 0 ? m_position : -1);
}

void ClientRegisterForm::NewClient()
{
    // Nothing is shown, so the next save adds the typed values as a new client. Focus goes to the
    // company name box.
    ClearClient();
    m_client.clear();
    txtFields[kCompanyName]->setFocus();
}

void ClientRegisterForm::CloseForm()
{
    // The boxes differ from the client shown, or hold a client not yet added.
    if (!ChangedValues(m_client.read(), TypedValues()).isEmpty()) {
        // Stay keeps the dialog open. Save closes it only when SaveClient succeeds. Discard closes
        // it without saving.
        switch (AskSaveChanges()) {
        case UnsavedChanges::Stay:
            return;
        case UnsavedChanges::Save:
            if (!SaveClient())
                return;
            break;
        case UnsavedChanges::Discard:
            break;
        }
    }
    done(Accepted);
}

bool ClientRegisterForm::SaveClient()
{
    // They may warn; the save goes on whatever the answer. A private client has no VAT number.
    const ShownClient typed = TypedValues();
    const QString& vatNumber = typed.vatNumber;
    // The VAT number is checked only when it is not blank. The fiscal code is always passed to
    // CheckFiscalCode.
    if (!vatNumber.trimmed().isEmpty())
        CheckTaxNumber(vatNumber);
    CheckFiscalCode(typed.fiscalCode);

    using Outcome = ShownRow<ShownClient>::Outcome;
    const Outcome outcome = m_client.save(Session().Connection, typed);
    switch (outcome.kind) {
    case Outcome::Done:
        Changes().announce(kClients, m_client.key());
        // Only this outcome returns true, which lets CloseForm go on.
        return true;
    case Outcome::Merged: {
        ShowValues(outcome.merged.shown);
        QStringList captions;
        // Field names are turned into box names, for example "TELEFONO", before the alert.
        for (const QString& field : outcome.merged.conflicts)
            captions << captionOf(field);
        Alert(RowMergedMessage(captions, outcome.merged.theirs));
        return false;
    }
    case Outcome::Gone:
        RefreshClients();
        Alert(QStringLiteral("IL CLIENTE NON E' STATO SALVATO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE.\rI dati "
                             "inseriti sono ancora nella scheda: premere SALVA per registrarli come nuovo cliente."));
        return false;
    case Outcome::Refused:
        Alert(notSavedMessage(outcome));
        return false;
    }
    return false;
}

void ClientRegisterForm::DeleteClient()
{
    if (!m_client.isShown()) {
        Alert(noClientMessage(QStringLiteral("DA ELIMINARE")));
        return;
    }
    // Only answer 2, "NO", cancels; any other answer goes on with the delete.
    if (AskBox(QStringLiteral("Elimino il cliente ?"), QStringLiteral("SI"), QStringLiteral("NO"), QString(),
               QString()) == 2)
        return;
    // Taken before remove, so the announcement gets the deleted client's key.
    const QVariant key = m_client.key();
    using Outcome = ShownRow<ShownClient>::Outcome;
    const Outcome outcome = m_client.remove(TypedValues());
    switch (outcome.kind) {
    case Outcome::Done: {
        // The client that followed the deleted one takes its place, or the last one.
        Changes().announce(kClients, key);
        int rows = 0;
        attempt([&] { rows = m_list.rowCount(); });
        // For example, after deleting the client at position 4 of 5, 4 rows are left and min(4, 3)
        // shows row 3. With no rows left, -1 empties the form.
        ShowClient(std::min(m_position, rows - 1));
        return;
    }
    case Outcome::Merged:
        ShowValues(outcome.merged.shown);
        break;
    case Outcome::Gone:
        RefreshClients();
        break;
    case Outcome::Refused:
        break;
    }
    // The alert shared by Merged, Gone and Refused.
    Alert(QStringLiteral("IL CLIENTE NON E' STATO ELIMINATO: ") + FailureCause(*outcome.error) + u'.');
}

void ClientRegisterForm::PrintWindow()
{
    // Prints this dialog through whichever WindowPrinter Seam currently holds.
    Seam<WindowPrinter>::current().Print(*this);
}

void ClientRegisterForm::PrintPrivacy()
{
    // Built once, and used both when no client is shown and when the print reports NoClient.
    const QString noClient = noClientMessage(QStringLiteral("PER IL MODULO PRIVACY"));
    if (!m_client.isShown()) {
        Alert(noClient);
        return;
    }
    // The shown client's key goes to the privacy form printer, and each outcome gets its own
    // message.
    switch (PrintPrivacyConsent(m_client.key())) {
    case PrivacyOutcome::Printed:
        TellUnshownDocument();
        return;
    case PrivacyOutcome::NoClient:
        Alert(noClient);
        return;
    case PrivacyOutcome::NoName:
        Alert(QStringLiteral("IL MODULO PRIVACY NON PUO' ESSERE STAMPATO: MANCANO LA DITTA E IL COGNOME DEL "
                             "CLIENTE.\rInserire almeno uno dei due e premere SALVA prima di stampare."));
        return;
    case PrivacyOutcome::NotMade:
        Alert(QStringLiteral("IL MODULO PRIVACY NON E' STATO CREATO: IMPOSSIBILE SCRIVERE NELLA CARTELLA "
                             "ARCHIVIO \"%1\".")
                  .arg(Session().ArchivePath));
        return;
    }
}
