#include "gui/photos/OpenFileDialog.h"

#include <QFileDialog>

namespace {

class SystemOpenFileDialog final : public OpenFileDialog {
public:
    QString GetOpenFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(owner, title, folder, filter);
    }
};

OpenFileDialog* g_installed = nullptr;

} // namespace

OpenFileDialog& CurrentOpenFileDialog()
{
    static SystemOpenFileDialog system;
    return g_installed ? *g_installed : system;
}

void InstallOpenFileDialog(OpenFileDialog* dialog)
{
    g_installed = dialog;
}
