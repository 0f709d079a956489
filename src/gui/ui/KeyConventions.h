#pragma once

class QEvent;
class QLineEdit;
class QWidget;

// A press of Enter, on the main keyboard or the keypad.
bool isEnter(const QEvent* event);

// Moves the focus to the next control of the active window, as the Tab key does there. The
// move is posted, so it happens after the key handler that asks for it.
void PressTab();

// The keyboard and focus conventions of the windows and their boxes, each installed once on a
// box or window (and removed with it).

// Enter also moves to the next control; the box still receives the Enter, so a multi-line box
// takes the new line.
void installEnterAsTab(QWidget* box);
// Typed letters a-z go in as capitals (UpperCaseKey).
void installUpperCase(QWidget* box);
// Typed characters pass FilterNumericKey: digits and the signs below "0" go in, "." as ",".
void installNumericFilter(QWidget* box);
// An amount box: typed characters pass FilterAmountKey, and an amount typed ("16.800") shows
// formatted ("16.800,00") as the box is left, so that what will be stored is what is seen.
void installAmountBox(QLineEdit* box);

// The box (one line or several) selects its whole text whenever it gets the focus, also by a
// click.
void installSelectAllOnArrival(QWidget* box);
// The box keeps its text unselected when Tab or Shift+Tab reaches it, so that a typed key does
// not replace it; a line edit would select it all.
void installNoSelectionOnTab(QLineEdit* box);

// An Enter the boxes of window leave over presses no button; a focused button still takes
// Enter itself.
void installEnterPressesNoButton(QWidget* window);
