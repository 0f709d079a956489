#include "core/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString SettingsProblem::message() const
{
    const QString path = QDir::toNativeSeparators(file);
    const QString where = QStringLiteral("IL FILE DELLE IMPOSTAZIONI \"%1\"").arg(path);
    // The key as the user finds it in the file: [section] name.
    const QString inKey = QStringLiteral("NEL FILE DELLE IMPOSTAZIONI \"%1\" LA CHIAVE [%2] %3")
                              .arg(path, key.section(u'/', 0, 0), key.section(u'/', 1));
    const QString fix = QStringLiteral("\rCorreggere il file e riavviare il programma.");
    switch (kind) {
    case Unreadable:
        return where + QStringLiteral(" NON PUO' ESSERE LETTO: MANCANO I PERMESSI.") + fix;
    case NotAFile:
        return where + QStringLiteral(" E' UNA CARTELLA.\rIndicare in VELTRIS_CONFIG il file, non la cartella.");
    case Malformed:
        return where + QStringLiteral(" NON E' NEL FORMATO INI (I COMMENTI INIZIANO CON \";\").") + fix;
    case UnknownBackend:
        return inKey + QStringLiteral(" VALE \"%1\": VALORI AMMESSI sqlite E postgres.").arg(value) + fix;
    case BadPort:
        return inKey + QStringLiteral(" VALE \"%1\": SERVE UN NUMERO DA 1 A 65535.").arg(value) + fix;
    case Unquoted:
        return inKey + QStringLiteral(" CONTIENE UNA VIRGOLA: SCRIVERE IL VALORE TRA VIRGOLETTE DOPPIE.") + fix;
    }
    return where + fix;
}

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
    const QString path = filePath();
    AppSettings s;
    auto fail = [&](SettingsProblem::Kind kind, const QString& key = {}, const QString& value = {}) {
        if (!s.problem)
            s.problem = SettingsProblem{kind, path, key, value};
    };
    const QFileInfo info(path);
    // QSettings reads a folder or an unreadable file as an empty one.
    if (info.exists() && !info.isFile())
        fail(SettingsProblem::NotAFile);
    else if (info.exists() && !info.isReadable())
        fail(SettingsProblem::Unreadable);

    const QSettings file(path, QSettings::IniFormat);
    // The file is read on first use, and only then does its status tell how that went.
    file.allKeys();
    if (file.status() == QSettings::FormatError)
        fail(SettingsProblem::Malformed);
    else if (file.status() == QSettings::AccessError)
        fail(SettingsProblem::Unreadable);

    auto text = [&](const char* key, const QString& fallback) {
        const QVariant value = file.value(QLatin1String(key), fallback);
        // An unquoted comma makes a list, which would read as an empty text.
        if (value.typeId() == QMetaType::QStringList)
            fail(SettingsProblem::Unquoted, QLatin1String(key));
        return value.toString();
    };
    const QString backend = text("database/backend", QStringLiteral("sqlite"));
    if (const auto known = backendFromName(backend))
        s.server.backend = *known;
    else
        fail(SettingsProblem::UnknownBackend, QStringLiteral("database/backend"), backend);
    const QString dataFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("veltris"));
    s.server.host = s.server.backend == DbBackend::Sqlite ? text("database/data_folder", dataFolder)
                                                          : text("database/host", QStringLiteral("127.0.0.1"));
    const QString port = text("database/port", QStringLiteral("32006"));
    bool isNumber = false;
    s.server.port = port.trimmed().toInt(&isNumber);
    if (!isNumber || s.server.port < 1 || s.server.port > 65535)
        fail(SettingsProblem::BadPort, QStringLiteral("database/port"), port);
    s.server.user = text("database/user", QStringLiteral("veltris"));
    // The program's database password has no default: it lives only in the settings file.
    s.server.password = text("database/password", QString());
    s.centralDatabase = text("database/central", QStringLiteral("USER"));
    s.guestUser = text("guest/user", QStringLiteral("OSPI")).trimmed();
    s.guestDatabase = text("guest/database", QStringLiteral("PROVAUTO"));
    s.guestUploadUrl = text("guest/upload_url", QStringLiteral("http://localhost/veltris/upload/"));
    s.embedded.backend = DbBackend::Sqlite;
    s.embedded.host = text("database/data_folder", dataFolder);
    s.postgres = s.server;
    s.postgres.backend = DbBackend::Postgres;
    s.postgres.host = text("database/host", QStringLiteral("127.0.0.1"));
    return s;
}
