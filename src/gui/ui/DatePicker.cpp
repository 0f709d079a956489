#include "gui/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>

#include <utility>

namespace {

// The empty picker holds its lowest date, which it shows as a blank.
const QDate Empty(1752, 9, 14);
// Between the parts of the display format.
const QString Separator = QStringLiteral("/");

} // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setMinimumDate(Empty);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setDate(Empty);
    calendarWidget()->installEventFilter(this);
}

QDate DatePicker::value() const
{
    return isEmpty() ? QDate() : date();
}

void DatePicker::setValue(const QDate& date)
{
    setDate(date.isValid() ? date : Empty);
}

bool DatePicker::isEmpty() const
{
    return date() == Empty;
}

void DatePicker::startFromToday()
{
    setDate(QDate::currentDate());
    setSelectedSection(DaySection);
}

void DatePicker::stepBy(int steps)
{
    if (isEmpty())
        startFromToday();
    else
        QDateEdit::stepBy(steps);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const bool movedOn = std::exchange(m_movedOn, false);
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const bool next = event->key() == Qt::Key_Right;
        const int section = currentSectionIndex() + (next ? 1 : -1);
        // The picker's own step between the parts; past the first or the last it would leave.
        if (!isEmpty() && section >= 0 && section < sectionCount())
            QDateEdit::focusNextPrevChild(next);
        return;
    }
    if (movedOn && event->text() == Separator)
        return;
    const bool digit = event->text().size() == 1 && event->text().front().isDigit();
    if (isEmpty() && digit)
        startFromToday();
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOn = digit && currentSectionIndex() > section;
}

bool DatePicker::event(QEvent* event)
{
    // Tab walking the parts of the date would let a key meant for the next box change it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar of an empty picker opens on today's month, not on the empty date's.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return QDateEdit::eventFilter(watched, event);
}
