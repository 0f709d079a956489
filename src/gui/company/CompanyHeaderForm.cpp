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
constexpr QRect logoPicture{374, 23, 362, 165};
constexpr QRect saveButton{3, 493, 76, 49};
constexpr QRect closeButton{658, 493, 76, 49};
constexpr QRect taxRegimeCombo{90, 513, 280, 24};
constexpr QRect privacyNoticeCheck{385, 513, 265, 24};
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
    phone1Box = line("Text1", &H::phone1, {3, 259, 108, 24}, "Nr. Telefono:");
    phone2Box = line("Text2", &H::phone2, {116, 259, 108, 24});
    phone3Box = line("Text3", &H::phone3, {230, 259, 108, 24});
    mobile1Box = line("Text4", &H::mobile1, {367, 259, 105, 24}, "Nr. Cellulare:");
    mobile2Box = line("Text5", &H::mobile2, {478, 259, 105, 24});
    faxBox = line("Text6", &H::fax, {610, 259, 116, 24}, "Fax:");
    // The box under "Sito internet:" holds the e-mail address and the one under "E-mail:" the
    // web site; the printed documents rely on the columns as they are.
    emailBox = line("Text8", &H::email, {3, 307, 358, 24}, "Sito internet:");
    websiteBox = line("Text7", &H::website, {367, 307, 358, 24}, "E-mail:");
    fiscalDocumentsPlaceBox = line("Text23", &H::fiscalDocumentsPlace, {4, 357, 358, 24}, "Luogo cons.ne Doc.Fiscali:");
    dailyNotesBox = lines("Text21", &H::dailyNotes, {3, 409, 358, 24}, "Note Giornaliere:", true);
    archivePathBox = lines("Text12", &H::archivePath, {367, 409, 358, 24}, "Percorso Archivio:", false);
    privacyOfficerBox = line("Text34", &H::privacyOfficer, {367, 357, 358, 24}, "Responsabile Privacy:");
    senderNameBox = lines("Text9", &H::senderName, {3, 459, 226, 24}, "Nome Mittente:", false);
    senderEmailBox = lines("Text10", &H::senderEmail, {235, 459, 226, 24}, "E-mail Mittente:", false);
    smtpBox = lines("Text11", &H::smtp, {468, 459, 266, 24}, "SMTP:", false);

    logoPicture = Controls::newLabel(this, QString(), Place::logoPicture);
    logoPicture->setObjectName(QStringLiteral("Image4"));
    logoPicture->setFrameStyle(QFrame::Box | QFrame::Plain);
    logoPicture->setScaledContents(true);
    caption("LOGO AZIENDA:", Place::logoPicture);

    saveButton = Controls::newButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("SALVA"), Place::saveButton,
                                     Theme::Pink, font());
    closeButton = Controls::newButton(this, QStringLiteral("Command9"), QStringLiteral("FINE"), Place::closeButton,
                                      Theme::Pink, font());
    for (QPushButton* button : {saveButton, closeButton}) {
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
    }

    taxRegimeCombo = new QComboBox(this);
    taxRegimeCombo->setObjectName(QStringLiteral("cmbRegimeFiscale"));
    taxRegimeCombo->setGeometry(Place::taxRegimeCombo);
    for (const InvoiceCode& regime : TaxRegimes())
        taxRegimeCombo->addItem(
            QStringLiteral("%1 - %2").arg(QLatin1String(regime.code), QString::fromUtf8(regime.caption)),
            QLatin1String(regime.code));
    caption("Regime fiscale (fatture):", Place::taxRegimeCombo);
    m_captions.insert(FieldName(&ShownHeader::taxRegime), QStringLiteral("REGIME FISCALE"));
    privacyNoticeCheck = new QCheckBox(QStringLiteral("Informativa Reg. UE 2016/679"), this);
    privacyNoticeCheck->setObjectName(QStringLiteral("chkPrivacyGDPR"));
    privacyNoticeCheck->setGeometry(Place::privacyNoticeCheck);
    privacyNoticeCheck->setToolTip(QStringLiteral("STAMPA PRIVACY stampa l'informativa e il consenso secondo il GDPR; "
                                                  "senza la spunta, il modulo delle versioni precedenti"));
    caption("Modulo privacy:", Place::privacyNoticeCheck);
    m_captions.insert(FieldName(&ShownHeader::privacyNotice), QStringLiteral("MODULO PRIVACY"));

    // The form's own order first; the two choices come after it.
    const std::array<QWidget*, 23> focusOrder = boxes();
    for (size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    setTabOrder(focusOrder.back(), saveButton);
    setTabOrder(saveButton, closeButton);
    setTabOrder(closeButton, taxRegimeCombo);
    setTabOrder(taxRegimeCombo, privacyNoticeCheck);
    connect(saveButton, &QPushButton::clicked, this, &CompanyHeaderForm::SaveCompanyHeader);
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Rejected); });

    LoadCompanyHeader();
    txtFields[1]->setFocus();
    Theme::centreOnScreen(this);
}

std::array<QWidget*, 23> CompanyHeaderForm::boxes() const
{
    return {txtFields[1],
            txtFields[8],
            txtFields[2],
            txtFields[3],
            txtFields[4],
            txtFields[5],
            txtFields[6],
            txtFields[0],
            phone1Box,
            phone2Box,
            phone3Box,
            mobile1Box,
            mobile2Box,
            faxBox,
            emailBox,
            websiteBox,
            fiscalDocumentsPlaceBox,
            dailyNotesBox,
            archivePathBox,
            privacyOfficerBox,
            senderNameBox,
            senderEmailBox,
            smtpBox};
}

void CompanyHeaderForm::LoadCompanyHeader()
{
    const DbConnection& connection = Session().Connection;
    attempt([&] { m_header.open(connection, CompanyHeaderKey(connection)); });
    ShowValues(m_header.read());
    // No picture when the file is missing or unreadable: the box stays empty.
    logoPicture->setPixmap(QPixmap(Session().ArchivePath + QStringLiteral("LOGO.BMP")));
}

void CompanyHeaderForm::ShowValues(const ShownHeader& shown)
{
    for (const auto& [box, value] : m_boxes)
        Controls::setTextOf(box, shown.*value);
    // A header not stored yet starts with the ordinary regime and the current privacy notice.
    // A regime stored by an earlier version that the program no longer invoices under shows as
    // it is, so that no save changes it unseen; the sale names it.
    if (!shown.taxRegime.isEmpty() && taxRegimeCombo->findData(shown.taxRegime) < 0)
        taxRegimeCombo->addItem(QStringLiteral("%1 - NON GESTITO PER LE FATTURE").arg(shown.taxRegime),
                                shown.taxRegime);
    taxRegimeCombo->setCurrentIndex(std::max(taxRegimeCombo->findData(shown.taxRegime), 0));
    privacyNoticeCheck->setChecked(shown.privacyNotice);
}

void CompanyHeaderForm::SaveCompanyHeader()
{
    ShownHeader typed;
    for (const auto& [box, value] : m_boxes)
        typed.*value = Controls::textOf(box);
    // It may warn; the save goes on whatever the answer.
    typed.taxRegime = taxRegimeCombo->currentData().toString();
    typed.privacyNotice = privacyNoticeCheck->isChecked();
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
        Alert(RowMergedMessage(captions, outcome.merged.theirs));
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
