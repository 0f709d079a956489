#include "gui/ui/KeyConventions.h"

#include "core/shell/CommonRoutines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {

class EnterAsTab final : public QObject {
public:
    explicit EnterAsTab(QWidget* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (isEnter(event))
            PressTab();
        return false;
    }
};

class SelectAllOnArrival final : public QObject {
public:
    explicit SelectAllOnArrival(QWidget* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The selection waits for a click's own handling, which would clear it.
        if (event->type() == QEvent::FocusIn) {
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, line, &QLineEdit::selectAll);
            else if (auto* lines = qobject_cast<QPlainTextEdit*>(watched))
                QTimer::singleShot(0, lines, &QPlainTextEdit::selectAll);
        }
        return false;
    }
};

class NoSelectionOnTab final : public QObject {
public:
    explicit NoSelectionOnTab(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // The line edit selects its text only for these reasons: it gets the focus for another.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

// Watches the window itself: an Enter reaches it only when the focused control left it over.
class EnterPressesNoButton final : public QObject {
public:
    explicit EnterPressesNoButton(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override { return isEnter(event); }
};

using KeyRoutine = qint16 (*)(qint16&);

// Passes each typed character through a key routine: an unchanged code goes on, 0 swallows
// the key, any other code is typed in its place.
class CharacterFilter final : public QObject {
public:
    CharacterFilter(QWidget* box, KeyRoutine routine) : QObject(box), m_routine(routine)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Control keys pass both routines unchanged; only printable characters are filtered.
        if (key->text().size() != 1 || !key->text().front().isPrint())
            return false;
        const char16_t typed = key->text().front().unicode();
        // Characters beyond the 16-bit codes are neither letters nor digits to the routines.
        const qint16 code = typed <= 0x7FFF ? qint16(typed) : qint16(0x7FFF);
        qint16 result = code;
        m_routine(result);
        if (result == code)
            return false;
        if (result != 0) {
            const QChar replacement{char16_t(result)};
            QKeyEvent replaced(QEvent::KeyPress, replacement.toUpper().unicode(), key->modifiers(),
                               QString(replacement), key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(watched, &replaced);
        }
        return true;
    }

private:
    KeyRoutine m_routine;
};

} // namespace

void PressTab()
{
    // Sent to the window rather than the box: date pickers and grids move inside themselves on
    // Tab, but here the next control must get the focus.
    if (QWidget* focused = QApplication::focusWidget())
        QCoreApplication::postEvent(focused->window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void installEnterAsTab(QWidget* box)
{
    new EnterAsTab(box);
}

void installUpperCase(QWidget* box)
{
    new CharacterFilter(box, &UpperCaseKey);
}

void installNumericFilter(QWidget* box)
{
    new CharacterFilter(box, &FilterNumericKey);
}

void installAmountBox(QLineEdit* box)
{
    new CharacterFilter(box, &FilterAmountKey);
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        if (!box->isModified())
            return;
        if (const std::optional<Amount> amount = AmountOfText(box->text()))
            box->setText(EuroText(*amount));
    });
}

void installSelectAllOnArrival(QWidget* box)
{
    new SelectAllOnArrival(box);
}

void installNoSelectionOnTab(QLineEdit* box)
{
    new NoSelectionOnTab(box);
}

void installEnterPressesNoButton(QWidget* window)
{
    new EnterPressesNoButton(window);
}
