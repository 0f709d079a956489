#include "gui/company/Intest.h"

#include "core/company/CompanyHeader.h"
#include "core/shell/SessionState.h"
#include "gui/clients/CheckTaxNumber.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

enum class Kind { Line, Lines };

struct BoxPlace {
    const char* name;
    QRect place;
    const char* label; // the caption above the box, if it has one of its own
    Kind kind;
    bool enterAsTab;
};

// Places at 96 dpi, in focus order.
namespace Place {
constexpr QSize Window{743, 552};
constexpr BoxPlace Boxes[] = {
    {"txtFields(1)", {3, 23, 358, 24}, "Intestazione:", Kind::Line, true},
    {"txtFields(8)", {3, 71, 358, 24}, "Titolare:", Kind::Line, true},
    {"txtFields(2)", {3, 117, 358, 24}, "Indirizzo:", Kind::Line, true},
    {"txtFields(3)", {3, 163, 53, 24}, "Cap:", Kind::Line, true},
    {"txtFields(4)", {61, 163, 265, 24}, "Citta:", Kind::Line, true},
    {"txtFields(5)", {331, 163, 30, 24}, "Pr:", Kind::Line, true},
    {"txtFields(6)", {3, 214, 119, 24}, "Partita Iva:", Kind::Line, true},
    {"txtFields(0)", {132, 214, 174, 24}, "Codice Fiscale:", Kind::Line, true},
    {"Text1", {3, 259, 108, 24}, "Nr. Telefono:", Kind::Line, true},
    {"Text2", {116, 259, 108, 24}, nullptr, Kind::Line, true},
    {"Text3", {230, 259, 108, 24}, nullptr, Kind::Line, true},
    {"Text4", {367, 259, 105, 24}, "Nr. Cellulare:", Kind::Line, true},
    {"Text5", {478, 259, 105, 24}, nullptr, Kind::Line, true},
    {"Text6", {610, 259, 116, 24}, "Fax:", Kind::Line, true},
    {"Text8", {3, 307, 358, 24}, "Sito internet:", Kind::Line, true},
    {"Text7", {367, 307, 358, 24}, "E-mail:", Kind::Line, true},
    {"Text23", {4, 357, 358, 24}, "Luogo cons.ne Doc.Fiscali:", Kind::Line, true},
    {"Text21", {3, 409, 358, 24}, "Note Giornaliere:", Kind::Lines, true},
    {"Text12", {367, 409, 358, 24}, "Percorso Archivio:", Kind::Lines, false},
    {"Text34", {367, 357, 358, 24}, "Responsabile Privacy:", Kind::Line, true},
    {"Text9", {3, 459, 226, 24}, "Nome Mittente:", Kind::Lines, false},
    {"Text10", {235, 459, 226, 24}, "E-mail Mittente:", Kind::Lines, false},
    {"Text11", {468, 459, 266, 24}, "SMTP:", Kind::Lines, false},
};
constexpr QRect Image4{374, 23, 362, 165};
constexpr QRect cmdUpdate{3, 493, 76, 49};
constexpr QRect Command9{658, 493, 76, 49};
// Each caption stands this far above its box, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    return static_cast<const QPlainTextEdit*>(box)->toPlainText();
}

void setTextOf(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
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
        return QStringLiteral("L'INTESTAZIONE NON E' STATA SALVATA: IL DATABASE HA RIFIUTATO LA "
                              "REGISTRAZIONE.\rI dati inseriti sono ancora nella scheda.");
    }
}

} // namespace

Intest::Intest(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Intest"));
    setWindowTitle(QStringLiteral("INTESTAZIONE AZIENDA"));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);
    setFont(Theme::font(9.75));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);

    auto newLabel = [this](const char* caption, const QRect& box) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->move(box.left(), box.top() - Place::LabelRise);
        label->adjustSize();
    };

    QWidget* previous = nullptr;
    for (const BoxPlace& place : Place::Boxes) {
        QWidget* box = place.kind == Kind::Line ? static_cast<QWidget*>(new QLineEdit(this)) : new QPlainTextEdit(this);
        box->setObjectName(QLatin1String(place.name));
        box->setGeometry(place.place);
        if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
            lines->setTabChangesFocus(true);
        if (place.enterAsTab)
            installEnterAsTab(box);
        if (place.label)
            newLabel(place.label, place.place);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    for (const HeaderField& field : CompanyHeaderFields())
        if (field.limit > 0)
            findChild<QLineEdit*>(QLatin1String(field.control))->setMaxLength(field.limit);

    for (int i = 0; i < int(txtFields.size()); ++i) {
        txtFields[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("txtFields(%1)").arg(i));
        if (txtFields[size_t(i)])
            txtFields[size_t(i)]->installEventFilter(this);
    }
    auto line = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name)); };
    auto lines = [this](const char* name) { return findChild<QPlainTextEdit*>(QLatin1String(name)); };
    Text1 = line("Text1");
    Text2 = line("Text2");
    Text3 = line("Text3");
    Text4 = line("Text4");
    Text5 = line("Text5");
    Text6 = line("Text6");
    Text7 = line("Text7");
    Text8 = line("Text8");
    Text9 = lines("Text9");
    Text10 = lines("Text10");
    Text11 = lines("Text11");
    Text12 = lines("Text12");
    Text21 = lines("Text21");
    Text23 = line("Text23");
    Text34 = line("Text34");

    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(Place::Image4);
    Image4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image4->setScaledContents(true);
    newLabel("LOGO AZIENDA:", Place::Image4);

    auto newButton = [this](const char* name, const char* caption, const QRect& place) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(place);
        Theme::paintButton(button, Theme::Pink);
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
        return button;
    };
    cmdUpdate = newButton("cmdUpdate", "SALVA", Place::cmdUpdate);
    Command9 = newButton("Command9", "FINE", Place::Command9);
    setTabOrder(previous, cmdUpdate);
    setTabOrder(cmdUpdate, Command9);
    connect(cmdUpdate, &QPushButton::clicked, this, &Intest::SaveCompanyHeader);
    connect(Command9, &QPushButton::clicked, this, [this] { done(Rejected); });

    LoadCompanyHeader();
    txtFields[1]->setFocus();
    Theme::centreOnScreen(this);
}

void Intest::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool Intest::eventFilter(QObject* watched, QEvent* event)
{
    // A txtFields box selects its whole text whenever it gets the focus, also by a click; the
    // selection waits for the click's own handling, which would clear it.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void Intest::LoadCompanyHeader()
{
    const HeaderTexts texts = ::LoadCompanyHeader(Session().CompanyHeader);
    for (const HeaderField& field : CompanyHeaderFields()) {
        const auto text = texts.constFind(QLatin1String(field.column));
        if (text != texts.constEnd())
            setTextOf(findChild<QWidget*>(QLatin1String(field.control)), *text);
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
        texts.insert(QLatin1String(field.column), textOf(findChild<QWidget*>(QLatin1String(field.control))));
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
