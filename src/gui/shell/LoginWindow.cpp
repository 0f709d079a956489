/*
 * Builds the login dialog: a user box and a password box, each with a label whose mnemonic focuses
 * it, and two buttons, O K and F I N E. O K, or Return in the password box, passes both texts to
 * the core CheckLogin. On success the dialog is accepted; otherwise the user is told why and focus
 * returns to the user box. Return in the user box logs the guest in at once, or moves on to the
 * password. F I N E clears Session().LoggedIn and ends exec() with Finish, while Escape is
 * ignored.
 */
#include "gui/shell/LoginWindow.h"

#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include <tuple>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{338, 194};
constexpr QRect UserLabel{12, 24, 110, 28};
constexpr QRect userBox{124, 20, 200, 34};
constexpr QRect PasswordLabel{12, 74, 110, 28};
constexpr QRect passwordBox{124, 70, 200, 34};
constexpr QRect okButton{12, 128, 150, 52};
constexpr QRect exitButton{174, 128, 150, 52};
} // namespace Place

constexpr QColor Blue{0, 0, 255};

// The password box shows a "*" for each character, whatever the style would draw.
class StarEchoStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        // The hint's value is the character code, so u'*' converts to the int returned. Every
        // other hint goes to the wrapped style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

LoginWindow::LoginWindow(const AppSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings)
{
    // The window starts with LoggedIn at 0, so a value left from before does not count as a login;
    // MainWindow::Login keeps showing the window until it reads -1.
    Session().LoggedIn = 0;

    setObjectName(QStringLiteral("frmLogin1"));
    setWindowTitle(QStringLiteral("Accesso"));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    setPalette(white);

    userBox = Controls::newTextBox(this, QStringLiteral("Text1"), Place::userBox);
    userBox->setFont(Theme::font(14.25));
    QPalette blue = userBox->palette();
    blue.setColor(QPalette::Text, Blue);
    userBox->setPalette(blue);

    passwordBox = Controls::newTextBox(this, QStringLiteral("txtPassword"), Place::passwordBox);
    passwordBox->setFont(Theme::font(14.25));
    auto* starEcho = new StarEchoStyle;
    // QWidget::setStyle does not take ownership of the style. Parenting it to the box deletes it
    // together with the box.
    starEcho->setParent(passwordBox);
    passwordBox->setStyle(starEcho);
    passwordBox->setEchoMode(QLineEdit::Password);

    // The & in each caption makes Alt plus that letter move focus to the label's buddy box.
    for (auto [caption, buddy, place] : {std::tuple{"&Utente:", userBox, Place::UserLabel},
                                         std::tuple{"&Password:", passwordBox, Place::PasswordLabel}}) {
        QLabel* label = Controls::newLabel(this, QLatin1String(caption), place);
        label->setBuddy(buddy);
        label->setFont(Theme::font(12));
    }

    const QFont buttonFont = Theme::font(12, true, true);
    okButton = Controls::newButton(this, QStringLiteral("Command1"), QStringLiteral("O K"), Place::okButton,
                                   Theme::ButtonRed, buttonFont);
    exitButton = Controls::newButton(this, QStringLiteral("Command12"), QStringLiteral("F I N E"), Place::exitButton,
                                     Theme::ButtonRed, buttonFont);

    // The tab order goes user, password, F I N E and then O K, so F I N E comes before O K.
    setTabOrder(userBox, passwordBox);
    setTabOrder(passwordBox, exitButton);
    setTabOrder(exitButton, okButton);
    userBox->setFocus();

    connect(okButton, &QPushButton::clicked, this, &LoginWindow::CheckLogin);
    connect(passwordBox, &QLineEdit::returnPressed, this, &LoginWindow::CheckLogin);
    connect(userBox, &QLineEdit::returnPressed, this, &LoginWindow::GuestShortcut);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        Session().LoggedIn = 0;
        // Finish is 2, distinct from QDialog's Accepted (1) and Rejected (0), so Login() can tell
        // "end the program" apart from a close by the close box.
        done(Finish);
    });

    Theme::centreOnScreen(this);
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the window as if by its close box.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

void LoginWindow::CheckLogin()
{
    // The :: selects the free CheckLogin function. Without it the name would resolve to this
    // member, and the call would recurse into itself.
    const LoginResult result = ::CheckLogin(m_settings, userBox->text(), passwordBox->text());
    switch (result.outcome) {
    case LoginOutcome::LoggedIn:
        accept();
        return;
    case LoginOutcome::Refused:
        // Only the second caption is given, so the question dialog shows a single Accesso button.
        // Its answer is not used.
        AskBox(QStringLiteral("Utente o password non validi. Riprovare."), QString(), QStringLiteral("Accesso"),
               QString(), QString());
        break;
    case LoginOutcome::AccountsUnreadable:
        AskBox(QStringLiteral("IMPOSSIBILE LEGGERE L'ELENCO DEGLI UTENTI.\r") +
                   DatabaseFailure(m_settings.server, m_settings.centralDatabase, *result.failure),
               QString(), QStringLiteral("Accesso"), QString(), QString());
        break;
    }
    // After either failure focus returns to the user box. The password text is left as typed.
    userBox->setFocus();
}

// The guest logs in at once; any other name goes on to its password.
void LoginWindow::GuestShortcut()
{
    if (!IsGuestName(userBox->text(), m_settings)) {
        passwordBox->setFocus();
        return;
    }
    // The guest is logged in without a password check and the dialog is accepted.
    GuestLogin(m_settings);
    accept();
}
