/*
 * Supplies the system WindowPrinter, one shared object that shows the print dialog and, only when
 * it is accepted, prints a screen grab of the window scaled to the page.
 */
#include "gui/shell/WindowPrinter.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace {

class SystemPrinter final : public WindowPrinter {
public:
    void Print(QWidget& window) override
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, &window);
        if (dialog.exec() == QDialog::Accepted)
            PrintWindowImage(window, printer);
    }
};

} // namespace

template <> WindowPrinter& Seam<WindowPrinter>::system()
{
    // Made on first use and kept for the program's life.
    static SystemPrinter printer;
    return printer;
}

void PrintWindowImage(QWidget& window, QPrinter& printer)
{
    const QPixmap image = window.grab();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Fits within the page with proportions kept: an 800×600 grab on a 4000×5000 viewport becomes
    // 4000×3000, drawn from the page's top-left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
}
