#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
enum class Step;

// The controls every window builds, made one way: named as the system names them, placed at
// 96 dpi, in the theme's colours. Windows keep the returned pointers as members.
namespace Controls {

// A caption at place; the label sizes itself when place has no size.
QLabel* newLabel(QWidget* parent, const QString& caption, const QRect& place);

// A one-line text box. maxLength counts characters (a character outside the 16-bit range is
// one, never split); 0 is no limit.
QLineEdit* newTextBox(QWidget* parent, const QString& name, const QRect& place, int maxLength = 0);
// A text box of several lines; Tab leaves it. maxLength as for newTextBox.
QPlainTextEdit* newTextArea(QWidget* parent, const QString& name, const QRect& place, int maxLength = 0);

// A command button with a flat face in the given colour; Enter and Space press it while it
// has the focus, and it is never a dialog's default button.
QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place,
                       const QColor& face, const QFont& font);

// The record navigation buttons "<<", "<", ">" and ">>", named and placed in that order, made as
// newButton makes them; each calls move with its step (First, Previous, Next, Last).
std::array<QPushButton*, 4> newNavigationButtons(QWidget* parent, const std::array<QString, 4>& names,
                                                 const std::array<QRect, 4>& places, const QColor& face,
                                                 const QFont& font, const std::function<void(Step)>& move);

// Keeps the box's text to maxLength characters, however it gets there (typing, pasting,
// setText).
void limitCharacters(QLineEdit* box, int maxLength);
void limitCharacters(QPlainTextEdit* box, int maxLength);

// Whether the label shows its whole text: the lines it wraps the text into fit its height and
// no word is wider than a line.
bool showsWhole(const QLabel* label);
// Sets text on a word-wrapping label in font at the largest size, from font's own down to
// smallest in half points, that shows it whole; returns whether one did.
bool fitText(QLabel* label, const QString& text, QFont font, qreal smallest);

// The text of a one-line or several-line box.
QString textOf(const QWidget* box);
void setTextOf(QWidget* box, const QString& text);

} // namespace Controls
