#include "core/shell/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString AppSettings::filePath()
{
    const QString overridden = qEnvironmentVariable("VELTRIS_CONFIG");
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("veltris/veltris.ini"));
}

AppSettings AppSettings::load()
{
    const QSettings file(filePath(), QSettings::IniFormat);
    auto text = [&](const char* key, const QString& fallback) {
        return file.value(QLatin1String(key), fallback).toString();
    };
    AppSettings s;
    const QString backend = text("database/backend", QStringLiteral("sqlite"));
    s.server.backend = backendFromName(backend).value_or(DbBackend::Sqlite);
    const QString dataFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("veltris"));
    s.server.host = s.server.backend == DbBackend::Sqlite ? text("database/data_folder", dataFolder)
                                                          : text("database/host", QStringLiteral("127.0.0.1"));
    s.server.port = file.value(QStringLiteral("database/port"), 32006).toInt();
    s.server.user = text("database/user", QStringLiteral("veltris"));
    // The program's database password has no default: it lives only in the settings file.
    s.server.password = text("database/password", QString());
    s.centralDatabase = text("database/central", QStringLiteral("USER"));
    s.guestUser = text("guest/user", QStringLiteral("OSPI"));
    s.guestDatabase = text("guest/database", QStringLiteral("PROVAUTO"));
    s.guestUploadUrl = text("guest/upload_url", QStringLiteral("http://localhost/veltris/upload/"));
    return s;
}
