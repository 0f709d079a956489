/*
 * Paints the widget as an antialiased ellipse that fills it, with a one-pixel border;
 * setFillColour stores the new fill and schedules a repaint.
 */
#include "gui/shell/Shape.h"

#include <QPainter>

Shape::Shape(const QColor& border, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_border(border), m_fill(fill)
{}

void Shape::setFillColour(const QColor& colour)
{
    m_fill = colour;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_fill);
    // Inset by half a pixel so the one-pixel pen, centred on the edge, stays inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
