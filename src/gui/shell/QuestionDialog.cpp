/*
 * Builds the question dialog that AskBox shows when at least one caption is given. It holds a
 * wrapped plain-text message in red on white, a bell picture, and four pink buttons made left to
 * right by newCmd. A click stores the button's number, 1 to 4, in answer and accepts the dialog.
 * The caller sets the message and captions; showEvent then resets answer, hides each button with
 * an empty caption, takes it out of the focus chain and focuses the leftmost shown.
 */
#include "gui/shell/QuestionDialog.h"

#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Pictures.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{730, 207};
constexpr QRect messageLabel{80, 10, 638, 125};
constexpr QRect bellPicture{6, 10, 68, 74};
constexpr std::array<QRect, 4> Cmd{{{80, 143, 134, 55}, {248, 143, 134, 55}, {416, 143, 134, 55}, {584, 143, 134, 55}}};
} // namespace Place

} // namespace

QuestionDialog::QuestionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Box"));
    // The title is shared with the alert, whose window the desktop names the same way.
    setWindowTitle(MessageBoxTitle);
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    messageLabel = Controls::newLabel(this, QStringLiteral("lblTitle"), Place::messageLabel);
    messageLabel->setObjectName(QStringLiteral("lblVersion"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    messageLabel->setFont(Theme::font(12, true, true));
    Theme::paintBackground(messageLabel, Qt::white);
    QPalette red = messageLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    messageLabel->setPalette(red);

    bellPicture = Controls::newLabel(this, QString(), Place::bellPicture);
    bellPicture->setObjectName(QStringLiteral("Image1"));
    bellPicture->setPixmap(Pictures::bell());
    bellPicture->setScaledContents(true);

    // n is captured by value, so each button reports its own number. answer is set before
    // accept(), so exec() returns with it already in place.
    auto newCmd = [this](qint16 n) {
        QPushButton* cmd = Controls::newButton(this, QStringLiteral("Cmd%1").arg(n), QString(), Place::Cmd[n - 1],
                                               Theme::Pink, Theme::font(9.75));
        connect(cmd, &QPushButton::clicked, this, [this, n] {
            answer = n;
            accept();
        });
        return cmd;
    };
    // Created left to right, which is also their tab order.
    for (qint16 n = 1; n <= 4; ++n)
        buttons[size_t(n - 1)] = newCmd(n);
    Theme::centreOnScreen(this);
}

void QuestionDialog::showEvent(QShowEvent* event)
{
    // A dialog closed without a button, for example by Escape, answers 0 rather than a number left
    // over from an earlier showing.
    answer = 0;
    QPushButton* leftmost = nullptr;
    for (QPushButton* cmd : buttons) {
        const bool shown = !cmd->text().isEmpty();
        cmd->setVisible(shown);
        cmd->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        if (shown && !leftmost)
            leftmost = cmd;
    }
    // With four empty captions no button is shown and none takes focus.
    if (leftmost)
        leftmost->setFocus();
    QDialog::showEvent(event);
}
