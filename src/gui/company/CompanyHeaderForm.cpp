#include "gui/company/CompanyHeaderForm.h"

#include "core/company/CompanyHeader.h"
#include "core/sales/Invoice.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "core/shell/TableChanges.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/CheckTaxNumber.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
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
int limitOf(QString ShownHeader::*value)
{
    for (const HeaderField& field : CompanyHeaderFields())
        if (field.value == value)
            return field.limit;
    return 0;
}

// The message for a save refused before the row reached the database; the form stays open.
QString notSavedMessage(const DbError& error)
{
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

CompanyHeaderForm::CompanyHeaderForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_header(CompanyHeaderBinding())
{
    setObjectName(QStringLiteral("Intest"));
    setWindowTitle(QStringLiteral("INTESTAZIONE AZIENDA"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);
    installEnterPressesNoButton(this);

    auto caption = [this](const char* text, const QRect& box) {
        Controls::newLabel(this, QLatin1String(text), QRect(box.left(), box.top() - Place::LabelRise, 0, 0));
    };
    // A message names a box by its caption; a box without a caption of its own by the one over
    // its neighbour.
    QString shared;
    auto name = [&](QString ShownHeader::*value, const char* label) {
        if (label)
            shared = QString::fromLatin1(label).chopped(1).toUpper();
        m_captions.insert(FieldName(value), shared);
    };
    // Boxes are made in focus order. Enter moves on from every one-line box. The txtFields
    // boxes select their text on arrival; the others keep it unselected when Tab or Enter
    // reaches them.
    auto line = [&](const char* box, QString ShownHeader::*value, const QRect& place, const char* label = nullptr) {
        QLineEdit* control = Controls::newTextBox(this, QLatin1String(box), place, limitOf(value));
        installEnterAsTab(control);
        if (QLatin1String(box).startsWith(QLatin1String("txtFields")))
            installSelectAllOnArrival(control);
        else
            installNoSelectionOnTab(control);
        if (label)
            caption(label, place);
        name(value, label);
        m_boxes.push_back({control, value});
        return control;
    };
    auto lines = [&](const char* box, QString ShownHeader::*value, const QRect& place, const char* label,
                     bool enterAsTab) {
        QPlainTextEdit* control = Controls::newTextArea(this, QLatin1String(box), place, limitOf(value));
        if (enterAsTab)
            installEnterAsTab(control);
        caption(label, place);
        name(value, label);
        m_boxes.push_back({control, value});
        return control;
    };
    using H = ShownHeader;
    txtFields[1] = line("txtFields(1)", &H::name, {3, 23, 358, 24}, "Intestazione:");
    txtFields[8] = line("txtFields(8)", &H::owner, {3, 71, 358, 24}, "Titolare:");
    txtFields[2] = line("txtFields(2)", &H::address, {3, 117, 358, 24}, "Indirizzo:");
    txtFields[3] = line("txtFields(3)", &H::postalCode, {3, 163, 53, 24}, "Cap:");
    txtFields[4] = line("txtFields(4)", &H::city, {61, 163, 265, 24}, "Citta:");
    txtFields[5] = line("txtFields(5)", &H::province, {331, 163, 30, 24}, "Pr:");
    txtFields[6] = line("txtFields(6)", &H::vatNumber, {3, 214, 119, 24}, "Partita Iva:");
    txtFields[0] = line("txtFields(0)", &H::fiscalCode, {132, 214, 174, 24}, "Codice Fiscale:");
    Text1 = line("Text1", &H::phone1, {3, 259, 108, 24}, "Nr. Telefono:");
    Text2 = line("Text2", &H::phone2, {116, 259, 108, 24});
    Text3 = line("Text3", &H::phone3, {230, 259, 108, 24});
    Text4 = line("Text4", &H::mobile1, {367, 259, 105, 24}, "Nr. Cellulare:");
    Text5 = line("Text5", &H::mobile2, {478, 259, 105, 24});
    Text6 = line("Text6", &H::fax, {610, 259, 116, 24}, "Fax:");
    // The box under "Sito internet:" holds the e-mail address and the one under "E-mail:" the
    // web site; the printed documents rely on the columns as they are.
    Text8 = line("Text8", &H::email, {3, 307, 358, 24}, "Sito internet:");
    Text7 = line("Text7", &H::website, {367, 307, 358, 24}, "E-mail:");
    Text23 = line("Text23", &H::fiscalDocumentsPlace, {4, 357, 358, 24}, "Luogo cons.ne Doc.Fiscali:");
    Text21 = lines("Text21", &H::dailyNotes, {3, 409, 358, 24}, "Note Giornaliere:", true);
    Text12 = lines("Text12", &H::archivePath, {367, 409, 358, 24}, "Percorso Archivio:", false);
    Text34 = line("Text34", &H::privacyOfficer, {367, 357, 358, 24}, "Responsabile Privacy:");
    Text9 = lines("Text9", &H::senderName, {3, 459, 226, 24}, "Nome Mittente:", false);
    Text10 = lines("Text10", &H::senderEmail, {235, 459, 226, 24}, "E-mail Mittente:", false);
    Text11 = lines("Text11", &H::smtp, {468, 459, 266, 24}, "SMTP:", false);

    Image4 = Controls::newLabel(this, QString(), Place::Image4);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image4->setScaledContents(true);
    caption("LOGO AZIENDA:", Place::Image4);

    cmdUpdate = Controls::newButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("SALVA"), Place::cmdUpdate,
                                    Theme::Pink, font());
    Command9 = Controls::newButton(this, QStringLiteral("Command9"), QStringLiteral("FINE"), Place::Command9,
                                   Theme::Pink, font());
    for (QPushButton* button : {cmdUpdate, Command9}) {
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
    }

    cmbRegimeFiscale = new QComboBox(this);
    cmbRegimeFiscale->setObjectName(QStringLiteral("cmbRegimeFiscale"));
    cmbRegimeFiscale->setGeometry(Place::cmbRegimeFiscale);
    for (const InvoiceCode& regime : TaxRegimes())
        cmbRegimeFiscale->addItem(
            QStringLiteral("%1 - %2").arg(QLatin1String(regime.code), QString::fromUtf8(regime.caption)),
            QLatin1String(regime.code));
    caption("Regime fiscale (fatture):", Place::cmbRegimeFiscale);
    m_captions.insert(FieldName(&ShownHeader::taxRegime), QStringLiteral("REGIME FISCALE"));
    chkPrivacyGDPR = new QCheckBox(QStringLiteral("Informativa Reg. UE 2016/679"), this);
    chkPrivacyGDPR->setObjectName(QStringLiteral("chkPrivacyGDPR"));
    chkPrivacyGDPR->setGeometry(Place::chkPrivacyGDPR);
    chkPrivacyGDPR->setToolTip(QStringLiteral("STAMPA PRIVACY stampa l'informativa e il consenso secondo il GDPR; "
                                              "senza la spunta, il modulo delle versioni precedenti"));
    caption("Modulo privacy:", Place::chkPrivacyGDPR);
    m_captions.insert(FieldName(&ShownHeader::privacyNotice), QStringLiteral("MODULO PRIVACY"));

    // The form's own order first; the two choices come after it.
    const std::array<QWidget*, 23> focusOrder = boxes();
    for (size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    setTabOrder(focusOrder.back(), cmdUpdate);
    setTabOrder(cmdUpdate, Command9);
    setTabOrder(Command9, cmbRegimeFiscale);
    setTabOrder(cmbRegimeFiscale, chkPrivacyGDPR);
    connect(cmdUpdate, &QPushButton::clicked, this, &CompanyHeaderForm::SaveCompanyHeader);
    connect(Command9, &QPushButton::clicked, this, [this] { done(Rejected); });

    LoadCompanyHeader();
    txtFields[1]->setFocus();
    Theme::centreOnScreen(this);
}

std::array<QWidget*, 23> CompanyHeaderForm::boxes() const
{
    return {txtFields[1], txtFields[8], txtFields[2], txtFields[3], txtFields[4], txtFields[5],
            txtFields[6], txtFields[0], Text1,        Text2,        Text3,        Text4,
            Text5,        Text6,        Text8,        Text7,        Text23,       Text21,
            Text12,       Text34,       Text9,        Text10,       Text11};
}

void CompanyHeaderForm::LoadCompanyHeader()
{
    const DbConnection& connection = Session().Connection;
    attempt([&] { m_header.open(connection, CompanyHeaderKey(connection)); });
    ShowValues(m_header.read());
    // No picture when the file is missing or unreadable: the box stays empty.
    Image4->setPixmap(QPixmap(Session().ArchivePath + QStringLiteral("LOGO.BMP")));
}

void CompanyHeaderForm::ShowValues(const ShownHeader& shown)
{
    for (const auto& [box, value] : m_boxes)
        Controls::setTextOf(box, shown.*value);
    // A header not stored yet starts with the ordinary regime and the current privacy notice.
    cmbRegimeFiscale->setCurrentIndex(std::max(cmbRegimeFiscale->findData(shown.taxRegime), 0));
    chkPrivacyGDPR->setChecked(shown.privacyNotice);
}

void CompanyHeaderForm::SaveCompanyHeader()
{
    ShownHeader typed;
    for (const auto& [box, value] : m_boxes)
        typed.*value = Controls::textOf(box);
    // It may warn; the save goes on whatever the answer.
    typed.taxRegime = cmbRegimeFiscale->currentData().toString();
    typed.privacyNotice = chkPrivacyGDPR->isChecked();
    CheckTaxNumber(typed.vatNumber);

    using Outcome = ShownRow<ShownHeader>::Outcome;
    const Outcome outcome = m_header.save(Session().Connection, typed);
    switch (outcome.kind) {
    case Outcome::Done:
        // The documents go into the new folder only once the header that names it is stored.
        Session().ArchivePath = ArchiveFolder(typed.archivePath);
        Changes().announce(QStringLiteral("intesta"), m_header.key());
        done(Accepted);
        return;
    case Outcome::Merged: {
        ShowValues(outcome.merged.shown);
        QStringList captions;
        for (const QString& field : outcome.merged.conflicts)
            captions << m_captions.value(field);
        Alert(RowMergedMessage(captions));
        return;
    }
    case Outcome::Gone:
        Alert(QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: E' STATA ELIMINATA DA UN'ALTRA POSTAZIONE.\r"
                             "I dati inseriti sono ancora nella scheda: premere SALVA per registrarli."));
        return;
    case Outcome::Refused:
        Alert(notSavedMessage(*outcome.error));
        return;
    }
}
