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
    Session().LoggedIn = 0;

    setObjectName(QStringLiteral("frmLogin1"));
    setWindowTitle(QStringLiteral("Accesso"));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    setPalette(white);

    Text1 = Controls::newTextBox(this, QStringLiteral("Text1"), Place::Text1);
    Text1->setFont(Theme::font(14.25));
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, Blue);
    Text1->setPalette(blue);

    txtPassword = Controls::newTextBox(this, QStringLiteral("txtPassword"), Place::txtPassword);
    txtPassword->setFont(Theme::font(14.25));
    auto* starEcho = new StarEchoStyle;
    starEcho->setParent(txtPassword);
    txtPassword->setStyle(starEcho);
    txtPassword->setEchoMode(QLineEdit::Password);

    for (auto [caption, buddy, place] :
         {std::tuple{"&User:", Text1, Place::UserLabel}, std::tuple{"&Password:", txtPassword, Place::PasswordLabel}}) {
        QLabel* label = Controls::newLabel(this, QLatin1String(caption), place);
        label->setBuddy(buddy);
        label->setFont(Theme::font(12));
    }

    const QFont buttonFont = Theme::font(12, true, true);
    Command1 = Controls::newButton(this, QStringLiteral("Command1"), QStringLiteral("O K"), Place::Command1,
                                   Theme::ButtonRed, buttonFont);
    Command12 = Controls::newButton(this, QStringLiteral("Command12"), QStringLiteral("F I N E"), Place::Command12,
                                    Theme::ButtonRed, buttonFont);

    setTabOrder(Text1, txtPassword);
    setTabOrder(txtPassword, Command12);
    setTabOrder(Command12, Command1);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &LoginWindow::CheckLogin);
    connect(txtPassword, &QLineEdit::returnPressed, this, &LoginWindow::CheckLogin);
    connect(Text1, &QLineEdit::returnPressed, this, &LoginWindow::GuestShortcut);
    connect(Command12, &QPushButton::clicked, this, [this] {
        Session().LoggedIn = 0;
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
    const LoginResult result = ::CheckLogin(m_settings, Text1->text(), txtPassword->text());
    switch (result.outcome) {
    case LoginOutcome::LoggedIn:
        accept();
        return;
    case LoginOutcome::Refused:
        AskBox(QStringLiteral("User o Password non validi. Riprovare."), QString(), QStringLiteral("Accesso"),
               QString(), QString());
        break;
    case LoginOutcome::AccountsUnreadable:
        AskBox(QStringLiteral("IMPOSSIBILE LEGGERE L'ELENCO DEGLI UTENTI.\r") +
                   DatabaseFailure(m_settings.server, m_settings.centralDatabase, *result.failure),
               QString(), QStringLiteral("Accesso"), QString(), QString());
        break;
    }
    Text1->setFocus();
}

void LoginWindow::GuestShortcut()
{
    if (!IsGuestName(Text1->text(), m_settings))
        return;
    GuestLogin(m_settings);
    accept();
}
