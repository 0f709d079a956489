/*
 * Draws the program's pictures with QPainter in code: a 64-pixel gold bell, a 64-pixel window icon
 * with a white "V" on a rounded red square, and the 799×339 banner with the name, a subtitle and a
 * car in side view. Each call paints a new antialiased pixmap. The two small pictures start
 * transparent, while the banner is covered everywhere by its wall gradient.
 */
#include "gui/ui/Pictures.h"

#include "gui/ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Pictures {

QPixmap bell()
{
    constexpr int Side = 64;
    QPixmap picture(Side, Side);
    // A new pixmap's contents are undefined, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // A horizontal gradient from x 8 to 56, dark at both edges and brightest left of centre,
    // giving the metal a rounded look.
    QLinearGradient gold(8, 0, 56, 0);
    gold.setColorAt(0.0, QColor(150, 100, 10));
    gold.setColorAt(0.35, QColor(255, 225, 90));
    gold.setColorAt(0.6, QColor(230, 175, 30));
    gold.setColorAt(1.0, QColor(130, 85, 5));
    const QPen outline(QColor(90, 55, 0), 1.5);

    p.setPen(outline);
    p.setBrush(gold);
    p.drawEllipse(QRectF(28, 3, 8, 8)); // the ring it hangs from

    QPainterPath body;
    // One closed outline from the top centre (32, 8), down the left flank to the flare at (6, 50),
    // across the bottom and back up the right side, mirrored about x 32.
    body.moveTo(32, 8);
    body.cubicTo(18, 8, 16, 20, 16, 30);
    body.cubicTo(16, 40, 12, 44, 6, 50);
    body.lineTo(58, 50);
    body.cubicTo(52, 44, 48, 40, 48, 30);
    body.cubicTo(48, 20, 46, 8, 32, 8);
    p.drawPath(body);
    // Drawn after the body so that the lip covers its bottom edge at y 50.
    p.drawRoundedRect(QRectF(5, 48, 54, 6), 3, 3); // the lip

    // Only the brush changes, so the clapper keeps the dark outline.
    p.setBrush(QColor(120, 80, 5));
    p.drawEllipse(QRectF(27, 53, 10, 9)); // the clapper
    return picture;
}

QIcon windowIcon()
{
    constexpr int Side = 64;
    QPixmap picture(Side, Side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::Pink, 3));
    p.setBrush(Theme::WindowRed);
    // Inset by 2 so that the 3-pixel pen, centred on the edge, stays inside the 64-pixel square.
    p.drawRoundedRect(QRectF(2, 2, Side - 4, Side - 4), 10, 10);
    p.setPen(Qt::white);
    p.setFont(Theme::font(30));
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("V"));
    return QIcon(picture);
}

QPixmap showroom()
{
    constexpr int Width = 799;
    constexpr int Height = 339;
    QPixmap picture(Width, Height);
    // Left unfilled because the wall gradient drawn next covers every pixel.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient wall(0, 0, 0, Height);
    wall.setColorAt(0.0, QColor(60, 0, 0));
    // The close stops at 0.62 and 0.63 make a sharp line near y 210, where the red wall meets the
    // grey floor.
    wall.setColorAt(0.62, Theme::DarkRed);
    wall.setColorAt(0.63, QColor(40, 40, 45));
    wall.setColorAt(1.0, QColor(15, 15, 20));
    p.fillRect(picture.rect(), wall);

    // Spotlights on the floor.
    for (const int x : {160, 400, 640}) {
        // Each light covers the whole picture but fades from translucent white at (x, 250) to
        // nothing at radius 150, so the three pools blend over the wall.
        QRadialGradient light(x, 250, 150);
        light.setColorAt(0.0, QColor(255, 255, 255, 70));
        light.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.fillRect(picture.rect(), light);
    }

    p.setPen(Qt::white);
    p.setFont(Theme::font(54));
    p.drawText(QRect(0, 14, Width, 90), Qt::AlignCenter, QStringLiteral("VELTRIS"));
    p.setPen(Theme::Pink);
    p.setFont(Theme::font(14, false, true));
    p.drawText(QRect(0, 100, Width, 30), Qt::AlignCenter, QStringLiteral("Gestione autosalone"));

    // A coupé in side view.
    QPainterPath car;
    // The body runs from the rear bottom corner up over the roof and down to the front, then
    // closes along y 285.
    car.moveTo(215, 285);
    car.lineTo(205, 255);
    car.cubicTo(210, 235, 250, 228, 300, 225);
    car.cubicTo(340, 190, 380, 170, 440, 170);
    car.cubicTo(500, 170, 530, 195, 560, 222);
    car.cubicTo(610, 228, 600, 245, 598, 285);
    car.closeSubpath();
    QLinearGradient paint(0, 170, 0, 285);
    paint.setColorAt(0.0, QColor(255, 150, 150));
    paint.setColorAt(1.0, Theme::WindowRed);
    p.setPen(QPen(QColor(30, 0, 0), 2));
    p.setBrush(paint);
    p.drawPath(car);

    QPainterPath glass;
    // The glass is drawn over the body, inside the roof line.
    glass.moveTo(320, 223);
    glass.cubicTo(350, 195, 385, 182, 435, 182);
    glass.cubicTo(480, 182, 510, 200, 535, 221);
    glass.closeSubpath();
    p.setBrush(QColor(200, 220, 235));
    p.drawPath(glass);

    // Wheels sit on the body's bottom line y 285, so their lower halves hang below it: a dark tyre
    // of radius 30 with a grey hub of radius 14.
    for (const int x : {285, 530}) {
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(QPoint(x, 285), 30, 30);
        p.setBrush(QColor(190, 190, 195));
        p.drawEllipse(QPoint(x, 285), 14, 14);
    }
    return picture;
}

} // namespace Pictures
