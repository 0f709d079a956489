#include "core/shell/Settings.h"
#include "gui/shell/FormMenu.h"
#include "gui/ui/Theme.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Theme::apply();
    FormMenu menu(AppSettings::load());
    // The login's "F I N E" and the refusal to retry a connection end the program here.
    if (!menu.Load())
        return 0;
    menu.show();
    return app.exec();
}
