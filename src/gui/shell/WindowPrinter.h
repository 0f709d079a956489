#pragma once

#include "core/shell/Seam.h"

class QPrinter;
class QWidget;

// Where "STAMPA" sends the picture of a window: the system's print dialog and printer, or a
// test's stand-in.
class WindowPrinter {
public:
    virtual ~WindowPrinter() = default;
    // Asks for a printer and prints the window on it; nothing when the user cancels.
    virtual void Print(QWidget& window) = 0;
};

// The system's print dialog and printer.
template <> WindowPrinter& Seam<WindowPrinter>::system();

// Draws the window as it looks on screen onto one page of printer, as large as the page's
// printable area allows with its proportions kept.
void PrintWindowImage(QWidget& window, QPrinter& printer);
