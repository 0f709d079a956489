#pragma once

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

// The printer in use: the system's unless one was installed.
WindowPrinter& CurrentWindowPrinter();
// Makes printer (not owned) the one in use; nullptr puts the system's back.
void InstallWindowPrinter(WindowPrinter* printer);

// Draws the window as it looks on screen onto one page of printer, as large as the page's
// printable area allows with its proportions kept.
void PrintWindowImage(QWidget& window, QPrinter& printer);
