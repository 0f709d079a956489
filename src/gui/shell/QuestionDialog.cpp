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
constexpr QRect lblVersion{80, 10, 638, 125};
constexpr QRect Image1{6, 10, 68, 74};
constexpr std::array<QRect, 4> Cmd{{{80, 143, 134, 55}, {248, 143, 134, 55}, {416, 143, 134, 55}, {584, 143, 134, 55}}};
} // namespace Place

} // namespace

QuestionDialog::QuestionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Box"));
    setWindowTitle(MessageBoxTitle);
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    lblVersion = Controls::newLabel(this, QStringLiteral("lblTitle"), Place::lblVersion);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setTextFormat(Qt::PlainText);
    lblVersion->setWordWrap(true);
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblVersion->setFont(Theme::font(12, true, true));
    Theme::paintBackground(lblVersion, Qt::white);
    QPalette red = lblVersion->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblVersion->setPalette(red);

    Image1 = Controls::newLabel(this, QString(), Place::Image1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::bell());
    Image1->setScaledContents(true);

    auto newCmd = [this](qint16 n) {
        QPushButton* cmd = Controls::newButton(this, QStringLiteral("Cmd%1").arg(n), QString(), Place::Cmd[n - 1],
                                               Theme::Pink, Theme::font(9.75));
        connect(cmd, &QPushButton::clicked, this, [this, n] {
            Button = n;
            accept();
        });
        return cmd;
    };
    // Created left to right, which is also their tab order.
    Cmd1 = newCmd(1);
    Cmd2 = newCmd(2);
    Cmd3 = newCmd(3);
    Cmd4 = newCmd(4);
    Theme::centreOnScreen(this);
}

void QuestionDialog::showEvent(QShowEvent* event)
{
    Button = 0;
    QPushButton* leftmost = nullptr;
    for (QPushButton* cmd : buttons()) {
        const bool shown = !cmd->text().isEmpty();
        cmd->setVisible(shown);
        cmd->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        if (shown && !leftmost)
            leftmost = cmd;
    }
    if (leftmost)
        leftmost->setFocus();
    QDialog::showEvent(event);
}
