#include "core/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Whether the file is in INI format, as QSettings judges it. QSettings reads the keys of a
// file that begins with a UTF-8 byte-order mark (Windows editors write one) but reports it as
// malformed, so such a file is judged on the text after the mark.
QSettings::Status formatOf(const QString& path, const QByteArray& content)
{
    QTemporaryFile copy; // the owner's alone: it may hold the database password
    const QByteArray text = content.mid(Utf8Bom.size());
    const bool withoutMark =
        content.startsWith(Utf8Bom) && copy.open() && copy.write(text) == text.size() && copy.flush();
    const QSettings file(withoutMark ? copy.fileName() : path, QSettings::IniFormat);
    file.allKeys(); // the file is read on first use, and only then does its status tell how that went
    return file.status();
}

// The first key, as "section/name", whose value opens double quotes and leaves them open on
// its line. QSettings would take the lines below into the value, whatever they hold.
std::optional<QString> unclosedQuote(const QByteArray& content)
{
    QString section = QStringLiteral("General");
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            section = QString::fromUtf8(line.mid(1, line.indexOf(']') - 1)).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        bool quoted = false;
        for (qsizetype i = equals + 1; i < line.size(); ++i) {
            if (line[i] == '\\')
                ++i; // the next character is taken as it is
            else if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ';' && !quoted)
                break; // a comment
        }
        if (quoted)
            return section + u'/' + QString::fromUtf8(line.left(equals)).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString SettingsProblem::message() const
{
    const QString path = QDir::toNativeSeparators(file);
    const QString where = QStringLiteral("IL FILE DELLE IMPOSTAZIONI \"%1\"").arg(path);
    // The key as the user finds it in the file: [section] name.
    const QString inKey = QStringLiteral("NEL FILE DELLE IMPOSTAZIONI \"%1\" LA CHIAVE [%2] %3")
                              .arg(path, key.section(u'/', 0, 0), key.section(u'/', 1));
    const QString fix = QStringLiteral("\rCorreggere il file e riavviare il programma.");
    switch (kind) {
    case Missing:
        return where + QStringLiteral(" NON ESISTE.\rControllare il nome dato con --config o in VELTRIS_CONFIG.");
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
    case UnclosedQuote:
        return inKey + QStringLiteral(" APRE LE VIRGOLETTE DOPPIE E NON LE CHIUDE SULLA SUA RIGA.") + fix;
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
    // QSettings reads a folder, an unreadable file or a missing one as an empty one. The usual
    // file need not exist; one named on purpose must, or a typo would start on other data.
    if (!info.exists() && !qEnvironmentVariable("VELTRIS_CONFIG").isEmpty())
        fail(SettingsProblem::Missing);
    else if (info.exists() && !info.isFile())
        fail(SettingsProblem::NotAFile);
    else if (info.exists() && !info.isReadable())
        fail(SettingsProblem::Unreadable);

    QFile raw(path);
    const QByteArray content = info.isFile() && raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    const QSettings::Status format = formatOf(path, content);
    if (format == QSettings::FormatError)
        fail(SettingsProblem::Malformed);
    else if (format == QSettings::AccessError)
        fail(SettingsProblem::Unreadable);
    else if (const std::optional<QString> key =
                 unclosedQuote(content.startsWith(Utf8Bom) ? content.mid(Utf8Bom.size()) : content))
        fail(SettingsProblem::UnclosedQuote, *key);

    const QSettings file(path, QSettings::IniFormat);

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
    const QString defaultFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("veltris"));
    // "~" and "~/..." are the home folder, as the shell reads them.
    const QString dataFolder = [&] {
        const QString folder = text("database/data_folder", defaultFolder);
        if (folder == u'~' || folder.startsWith(QLatin1String("~/")))
            return QDir::homePath() + folder.mid(1);
        return folder;
    }();
    s.server.host = s.server.backend == DbBackend::Sqlite ? dataFolder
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
    s.embedded.host = dataFolder;
    s.postgres = s.server;
    s.postgres.backend = DbBackend::Postgres;
    s.postgres.host = text("database/host", QStringLiteral("127.0.0.1"));
    return s;
}
