#include "core/shell/CommandLine.h"
#include "core/shell/FailureCause.h"
#include "core/shell/FirstStart.h"
#include "core/shell/PrivateFiles.h"
#include "core/shell/QtTranslations.h"
#include "core/shell/Settings.h"
#include "core/shell/SupportLog.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/MainWindow.h"
#include "gui/ui/Theme.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    MakeNewFilesPrivate();
    QCoreApplication::setApplicationName(QStringLiteral("veltris"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIS_VERSION));
    CommandLine commandLine;
    commandLine.answerEarly(argc, argv);

    QApplication app(argc, argv);
    const bool italianQt = InstallItalianQtTranslations();
    commandLine.apply(app);
    Theme::apply();
    const AppSettings settings = AppSettings::load();
    SupportLog::install(settings);
    if (!italianQt)
        qWarning("Traduzioni italiane di Qt (qtbase_it, pacchetto qt6-translations-l10n) non trovate: le finestre di "
                 "sistema restano in inglese");
    // Settings with a fault name no place to create anything in: the main window tells about them.
    if (!settings.problem) {
        if (SettingsFileExposed(settings))
            Alert(SettingsFileExposedMessage());
        if (const auto failed = CreateFirstStartDatabases(settings))
            Alert(QStringLiteral("IMPOSSIBILE PREPARARE I DATI DI PROVA.\r") +
                  DatabaseFailure(settings.server, settings.centralDatabase, *failed));
    }
    MainWindow menu(settings);
    // The login's "F I N E" and the refusal to retry a connection end the program here.
    if (!menu.Load())
        return 0;
    menu.show();
    return app.exec();
}
