#include "gui/shell/AlertDialog.h"

#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Pictures.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{435, 233};
constexpr QRect Label1{97, 15, 314, 149};
constexpr QRect C{12, 13, 69, 67};
constexpr QRect Command4{361, 182, 54, 33};
} // namespace Place

} // namespace

// A tool window: it stays out of the task bar.
AlertDialog::AlertDialog(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ALERT"));
    setWindowTitle(MessageBoxTitle);
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    Label1 = Controls::newLabel(this, QString(), Place::Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setFont(Theme::font(12));
    // Light yellow reads well on the red background.
    QPalette yellow = Label1->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    Label1->setPalette(yellow);

    C = Controls::newLabel(this, QString(), Place::C);
    C->setObjectName(QStringLiteral("C"));
    C->setPixmap(Pictures::bell());
    C->setScaledContents(true);

    Command4 = Controls::newButton(this, QStringLiteral("Command4"), QStringLiteral("OK"), Place::Command4, Theme::Pink,
                                   Theme::font(9.75));
    connect(Command4, &QPushButton::clicked, this, &QDialog::accept);

    Theme::centreOnScreen(this);
}
