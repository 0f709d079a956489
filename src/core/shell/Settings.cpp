#include "core/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString SettingsProblem::message() const
{
    const QString where = QStringLiteral("IL FILE DELLE IMPOSTAZIONI \"%1\"").arg(QDir::toNativeSeparators(file));
    // The key as the user finds it in the file: [section] name.
    const QString name = QStringLiteral("[%1] %2").arg(key.section(u'/', 0, 0), key.section(u'/', 1));
    const QString fix = QStringLiteral("\rCorreggere il file e riavviare il programma.");
    switch (kind) {
    case Unreadable:
        return where + QStringLiteral(" NON PUO' ESSERE LETTO: MANCANO I PERMESSI.") + fix;
    case NotAFile:
        return where + QStringLiteral(" NON E' UN FILE: E' UNA CARTELLA.\rIndicare in VELTRIS_CONFIG il percorso "
                                      "del file, non della sua cartella.");
    case Malformed:
        return where +
               QStringLiteral(" NON E' NEL FORMATO INI.\rOgni riga e' una [sezione], una chiave=valore o un commento "
                              "che inizia con \";\".") +
               fix;
    case UnknownBackend:
        return QStringLiteral("NEL FILE DELLE IMPOSTAZIONI \"%1\" LA CHIAVE %2 HA UN VALORE SCONOSCIUTO: \"%3\".\r"
                              "Valori ammessi: sqlite, postgres.")
                   .arg(QDir::toNativeSeparators(file), name, value) +
               fix;
    case BadPort:
        return QStringLiteral("NEL FILE DELLE IMPOSTAZIONI \"%1\" LA CHIAVE %2 NON E' UN NUMERO DI PORTA: \"%3\".\r"
                              "Valori ammessi: da 1 a 65535.")
                   .arg(QDir::toNativeSeparators(file), name, value) +
               fix;
    case Unquoted:
        return QStringLiteral("NEL FILE DELLE IMPOSTAZIONI \"%1\" IL VALORE DELLA CHIAVE %2 CONTIENE UNA VIRGOLA.\r"
                              "Scriverlo tra virgolette doppie, per esempio %3=\"a,b\".")
                   .arg(QDir::toNativeSeparators(file), name, key.section(u'/', 1)) +
               fix;
    }
    return where;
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
    return s;
}
