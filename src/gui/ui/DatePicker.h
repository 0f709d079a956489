#pragma once

#include <QDate>
#include <QDateEdit>

// A date picker that can hold no date: then it shows nothing, and typing a digit, a step key
// or picking from the calendar (which opens on today's month) gives it one. Tab and Shift+Tab
// leave it for the next and previous control, as from any box. Left and Right select the
// previous and next part of the date; a typed separator moves on to the next part, so a whole
// date can be typed as "12/05/2017".
class DatePicker final : public QDateEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePicker)

public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The date shown; a null date when the picker is empty.
    QDate value() const;
    // Shows date; a null or invalid date empties the picker.
    void setValue(const QDate& date);

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEmpty() const;
    // An empty picker takes today's date before the user's key changes it.
    void startFromToday();

    // The last digit typed filled its part and moved on to the next one: a separator typed
    // now only confirms that move.
    bool m_movedOn = false;
};
