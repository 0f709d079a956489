#include "gui/ui/Theme.h"

#include "gui/ui/Pictures.h"
#include "storage/Amount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

namespace {

const QString BookmanFamily = QStringLiteral("Bookman Old Style");

void substituteBookman()
{
    static const bool done = [] {
        QFont::insertSubstitution(BookmanFamily, QStringLiteral("URW Bookman"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

namespace Theme {

void apply()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    registerAmountConversions();
    substituteBookman();
    QApplication::setWindowIcon(Pictures::windowIcon());
    // Native styles on some desktops draw buttons in their own colours and ignore the palette.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

QFont font(qreal pointSize, bool bold, bool italic)
{
    // Windows may be built before apply() (tests build them directly).
    substituteBookman();
    QFont f(BookmanFamily);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void paintBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void paintButton(QAbstractButton* button, const QColor& colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colour);
    button->setPalette(palette);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect place = window->geometry();
    place.moveCenter(screen->availableGeometry().center());
    window->move(place.topLeft());
}

} // namespace Theme
