#pragma once

class QWidget;

// Moves the focus to the next control of the active window, as the Tab key does there. The
// move is posted, so it happens after the key handler that asks for it.
void PressTab();

// The keyboard conventions of the data boxes, each installed once on a box (and removed with
// it).

// Enter also moves to the next control; the box still receives the Enter, so a multi-line box
// takes the new line.
void installEnterAsTab(QWidget* box);
// Typed letters a-z go in as capitals (UpperCaseKey).
void installUpperCase(QWidget* box);
// Typed characters pass FilterNumericKey: digits and the signs below "0" go in, "." as ",".
void installNumericFilter(QWidget* box);
