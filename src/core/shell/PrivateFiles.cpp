/*
 * Keeps what the programs write private to their user: a umask for new files, and a check with its
 * message for an existing settings file that holds the PostgreSQL password.
 */
#include "core/shell/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

void MakeNewFilesPrivate()
{
    // Masking every group and other bit turns the usual creation modes 0777 and 0666 into 0700 and
    // 0600.
    umask(S_IRWXG | S_IRWXO);
}

bool SettingsFileExposed(const AppSettings& settings)
{
    const QFileInfo file(AppSettings::filePath());
    return !settings.postgres.password.isEmpty() && file.exists() &&
           (file.permissions() & (QFile::ReadGroup | QFile::ReadOther));
}

QString SettingsFileExposedMessage()
{
    const QString file = QDir::toNativeSeparators(AppSettings::filePath());
    // Short enough for the message box, the path included.
    return QStringLiteral("IL FILE \"%1\" CONTIENE LA PASSWORD ED E' LEGGIBILE DA ALTRI UTENTI: RENDERLO PRIVATO "
                          "CON chmod 600.")
        .arg(file);
}
