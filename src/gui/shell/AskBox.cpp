#include "gui/shell/AskBox.h"

#include "core/shell/CommonRoutines.h"
#include "gui/shell/AlertDialog.h"
#include "gui/shell/QuestionDialog.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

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

bool isQuestion(const QStringList& captions)
{
    return std::any_of(captions.begin(), captions.end(), [](const QString& caption) { return !caption.isEmpty(); });
}

class Dialogs final : public AskBoxAnswers {
public:
    qint16 answer(const QString& message, const QStringList& captions) override
    {
        if (isQuestion(captions)) {
            QuestionDialog box;
            showMessage(&box, box.messageLabel, {box.buttons.begin(), box.buttons.end()}, shownLines(message));
            for (size_t i = 0; i < box.buttons.size(); ++i)
                box.buttons[i]->setText(captions[qsizetype(i)]);
            box.exec();
            return box.answer;
        }
        AlertDialog alert;
        showMessage(&alert, alert.messageLabel, {alert.okButton}, shownLines(message));
        alert.exec();
        return 1;
    }
};

} // namespace

template <> AskBoxAnswers& Seam<AskBoxAnswers>::system()
{
    static Dialogs dialogs;
    return dialogs;
}

qint16 AskBox(const QVariant& message, const QString& caption1, const QString& caption2, const QString& caption3,
              const QString& caption4)
{
    const QStringList captions{caption1, caption2, caption3, caption4};
    const qint16 answer = Seam<AskBoxAnswers>::current().answer(TextOf(message), captions);
    return isQuestion(captions) ? answer : qint16(1);
}

void Alert(const QString& message)
{
    AskBox(message, QString(), QString(), QString(), QString());
}

UnsavedChanges AskSaveChanges(const QString& question)
{
    const QString asked =
        question.isEmpty() ? QStringLiteral("CI SONO MODIFICHE NON SALVATE.\rSALVARE LE MODIFICHE?") : question;
    switch (AskBox(asked, QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("ANNULLA"), QString())) {
    case 1:
        return UnsavedChanges::Save;
    case 2:
        return UnsavedChanges::Discard;
    default:
        return UnsavedChanges::Stay;
    }
}
