#include "gui/shell/AskBox.h"

#include "core/shell/CommonRoutines.h"
#include "gui/shell/Alert.h"
#include "gui/shell/Box.h"

#include <QLabel>
#include <QPushButton>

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
        box.lblVersion->setText(shownLines(text));
        box.Cmd1->setText(caption1);
        box.Cmd2->setText(caption2);
        box.Cmd3->setText(caption3);
        box.Cmd4->setText(caption4);
        box.exec();
        return box.Button;
    }
    ALERT alert;
    alert.Label1->setText(shownLines(text));
    alert.exec();
    return 1;
}
