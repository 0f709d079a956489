#include "gui/company/Intest.h"

#include "core/company/CompanyHeader.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/clients/CheckTaxNumber.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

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
constexpr QSize Window{743, 552};
constexpr QRect Image4{374, 23, 362, 165};
constexpr QRect cmdUpdate{3, 493, 76, 49};
constexpr QRect Command9{658, 493, 76, 49};
// Each caption stands this far above its box, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

// The box's maximum number of characters, as the header's columns give it; 0 for none.
int limitOf(const char* control)
{
    for (const HeaderField& field : CompanyHeaderFields())
        if (qstrcmp(field.control, control) == 0)
            return field.limit;
    return 0;
}

// The message for a save whose row did not reach the database; the form stays open.
QString notSavedMessage(const DbError& error)
{
    switch (error.number()) {
    case DbCode::RowChanged:
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: E' STATA MODIFICATA DA UN'ALTRA POSTAZIONE.\r"
                              "Chiudere la scheda e riaprirla per vedere i dati attuali.");
    case DbCode::ConnectionFailed:
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: IL COLLEGAMENTO AL DATABASE NON E' "
                              "DISPONIBILE.\rI dati inseriti sono ancora nella scheda.");
    default:
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: ") + FailureCause(error) +
               QStringLiteral(".\rI dati inseriti sono ancora nella scheda.");
    }
}

} // namespace

Intest::Intest(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Intest"));
    setWindowTitle(QStringLiteral("INTESTAZIONE AZIENDA"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    auto caption = [this](const char* text, const QRect& box) {
        Controls::newLabel(this, QLatin1String(text), QRect(box.left(), box.top() - Place::LabelRise, 0, 0));
    };
    // Boxes are made in focus order. Enter moves on from every one-line box; a box without a
    // caption of its own shares the one over its neighbour.
    auto line = [&](const char* name, const QRect& place, const char* label = nullptr) {
        QLineEdit* box = Controls::newTextBox(this, QLatin1String(name), place, limitOf(name));
        installEnterAsTab(box);
        box->installEventFilter(this);
        if (label)
            caption(label, place);
        return box;
    };
    auto lines = [&](const char* name, const QRect& place, const char* label, bool enterAsTab) {
        QPlainTextEdit* box = Controls::newTextArea(this, QLatin1String(name), place, limitOf(name));
        if (enterAsTab)
            installEnterAsTab(box);
        caption(label, place);
        return box;
    };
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
    const std::array<QWidget*, 23> focusOrder = boxes();
    for (size_t i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    setTabOrder(focusOrder.back(), cmdUpdate);
    setTabOrder(cmdUpdate, Command9);
    connect(cmdUpdate, &QPushButton::clicked, this, &Intest::SaveCompanyHeader);
    connect(Command9, &QPushButton::clicked, this, [this] {
        // Whatever the form began in the shared row (a new row, or columns of a refused save)
        // is dropped: the other windows read the row as stored.
        attempt([] { Session().CompanyHeader.CancelUpdate(); });
        done(Rejected);
    });

    LoadCompanyHeader();
    txtFields[1]->setFocus();
    Theme::centreOnScreen(this);
}

std::array<QWidget*, 23> Intest::boxes() const
{
    return {txtFields[1], txtFields[8], txtFields[2], txtFields[3], txtFields[4], txtFields[5],
            txtFields[6], txtFields[0], Text1,        Text2,        Text3,        Text4,
            Text5,        Text6,        Text8,        Text7,        Text23,       Text21,
            Text12,       Text34,       Text9,        Text10,       Text11};
}

QWidget* Intest::boxOf(const HeaderField& field) const
{
    for (QWidget* box : boxes())
        if (box->objectName() == QLatin1String(field.control))
            return box;
    return nullptr;
}

void Intest::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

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
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &plain);
        return true;
    }
    return false;
}

void Intest::LoadCompanyHeader()
{
    const HeaderTexts texts = ::LoadCompanyHeader(Session().CompanyHeader);
    for (const HeaderField& field : CompanyHeaderFields()) {
        const auto text = texts.constFind(QLatin1String(field.column));
        if (text != texts.constEnd())
            Controls::setTextOf(boxOf(field), *text);
    }
    // No picture when the file is missing or unreadable: the box stays empty.
    Image4->setPixmap(QPixmap(Session().ArchivePath + QStringLiteral("LOGO.BMP")));
}

void Intest::SaveCompanyHeader()
{
    // It may warn; the save goes on whatever the answer.
    CheckTaxNumber(txtFields[6]->text());

    HeaderTexts texts;
    for (const HeaderField& field : CompanyHeaderFields())
        texts.insert(QLatin1String(field.column), Controls::textOf(boxOf(field)));
    const HeaderSaveResult result = ::SaveCompanyHeader(Session().CompanyHeader, texts);
    switch (result.kind) {
    case HeaderSaveResult::Saved:
        done(Accepted);
        return;
    case HeaderSaveResult::TooLong:
        AskBox(QStringLiteral("Errore nella dimensione del campo: Sintetizzare o inserire il campo"), QString(),
               QString(), QString(), QString());
        return;
    case HeaderSaveResult::NotSaved:
        AskBox(notSavedMessage(*result.error), QString(), QString(), QString(), QString());
        return;
    }
}
