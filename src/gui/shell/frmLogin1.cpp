/*
 * Builds the login dialog: a user box, a star-masked password box and two buttons at fixed 96-dpi
 * places on the theme's red. Enter in the password box and the O K button run the login check;
 * success accepts the dialog, while a refusal or unreadable accounts shows an AskBox message and
 * puts the focus back on the user box. Enter in the user box accepts only for the guest name. F I
 * N E clears the session's login and closes with Finish; the dialog's own Return, Enter and Escape
 * handling is switched off.
 */
#include "gui/shell/frmLogin1.h"

#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{338, 194};
constexpr QRect UserLabel{12, 24, 110, 28};
constexpr QRect Text1{124, 20, 200, 34};
constexpr QRect PasswordLabel{12, 74, 110, 28};
constexpr QRect txtPassword{124, 70, 200, 34};
constexpr QRect Command1{12, 128, 150, 52};
constexpr QRect Command12{174, 128, 150, 52};
} // namespace Place

constexpr QColor Blue{0, 0, 255};

// The password box shows a "*" for each character, whatever the style would draw.
class StarEchoStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        // Only the password-character hint is changed; every other hint goes to the wrapped style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QLabel* newLabel(const QString& text, QWidget* buddy, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    // The buddy takes the focus when the label's Alt shortcut, the letter after "&", is pressed.
    label->setBuddy(buddy);
    label->setFont(Theme::font(12));
    // A copy of the label's palette with white text, so the caption reads on the red background.
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

QPushButton* newButton(const QString& name, const QString& caption, const QRect& place, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(Theme::font(12, true, true));
    Theme::paintButton(button, Theme::ButtonRed);
    return button;
}

} // namespace

frmLogin1::frmLogin1(const AppSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings)
{
    // The session counts as logged out from the moment the dialog is built.
    Session().LoggedIn = 0;

    setObjectName(QStringLiteral("frmLogin1"));
    setWindowTitle(QStringLiteral("Accesso"));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(Place::Text1);
    Text1->setFont(Theme::font(14.25));
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, Blue);
    Text1->setPalette(blue);

    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(Place::txtPassword);
    txtPassword->setFont(Theme::font(14.25));
    // The style gets the box as its parent so that it is deleted with the box, since setStyle does
    // not take ownership.
    auto* starEcho = new StarEchoStyle;
    starEcho->setParent(txtPassword);
    txtPassword->setStyle(starEcho);
    txtPassword->setEchoMode(QLineEdit::Password);

    newLabel(QStringLiteral("&User:"), Text1, Place::UserLabel, this);
    newLabel(QStringLiteral("&Password:"), txtPassword, Place::PasswordLabel, this);

    Command1 = newButton(QStringLiteral("Command1"), QStringLiteral("O K"), Place::Command1, this);
    Command12 = newButton(QStringLiteral("Command12"), QStringLiteral("F I N E"), Place::Command12, this);

    // Tab goes user, password, then F I N E before O K, although O K is the left-hand button.
    setTabOrder(Text1, txtPassword);
    setTabOrder(txtPassword, Command12);
    setTabOrder(Command12, Command1);
    Text1->setFocus();

    // Enter in the password box checks the login; Enter in the user box logs a guest in and
    // otherwise does nothing, so the user reaches the password with Tab.
    connect(Command1, &QPushButton::clicked, this, &frmLogin1::CheckLogin);
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin1::CheckLogin);
    connect(Text1, &QLineEdit::returnPressed, this, &frmLogin1::GuestShortcut);
    // Closes with the Finish result rather than accept or reject, so the caller can tell it apart
    // from a login.
    connect(Command12, &QPushButton::clicked, this, [this] {
        Session().LoggedIn = 0;
        done(Finish);
    });

    Theme::centreOnScreen(this);
}

// Return and Enter are swallowed so that QDialog presses no default button, and Escape so that it
// does not reject; the boxes' returnPressed and the buttons handle these keys instead.
void frmLogin1::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmLogin1::CheckLogin()
{
    // The free CheckLogin, not this method; it gets the typed name and password and returns one of
    // three outcomes.
    switch (::CheckLogin(m_settings, Text1->text(), txtPassword->text())) {
    case LoginOutcome::LoggedIn:
        accept();
        return;
    // A refusal and unreadable accounts both show a message and leave the dialog open for another
    // try.
    case LoginOutcome::Refused:
        AskBox(QStringLiteral("User o Password non validi. Riprovare."), QString(), QStringLiteral("Accesso"),
               QString(), QString());
        break;
    case LoginOutcome::AccountsUnreadable:
        AskBox(QStringLiteral("IMPOSSIBILE LEGGERE L'ELENCO DEGLI UTENTI.\rControllare il collegamento al "
                              "server e riprovare."),
               QString(), QStringLiteral("Accesso"), QString(), QString());
        break;
    }
    // After a failed attempt the focus returns to the user box, and the typed text stays.
    Text1->setFocus();
}

void frmLogin1::GuestShortcut()
{
    // A name that is not the guest's leaves the dialog as it is.
    if (!IsGuestName(Text1->text(), m_settings))
        return;
    GuestLogin(m_settings);
    accept();
}
