#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn in code.
namespace Pictures {

// The golden bell of the message dialogs, square; the dialogs stretch it.
QPixmap bell();
// The icon of the windows.
QIcon windowIcon();
// The picture of the main window, 799 x 339: the name of the program over a car.
QPixmap showroom();

} // namespace Pictures
