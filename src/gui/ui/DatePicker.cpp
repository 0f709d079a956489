#include "gui/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>

namespace {

// The empty picker holds its lowest date, which it shows as a blank.
const QDate Empty(1752, 9, 14);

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
    if (isEmpty() && event->text().size() == 1 && event->text().front().isDigit())
        startFromToday();
    QDateEdit::keyPressEvent(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar of an empty picker opens on today's month, not on the empty date's.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return QDateEdit::eventFilter(watched, event);
}
