#include "core/shell/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

void MakeNewFilesPrivate()
{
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
    return QStringLiteral("IL FILE DELLE IMPOSTAZIONI \"%1\" CONTIENE LA PASSWORD DEL DATABASE E PUO' ESSERE LETTO "
                          "DAGLI ALTRI UTENTI DEL COMPUTER.\rRenderlo privato con il comando:\rchmod 600 \"%1\"")
        .arg(file);
}
