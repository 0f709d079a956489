#pragma once

#include <QColor>
#include <QFont>

class QAbstractButton;
class QWidget;

// The look shared by every window: colours, the Bookman font, centred windows, Italian
// formats.
namespace Theme {

inline constexpr QColor WindowRed{192, 0, 0}; // background of the windows and dialogs
inline constexpr QColor DarkRed{128, 0, 0};   // main window and vehicle form
inline constexpr QColor ButtonRed{255, 128, 128};
inline constexpr QColor Pink{255, 192, 192}; // buttons and lists
inline constexpr QColor LightYellow{255, 255, 192};

// Call once at start, after the QApplication exists: Italian locale for dates, numbers and
// names, amounts convertible through QVariant, the Bookman fallback, the window icon, a style
// that honours the palette colours.
void apply();

// "Bookman Old Style" (URW Bookman where it is missing) at the given point size.
QFont font(qreal pointSize, bool bold = true, bool italic = false);

// Fills the widget's background with the colour.
void paintBackground(QWidget* widget, const QColor& colour);
// The look of a form: the background colour, the 9.75 pt font, white captions and black text on
// white boxes.
void paintForm(QWidget* form, const QColor& background);
// Gives the button a flat face in exactly that colour, whatever the application style.
void paintButton(QAbstractButton* button, const QColor& colour);

// Places a top-level window in the middle of its screen's available area.
void centreOnScreen(QWidget* window);

} // namespace Theme
