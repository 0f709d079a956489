/*
 * Builds and runs the company header dialog: one-line and multi-line boxes at fixed places, a logo
 * picture, a tax-regime list, a privacy-form check and two buttons. The constructor makes the
 * boxes in focus order and records for each one the caption that messages use. It then loads the
 * header row into m_header, keyed by the session connection, and ShowValues fills the boxes. SALVA
 * collects the boxes with TypedValues and hands them to m_header.save. A stored row updates the
 * session's archive folder, announces the change and closes the form; a merge, a deleted row or a
 * refused write keeps the form open with a message.
 */
#include "gui/company/Intest.h"

#include "core/company/CompanyHeader.h"
#include "core/sales/Invoice.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "core/shell/TableChanges.h"
#include "gui/clients/CheckTaxNumber.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Places at 96 dpi.
namespace Place {
// Sizes and places are in pixels; setFixedSize keeps the window from being resized.
constexpr QSize Window{743, 552};
constexpr QRect Image4{374, 23, 362, 165};
constexpr QRect cmdUpdate{3, 493, 76, 49};
constexpr QRect Command9{658, 493, 76, 49};
constexpr QRect cmbRegimeFiscale{90, 513, 280, 24};
constexpr QRect chkPrivacyGDPR{385, 513, 265, 24};
// Each caption stands this far above its box, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

// The box's maximum number of characters, as the header's columns give it; 0 for none.
int limitOf(const char* control)
{
    // The first field whose control name matches wins. qstrcmp compares byte by byte, so the case
    // of the name matters.
    for (const HeaderField& field : CompanyHeaderFields())
        if (qstrcmp(field.control, control) == 0)
            return field.limit;
    return 0;
}

// The message for a save refused before the row reached the database; the form stays open.
QString notSavedMessage(const DbError& error)
{
    // Only two database codes get a sentence of their own; any other code puts the FailureCause
    // text between the two fixed sentences.
    switch (error.number()) {
    case DbCode::ValueTooLong:
        return QStringLiteral("Errore nella dimensione del campo: Sintetizzare o inserire il campo");
    case DbCode::ConnectionFailed:
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: IL COLLEGAMENTO AL DATABASE NON E' "
                              "DISPONIBILE.\rI dati inseriti sono ancora nella scheda.");
    default:
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: ") + FailureCause(error) +
               QStringLiteral(".\rI dati inseriti sono ancora nella scheda.");
    }
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without a close button.
Intest::Intest(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_header(CompanyHeaderBinding())
{
    setObjectName(QStringLiteral("Intest"));
    setWindowTitle(QStringLiteral("INTESTAZIONE AZIENDA"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    // The caption's rectangle has zero size; only its top-left corner, LabelRise pixels above the
    // box, is given.
    auto caption = [this](const char* text, const QRect& box) {
        Controls::newLabel(this, QLatin1String(text), QRect(box.left(), box.top() - Place::LabelRise, 0, 0));
    };
    // A message names a box by its caption; a box without a caption of its own by the one over
    // its neighbour.
    QString shared;
    // chopped(1) drops the caption's trailing colon and toUpper capitalises it, so "Nr. Telefono:"
    // gives "NR. TELEFONO". A call without a label reuses the last caption, so Text2 and Text3 are
    // named "NR. TELEFONO" and Text5 "NR. CELLULARE". The order of the calls below therefore
    // decides the names.
    auto name = [&](const char* box, const char* label) {
        if (label)
            shared = QString::fromLatin1(label).chopped(1).toUpper();
        m_captions.insert(QLatin1String(box), shared);
    };
    // Boxes are made in focus order. Enter moves on from every one-line box.
    auto line = [&](const char* box, const QRect& place, const char* label = nullptr) {
        // Each one-line box gets its column's limit and Enter-as-Tab, and has this form as its
        // event filter, so eventFilter sees every focus it gets.
        QLineEdit* control = Controls::newTextBox(this, QLatin1String(box), place, limitOf(box));
        installEnterAsTab(control);
        control->installEventFilter(this);
        if (label)
            caption(label, place);
        name(box, label);
        return control;
    };
    // Only Text21 gets Enter-as-Tab; in the other text areas Enter is left to the area itself.
    auto lines = [&](const char* box, const QRect& place, const char* label, bool enterAsTab) {
        QPlainTextEdit* control = Controls::newTextArea(this, QLatin1String(box), place, limitOf(box));
        if (enterAsTab)
            installEnterAsTab(control);
        caption(label, place);
        name(box, label);
        return control;
    };
    // The txtFields indices follow the control names, not the focus order, and index 7 is not
    // filled here.
    txtFields[1] = line("txtFields(1)", {3, 23, 358, 24}, "Intestazione:");
    txtFields[8] = line("txtFields(8)", {3, 71, 358, 24}, "Titolare:");
    txtFields[2] = line("txtFields(2)", {3, 117, 358, 24}, "Indirizzo:");
    txtFields[3] = line("txtFields(3)", {3, 163, 53, 24}, "Cap:");
    txtFields[4] = line("txtFields(4)", {61, 163, 265, 24}, "Citta:");
    txtFields[5] = line("txtFields(5)", {331, 163, 30, 24}, "Pr:");
    txtFields[6] = line("txtFields(6)", {3, 214, 119, 24}, "Partita Iva:");
    txtFields[0] = line("txtFields(0)", {132, 214, 174, 24}, "Codice Fiscale:");
    Text1 = line("Text1", {3, 259, 108, 24}, "Nr. Telefono:");
    Text2 = line("Text2", {116, 259, 108, 24});
    Text3 = line("Text3", {230, 259, 108, 24});
    Text4 = line("Text4", {367, 259, 105, 24}, "Nr. Cellulare:");
    Text5 = line("Text5", {478, 259, 105, 24});
    Text6 = line("Text6", {610, 259, 116, 24}, "Fax:");
    Text8 = line("Text8", {3, 307, 358, 24}, "Sito internet:");
    Text7 = line("Text7", {367, 307, 358, 24}, "E-mail:");
    Text23 = line("Text23", {4, 357, 358, 24}, "Luogo cons.ne Doc.Fiscali:");
    Text21 = lines("Text21", {3, 409, 358, 24}, "Note Giornaliere:", true);
    Text12 = lines("Text12", {367, 409, 358, 24}, "Percorso Archivio:", false);
    Text34 = line("Text34", {367, 357, 358, 24}, "Responsabile Privacy:");
    Text9 = lines("Text9", {3, 459, 226, 24}, "Nome Mittente:", false);
    Text10 = lines("Text10", {235, 459, 226, 24}, "E-mail Mittente:", false);
    Text11 = lines("Text11", {468, 459, 266, 24}, "SMTP:", false);

    // The logo is stretched to fill the whole 362 by 165 box.
    Image4 = Controls::newLabel(this, QString(), Place::Image4);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image4->setScaledContents(true);
    caption("LOGO AZIENDA:", Place::Image4);

    cmdUpdate = Controls::newButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("SALVA"), Place::cmdUpdate,
                                    Theme::Pink, font());
    Command9 = Controls::newButton(this, QStringLiteral("Command9"), QStringLiteral("FINE"), Place::Command9,
                                   Theme::Pink, font());
    // The button text is set to black over the pink buttons.
    for (QPushButton* button : {cmdUpdate, Command9}) {
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
    }

    // Each item shows "code - caption" and carries the bare code as its data; ShowValues looks the
    // code up with findData, and TypedValues stores it.
    cmbRegimeFiscale = new QComboBox(this);
    cmbRegimeFiscale->setObjectName(QLatin1String(TaxRegimeBox));
    cmbRegimeFiscale->setGeometry(Place::cmbRegimeFiscale);
    for (const InvoiceCode& regime : TaxRegimes())
        cmbRegimeFiscale->addItem(
            QStringLiteral("%1 - %2").arg(QLatin1String(regime.code), QString::fromUtf8(regime.caption)),
            QLatin1String(regime.code));
    caption("Regime fiscale (fatture):", Place::cmbRegimeFiscale);
    // The regime list is not made by the line or lines helpers, so its message name is stored here
    // directly.
    m_captions.insert(QLatin1String(TaxRegimeBox), QStringLiteral("REGIME FISCALE"));
    chkPrivacyGDPR = new QCheckBox(QStringLiteral("Informativa Reg. UE 2016/679"), this);
    chkPrivacyGDPR->setObjectName(QLatin1String(PrivacyFormBox));
    chkPrivacyGDPR->setGeometry(Place::chkPrivacyGDPR);
    chkPrivacyGDPR->setToolTip(QStringLiteral("STAMPA PRIVACY stampa l'informativa e il consenso secondo il GDPR; "
                                              "senza la spunta, il modulo delle versioni precedenti"));
    caption("Modulo privacy:", Place::chkPrivacyGDPR);
    m_captions.insert(QLatin1String(PrivacyFormBox), QStringLiteral("MODULO PRIVACY"));

    // The form's own order first; the two choices come after it.
    const std::array<QWidget*, 23> focusOrder = boxes();
    // Chains the 23 boxes pairwise, which takes 22 calls; the buttons and then the two choices
    // follow the last box.
    for (size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    setTabOrder(focusOrder.back(), cmdUpdate);
    setTabOrder(cmdUpdate, Command9);
    setTabOrder(Command9, cmbRegimeFiscale);
    setTabOrder(cmbRegimeFiscale, chkPrivacyGDPR);
    connect(cmdUpdate, &QPushButton::clicked, this, &Intest::SaveCompanyHeader);
    // FINE calls done directly rather than reject.
    connect(Command9, &QPushButton::clicked, this, [this] { done(Rejected); });

    // The row is loaded before the first box takes the focus.
    LoadCompanyHeader();
    txtFields[1]->setFocus();
    Theme::centreOnScreen(this);
}

// Gives the order of the tab chain and the set of boxes that boxOf searches; its 23 entries must
// match the array size.
std::array<QWidget*, 23> Intest::boxes() const
{
    return {txtFields[1], txtFields[8], txtFields[2], txtFields[3], txtFields[4], txtFields[5],
            txtFields[6], txtFields[0], Text1,        Text2,        Text3,        Text4,
            Text5,        Text6,        Text8,        Text7,        Text23,       Text21,
            Text12,       Text34,       Text9,        Text10,       Text11};
}

// Returns null when no box in boxes() carries the field's control name; the regime list and the
// privacy check are not in it.
QWidget* Intest::boxOf(const HeaderField& field) const
{
    for (QWidget* box : boxes())
        if (box->objectName() == QLatin1String(field.control))
            return box;
    return nullptr;
}

// Return and Enter that reach the dialog are dropped, so QDialog cannot press a default button
// with them.
void Intest::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// The filter is installed only by the line helper, so the watched object is always a QLineEdit
// here.
bool Intest::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    if (std::find(txtFields.begin(), txtFields.end(), box) != txtFields.end()) {
        // A txtFields box selects its whole text whenever it gets the focus, also by a click;
        // the selection waits for the click's own handling, which would clear it.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
    // The other boxes keep their text unselected when Tab or Enter reaches them, so that a
    // typed key does not replace it; the line edit would select it all.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // The copy is sent with OtherFocusReason and passes through this filter again, which returns
    // false for it, and the line edit does not select its text for that reason. Returning true
    // drops the original Tab event.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &plain);
        return true;
    }
    return false;
}

void Intest::LoadCompanyHeader()
{
    const DbConnection& connection = Session().Connection;
    // The header's key is looked up on the same connection that opens the row.
    attempt([&] { m_header.open(connection, CompanyHeaderKey(connection)); });
    ShowValues(m_header.read());
    // No picture when the file is missing or unreadable: the box stays empty.
    Image4->setPixmap(QPixmap(Session().ArchivePath + QStringLiteral("LOGO.BMP")));
}

// Each header field's value, found under its control name, is written into its box as text.
void Intest::ShowValues(const ShownValues& values)
{
    for (const HeaderField& field : CompanyHeaderFields())
        Controls::setTextOf(boxOf(field), values.value(QLatin1String(field.control)).toString());
    // A header not stored yet starts with the ordinary regime and the current privacy notice.
    const int regime = cmbRegimeFiscale->findData(values.value(QLatin1String(TaxRegimeBox)).toString());
    // findData gives -1 for a code that is absent or not in the list, and std::max turns that into
    // 0, the first item.
    cmbRegimeFiscale->setCurrentIndex(std::max(regime, 0));
    // A missing value reads as true.
    chkPrivacyGDPR->setChecked(values.value(QLatin1String(PrivacyFormBox), true).toBool());
}

// Uses the same keys that ShowValues reads, so values shown and then saved unchanged come back
// under the same names; the privacy choice is stored as a bool.
ShownValues Intest::TypedValues() const
{
    ShownValues typed;
    for (const HeaderField& field : CompanyHeaderFields())
        typed.insert(QLatin1String(field.control), Controls::textOf(boxOf(field)));
    typed.insert(QLatin1String(TaxRegimeBox), cmbRegimeFiscale->currentData().toString());
    typed.insert(QLatin1String(PrivacyFormBox), chkPrivacyGDPR->isChecked());
    return typed;
}

// txtFields[6] is the Partita Iva box.
void Intest::SaveCompanyHeader()
{
    // It may warn; the save goes on whatever the answer.
    CheckTaxNumber(txtFields[6]->text());

    const ShownRow::Outcome outcome = m_header.save(Session().Connection, TypedValues());
    switch (outcome.kind) {
    case ShownRow::Outcome::Done:
        // The documents go into the new folder only once the header that names it is stored.
        Session().ArchivePath = ArchiveFolder(Text12->toPlainText());
        // Other windows learn of the change by the table name "intesta" and the row's key.
        Changes().announce(QStringLiteral("intesta"), m_header.key());
        done(Accepted);
        return;
    case ShownRow::Outcome::Merged: {
        // The boxes show the merged row; each conflicting field is named by its caption, and a
        // field without one gives an empty name.
        ShowValues(outcome.merged.shown);
        QStringList captions;
        for (const QString& box : outcome.merged.conflicts)
            captions << m_captions.value(box);
        AskBox(RowMergedMessage(captions), QString(), QString(), QString(), QString());
        return;
    }
    // The typed values stay in the boxes, and pressing SALVA again tries the save once more.
    case ShownRow::Outcome::Gone:
        AskBox(QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: E' STATA ELIMINATA DA UN'ALTRA POSTAZIONE.\r"
                              "I dati inseriti sono ancora nella scheda: premere SALVA per registrarli."),
               QString(), QString(), QString(), QString());
        return;
    case ShownRow::Outcome::Refused:
        AskBox(notSavedMessage(*outcome.error), QString(), QString(), QString(), QString());
        return;
    }
}
