/*
 * Builds the frameless alert that AskBox shows: a wrapped plain-text message on a sunken panel, a
 * bell picture, and an "OK" button that accepts. In AskBox, showMessage may shrink the message
 * font or make the label and window taller, moving "OK" down, so the places here are only where
 * the layout starts.
 */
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
constexpr QRect messageLabel{97, 15, 314, 149};
constexpr QRect bellPicture{12, 13, 69, 67};
constexpr QRect okButton{361, 182, 54, 33};
} // namespace Place

} // namespace

// A tool window: it stays out of the task bar.
AlertDialog::AlertDialog(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ALERT"));
    setWindowTitle(MessageBoxTitle);
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::WindowRed);

    messageLabel = Controls::newLabel(this, QString(), Place::messageLabel);
    messageLabel->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps characters in the message from being read as markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    messageLabel->setFont(Theme::font(12));
    // Light yellow reads well on the red background.
    QPalette yellow = messageLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    messageLabel->setPalette(yellow);

    bellPicture = Controls::newLabel(this, QString(), Place::bellPicture);
    bellPicture->setObjectName(QStringLiteral("C"));
    bellPicture->setPixmap(Pictures::bell());
    bellPicture->setScaledContents(true);

    okButton = Controls::newButton(this, QStringLiteral("Command4"), QStringLiteral("OK"), Place::okButton, Theme::Pink,
                                   Theme::font(9.75));
    // "OK" is the only way out, since reject does nothing.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Centred after the size is fixed, so the position matches the final size.
    Theme::centreOnScreen(this);
}
