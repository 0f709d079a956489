#pragma once

#include <QColor>
#include <QWidget>

// A filled circle (an ellipse filling the control) with a coloured border.
class Shape final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Shape)

public:
    Shape(const QColor& border, const QColor& fill, QWidget* parent = nullptr);

    QColor fillColour() const { return m_fill; }
    void setFillColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    QColor m_fill;
};
