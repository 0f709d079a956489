/*
 * Supplies the system implementation of OpenFileDialog, in which each method forwards to Qt's
 * static QFileDialog functions. Seam<OpenFileDialog>::system() hands out a single function-local
 * static instance, created on first use.
 */
#include "gui/photos/OpenFileDialog.h"

#include <QFileDialog>

namespace {

class SystemOpenFileDialog final : public OpenFileDialog {
public:
    QString GetOpenFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(owner, title, folder, filter);
    }
    QStringList GetOpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                 const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(owner, title, folder, filter);
    }
};

} // namespace

template <> OpenFileDialog& Seam<OpenFileDialog>::system()
{
    static SystemOpenFileDialog dialog;
    return dialog;
}
