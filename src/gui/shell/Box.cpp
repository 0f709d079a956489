/*
 * Builds a fixed-size red message dialog with a wrapped plain-text label, a bell picture and four
 * pink buttons placed left to right. A click on a button stores its number, 1 to 4, in Button and
 * accepts the dialog, so the caller reads Button once exec() returns. The captions are set before
 * the dialog is shown. showEvent then resets Button, hides each button whose caption is empty and
 * gives focus to the leftmost button still shown.
 */
#include "gui/shell/Box.h"

#include "gui/ui/Pictures.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{730, 207};
constexpr QRect lblVersion{80, 10, 638, 125};
constexpr QRect Image1{6, 10, 68, 74};
constexpr std::array<QRect, 4> Cmd{{{80, 143, 134, 55}, {248, 143, 134, 55}, {416, 143, 134, 55}, {584, 143, 134, 55}}};
} // namespace Place

} // namespace

// With only the title hint kept, the title bar has no close, minimise or maximise buttons, so the
// dialog is normally left through one of its four buttons.
Box::Box(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Box"));
    setWindowTitle(QStringLiteral("ATTENZIONE"));
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    lblVersion = new QLabel(QStringLiteral("lblTitle"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(Place::lblVersion);
    lblVersion->setTextFormat(Qt::PlainText);
    lblVersion->setWordWrap(true);
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblVersion->setFont(Theme::font(12, true, true));
    Theme::paintBackground(lblVersion, Qt::white);
    QPalette red = lblVersion->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblVersion->setPalette(red);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Place::Image1);
    Image1->setPixmap(Pictures::bell());
    Image1->setScaledContents(true);

    // Created left to right, which is also their tab order.
    Cmd1 = new QPushButton(this);
    Cmd2 = new QPushButton(this);
    Cmd3 = new QPushButton(this);
    Cmd4 = new QPushButton(this);
    for (qint16 n = 1; n <= 4; ++n) {
        QPushButton* cmd = buttons()[n - 1];
        cmd->setObjectName(QStringLiteral("Cmd%1").arg(n));
        cmd->setGeometry(Place::Cmd[n - 1]);
        cmd->setFont(Theme::font(9.75));
        Theme::paintButton(cmd, Theme::Pink);
        // n is captured by value, so each button reports its own number. Button is written before
        // accept(), so it is already set when exec() returns.
        connect(cmd, &QPushButton::clicked, this, [this, n] {
            Button = n;
            accept();
        });
    }
    Theme::centreOnScreen(this);
}

void Box::showEvent(QShowEvent* event)
{
    // A dialog closed without a button, for example by Escape, answers 0 rather than the number
    // left over from an earlier showing.
    Button = 0;
    QPushButton* leftmost = nullptr;
    for (QPushButton* cmd : buttons()) {
        const bool shown = !cmd->text().isEmpty();
        cmd->setVisible(shown);
        // A hidden button also loses its focus policy, so Tab never stops on it.
        cmd->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        if (shown && !leftmost)
            leftmost = cmd;
    }
    // When all four captions are empty, no button is shown and none takes focus.
    if (leftmost)
        leftmost->setFocus();
    QDialog::showEvent(event);
}
