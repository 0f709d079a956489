#include "gui/ui/KeyConventions.h"

#include "core/shell/CommonRoutines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class EnterAsTab final : public QObject {
public:
    explicit EnterAsTab(QWidget* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                PressTab();
        }
        return false;
    }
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
