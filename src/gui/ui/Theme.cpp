#include "gui/ui/Theme.h"

#include "gui/ui/Pictures.h"
#include "storage/Amount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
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

// Button faces in exactly the palette's button colour: the application style lightens it and
// draws a gradient. A thin dark edge frames the face; pressed, the face darkens a little; with
// the focus, a dotted line runs inside the edge.
class FlatButtonStyle final : public QProxyStyle {
public:
    FlatButtonStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelButtonCommand)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const QColor face = option->palette.color(QPalette::Button);
        const bool pressed = option->state & (State_Sunken | State_On);
        painter->save();
        painter->fillRect(option->rect, pressed ? face.darker(115) : face);
        painter->setPen(face.darker(200));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        if (option->state & State_HasFocus) {
            painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
            painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
        }
        painter->restore();
    }
};

QStyle* flatButtonStyle()
{
    // One for the whole program, living as long as the application.
    static QPointer<FlatButtonStyle> style;
    if (!style) {
        style = new FlatButtonStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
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

void paintForm(QWidget* form, const QColor& background)
{
    paintBackground(form, background);
    form->setFont(font(9.75));
    QPalette colours = form->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    form->setPalette(colours);
}

void paintButton(QAbstractButton* button, const QColor& colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colour);
    button->setPalette(palette);
    button->setStyle(flatButtonStyle());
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
