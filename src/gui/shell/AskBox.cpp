#include "gui/shell/AskBox.h"

#include "core/shell/CommonRoutines.h"
#include "gui/shell/Alert.h"
#include "gui/shell/Box.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

AskBoxSeam* currentSeam = nullptr;

// Messages break their lines with a carriage return.
QString shownLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The smallest size a message is shown in before its dialog grows.
constexpr qreal SmallestMessageSize = 8;

// Shows the message whole: in a smaller size when it does not fit the label, and when it does
// not fit even then, in a label and dialog made taller (up to the screen's height), the
// buttons moving down with the label's lower edge.
void showMessage(QDialog* dialog, QLabel* label, const QList<QPushButton*>& buttons, const QString& text)
{
    if (Controls::fitText(label, text, label->font(), SmallestMessageSize))
        return;
    const int screenHeight = dialog->screen() ? dialog->screen()->availableGeometry().height() : 768;
    const int grown = std::max(0, label->heightForWidth(label->width()) - label->height() + 4);
    const int added = std::min(grown, std::max(0, screenHeight - dialog->height() - 40));
    label->resize(label->width(), label->height() + added);
    for (QPushButton* button : buttons)
        button->move(button->x(), button->y() + added);
    dialog->setFixedSize(dialog->width(), dialog->height() + added);
    Theme::centreOnScreen(dialog);
}

} // namespace

void setAskBoxSeam(AskBoxSeam* seam)
{
    currentSeam = seam;
}

qint16 AskBox(const QVariant& message, const QString& caption1, const QString& caption2, const QString& caption3,
              const QString& caption4)
{
    const QString text = TextOf(message);
    const QStringList captions{caption1, caption2, caption3, caption4};
    const bool question =
        std::any_of(captions.begin(), captions.end(), [](const QString& caption) { return !caption.isEmpty(); });
    if (currentSeam) {
        const qint16 answer = currentSeam->answer(text, captions);
        return question ? answer : qint16(1);
    }
    if (question) {
        Box box;
        showMessage(&box, box.lblVersion, {box.Cmd1, box.Cmd2, box.Cmd3, box.Cmd4}, shownLines(text));
        box.Cmd1->setText(caption1);
        box.Cmd2->setText(caption2);
        box.Cmd3->setText(caption3);
        box.Cmd4->setText(caption4);
        box.exec();
        return box.Button;
    }
    ALERT alert;
    showMessage(&alert, alert.Label1, {alert.Command4}, shownLines(text));
    alert.exec();
    return 1;
}
