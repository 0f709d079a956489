/*
 * Builds the shared controls: each factory creates the widget owned by its parent, sets its object
 * name and geometry, then applies a character limit, a key behaviour or the theme's face.
 * Character limits sit on top of Qt's 16-bit-unit counts: a changed-text handler trims the text
 * back to whole characters through firstCharacters. Command buttons are kept out of the dialog's
 * default-button handling and get an event filter that turns Enter into a click. fitText shrinks a
 * label's font in half-point steps, testing each size with showsWhole.
 */
#include "gui/ui/Controls.h"

#include "core/shell/ShownRow.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The first maxLength characters of text, counting a surrogate pair as one character.
QString firstCharacters(const QString& text, int maxLength)
{
    qsizetype end = 0;
    // Advances end one character at a time, two units for a complete surrogate pair and one for
    // anything else, including a lone surrogate: for "a", a pair, then "b" with maxLength 2, end
    // goes 1, then 3, keeping "a" and the pair.
    for (int count = 0; end < text.size() && count < maxLength; ++count)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

// Enter presses the focused button as Space does. The button is never a dialog's default, so
// an Enter typed in a text box does not press it.
class EnterPresses final : public QObject {
public:
    // The filter is a child of the button, so it is deleted with it.
    explicit EnterPresses(QPushButton* button) : QObject(button), m_button(button) { button->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!isEnter(event))
            return false;
        // An auto-repeated Enter is eaten without a click, so holding the key clicks once.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_button->click();
        // Every Enter is consumed, so neither the button's own handling nor the dialog sees it.
        return true;
    }

private:
    QPushButton* m_button;
};

} // namespace

namespace Controls {

QLabel* newLabel(QWidget* parent, const QString& caption, const QRect& place)
{
    auto* label = new QLabel(caption, parent);
    // A rect with no width or height, such as QRect(10, 20, 0, 0), only places the label;
    // adjustSize then sizes it to the caption.
    if (place.isEmpty()) {
        label->move(place.topLeft());
        label->adjustSize();
    } else {
        label->setGeometry(place);
    }
    return label;
}

QLineEdit* newTextBox(QWidget* parent, const QString& name, const QRect& place, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    // A maxLength of 0 or below adds no limit, and the box keeps Qt's default length.
    if (maxLength > 0)
        limitCharacters(box, maxLength);
    return box;
}

QPlainTextEdit* newTextArea(QWidget* parent, const QString& name, const QRect& place, int maxLength)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    // Tab moves the focus on instead of inserting a tab character.
    box->setTabChangesFocus(true);
    if (maxLength > 0)
        limitCharacters(box, maxLength);
    return box;
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place,
                       const QColor& face, const QFont& font)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(font);
    // Neither auto-default nor default, so the dialog never presses it on Enter; EnterPresses
    // gives it Enter only while it has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    new EnterPresses(button);
    Theme::paintButton(button, face);
    return button;
}

std::array<QPushButton*, 4> newNavigationButtons(QWidget* parent, const std::array<QString, 4>& names,
                                                 const std::array<QRect, 4>& places, const QColor& face,
                                                 const QFont& font, const std::function<void(Step)>& move)
{
    static constexpr std::pair<const char*, Step> Buttons[] = {
        {"<<", Step::First}, {"<", Step::Previous}, {">", Step::Next}, {">>", Step::Last}};
    std::array<QPushButton*, 4> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto [caption, step] = Buttons[i];
        buttons[i] = newButton(parent, names[i], QLatin1String(caption), places[i], face, font);
        // Each lambda holds its own copy of move and its step, so the button does not depend on
        // the caller's function object staying alive.
        QObject::connect(buttons[i], &QPushButton::clicked, parent, [move, step] { move(step); });
    }
    return buttons;
}

void limitCharacters(QLineEdit* box, int maxLength)
{
    // The box's own limit counts 16-bit units; twice the characters lets every character in,
    // and the handler below cuts at a character boundary.
    box->setMaxLength(2 * maxLength);
    QObject::connect(box, &QLineEdit::textChanged, box, [box, maxLength](const QString& text) {
        const QString kept = firstCharacters(text, maxLength);
        // Only an over-long text is rewritten; setText fires textChanged again with the kept text,
        // which passes here and ends the round.
        if (kept.size() == text.size())
            return;
        // The cursor keeps its place unless it was past the new end: with a limit of 5, a paste
        // reaching 7 characters with the cursor at 7 leaves it at 5.
        const int cursor = std::min(box->cursorPosition(), int(kept.size()));
        box->setText(kept);
        box->setCursorPosition(cursor);
    });
}

void limitCharacters(QPlainTextEdit* box, int maxLength)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const QString text = box->toPlainText();
        const QString kept = firstCharacters(text, maxLength);
        if (kept.size() == text.size())
            return;
        // Replacing the whole text moves the cursor to the start, so it is put back at the end
        // where the typing stopped.
        box->setPlainText(kept);
        box->moveCursor(QTextCursor::End);
    });
}

bool showsWhole(const QLabel* label)
{
    const QRect room = label->contentsRect();
    // Two tests: the wrapped height at the current width fits, and the widest line fits the
    // contents rect, since a single word longer than a line cannot wrap and would overflow
    // sideways.
    return label->heightForWidth(label->width()) <= label->height() &&
           label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).width() <= room.width();
}

bool fitText(QLabel* label, const QString& text, QFont font, qreal smallest)
{
    label->setText(text);
    // From 12 with smallest 10 it tries 12, 11.5, 11, 10.5 and 10; when none fits, the last size
    // tried stays set, and a font already below smallest is never applied.
    for (qreal size = font.pointSizeF(); size >= smallest; size -= 0.5) {
        font.setPointSizeF(size);
        label->setFont(font);
        if (showsWhole(label))
            return true;
    }
    return false;
}

QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(box))
        return lines->toPlainText();
    // Any other widget, or a null one, gives an empty string.
    return {};
}

void setTextOf(QWidget* box, const QString& text)
{
    // Widgets of any other kind are left unchanged.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        lines->setPlainText(text);
}

} // namespace Controls
