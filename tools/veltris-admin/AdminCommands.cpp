#include "AdminCommands.h"

#include "core/shell/DemoData.h"
#include "core/shell/PasswordHash.h"
#include "storage/OpenTable.h"

#include <QDir>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString accountTableName()
{
    return QLatin1String(Schema::accountTable().name);
}

// A database name becomes a file name and a server identifier.
void requireDatabaseName(const QString& name)
{
    constexpr int longest = 63;
    if (name.isEmpty())
        throw AdminError(QStringLiteral("the database name is empty: give a name of letters, digits and _"));
    if (name.size() > longest)
        throw AdminError(QStringLiteral("the database name \"%1...\" is too long: %2 characters, at most %3")
                             .arg(name.left(20))
                             .arg(name.size())
                             .arg(longest));
    if (!DbConnection::isValidDatabaseName(name))
        throw AdminError(QStringLiteral("the database name \"%1\" is not valid: a letter first, then letters, "
                                        "digits and _ only")
                             .arg(name));
}

// Creates the database, or with ifMissing accepts one that is there already.
QString create(const DbServer& server, const QString& name, DatabaseKind kind, bool ifMissing)
{
    try {
        createDatabase(server, name, kind);
    } catch (const DbError& e) {
        if (e.number() != DbCode::DatabaseExists)
            throw;
        if (ifMissing)
            return {};
        throw AdminError(QStringLiteral("database %1 exists already").arg(name));
    }
    return QStringLiteral("created %1 database %2")
        .arg(kind == DatabaseKind::Central ? QStringLiteral("central") : QStringLiteral("dealer"), name);
}

DbConnection connectCentral(const AppSettings& settings)
{
    if (!databaseExists(settings.server, settings.centralDatabase))
        throw AdminError(QStringLiteral("the central database %1 does not exist: run \"veltris-admin init\" first")
                             .arg(settings.centralDatabase));
    return connectTo(settings.server, settings.centralDatabase);
}

void requireDealerDatabase(const AppSettings& settings, const QString& name)
{
    requireDatabaseName(name);
    if (name == settings.centralDatabase)
        throw AdminError(QStringLiteral("%1 is the central database, not a dealer database").arg(name));
    if (!databaseExists(settings.server, name))
        throw AdminError(QStringLiteral("dealer database %1 does not exist").arg(name));
}

void requireFits(QStringView column, const QString& value, const QString& what)
{
    const int limit = Schema::accountTable().column(column)->limit;
    if (value.size() > limit)
        throw AdminError(QStringLiteral("%1 is longer than %2 characters").arg(what).arg(limit));
}

void requireUploadUrl(const QString& text)
{
    // The photo upload appends the script name to this address.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty() || !text.endsWith(u'/'))
        throw AdminError(QStringLiteral("the upload URL \"%1\" must be an http:// or https:// address ending in "
                                        "\"/\", e.g. https://www.example.it/veltris/upload/")
                             .arg(text));
}

void requireUserName(const AppSettings& settings, const QString& user)
{
    if (user.isEmpty())
        throw AdminError(QStringLiteral("the user name is empty: give the name the user types to log in"));
    // The login compares names exactly, so blanks around a name would have to be typed too.
    if (user.trimmed() != user)
        throw AdminError(QStringLiteral("the user name \"%1\" begins or ends with a blank: give it without").arg(user));
    // The guest name in any letter case opens the guest database without a password.
    if (!settings.guestUser.isEmpty() && user.compare(settings.guestUser, Qt::CaseInsensitive) == 0)
        throw AdminError(QStringLiteral("\"%1\" is the guest's name (guest/user in the settings file): choose "
                                        "another user name")
                             .arg(user));
    requireFits(u"username", user, QStringLiteral("the user name"));
}

bool accountExists(const DbConnection& central, const QString& user)
{
    return central
        .exec(QStringLiteral("SELECT 1 FROM ") + Schema::tableReference(central.backend(), accountTableName()) +
                  QStringLiteral(" WHERE username = ?"),
              {user})
        .next();
}

} // namespace

QString InitCentral(const AppSettings& settings, bool ifMissing)
{
    return create(settings.server, settings.centralDatabase, DatabaseKind::Central, ifMissing);
}

QString CreateDealer(const AppSettings& settings, const QString& name, bool ifMissing)
{
    requireDatabaseName(name);
    if (name == settings.centralDatabase)
        throw AdminError(QStringLiteral("%1 is the name of the central database").arg(name));
    return create(settings.server, name, DatabaseKind::Dealer, ifMissing);
}

QString AddUser(const AppSettings& settings, const NewAccount& account, const std::function<QString()>& readPassword)
{
    requireUserName(settings, account.user);
    requireFits(u"httppath", account.uploadUrl, QStringLiteral("the upload URL"));
    requireUploadUrl(account.uploadUrl);
    requireDealerDatabase(settings, account.database);
    const DbConnection central = connectCentral(settings);
    const QString duplicate = QStringLiteral("user \"%1\" exists already").arg(account.user);
    if (accountExists(central, account.user))
        throw AdminError(duplicate);

    const QString password = readPassword();
    if (password.toUcs4().size() < MinimumPasswordLength)
        throw AdminError(QStringLiteral("the password must have at least %1 characters").arg(MinimumPasswordLength));
    const QString hash = HashPassword(password);

    DbRecordset rs;
    OpenTable(rs, central, accountTableName());
    rs.AddNew();
    rs.Fields(u"username").setValue(account.user);
    rs.Fields(u"password").setValue(hash);
    rs.Fields(u"DB").setValue(account.database);
    rs.Fields(u"httppath").setValue(account.uploadUrl);
    try {
        rs.Update();
    } catch (const DbError& e) {
        // Another administrator added the same name meanwhile: the unique index keeps it one account.
        if (e.number() == DbCode::DuplicateKey)
            throw AdminError(duplicate);
        throw;
    }
    return QStringLiteral("added user \"%1\" for database %2").arg(account.user, account.database);
}

QString SeedDemo(const AppSettings& settings, const QString& name, bool ifEmpty)
{
    requireDealerDatabase(settings, name);
    const DbConnection connection = connectTo(settings.server, name);
    DbTransaction transaction(connection);
    if (!TableIsEmpty(connection, "VEICOLI")) {
        if (ifEmpty)
            return {};
        throw AdminError(
            QStringLiteral("database %1 already holds vehicles: demo data goes only into an empty one").arg(name));
    }
    const DemoCounts counts = SeedDemoData(connection, QDate::currentDate());
    transaction.Commit();
    return QStringLiteral("seeded %1 with %2 vehicles, %3 clients and %4 appointments")
        .arg(name)
        .arg(counts.vehicles)
        .arg(counts.clients)
        .arg(counts.appointments);
}

QString ListUsers(const AppSettings& settings)
{
    const DbConnection central = connectCentral(settings);
    DbRecordset rs;
    OpenTable(rs, central, accountTableName(), QStringLiteral("username"));
    QList<QStringList> rows{{QStringLiteral("USER"), QStringLiteral("DATABASE"), QStringLiteral("UPLOAD URL")}};
    for (; !rs.Eof(); rs.MoveNext())
        rows.append({rs.Fields(u"username").Value().toString(), rs.Fields(u"DB").Value().toString(),
                     rs.Fields(u"httppath").Value().toString()});

    qsizetype widths[2] = {0, 0};
    for (const QStringList& row : std::as_const(rows))
        for (int i = 0; i < 2; ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QStringList lines;
    for (const QStringList& row : std::as_const(rows))
        lines << row[0].leftJustified(widths[0] + 2) + row[1].leftJustified(widths[1] + 2) + row[2];
    return lines.join(u'\n');
}

QString DescribeFailure(const AppSettings& settings, const DbError& error)
{
    // The server's first line says what happened; the driver's own lines after it do not help.
    const QString said = error.message().section(u'\n', 0, 0).trimmed();
    const QString doing = error.context().isEmpty() ? QString() : error.context() + QStringLiteral(": ");
    const QString file = QDir::toNativeSeparators(AppSettings::filePath());
    const QString named = error.database().isEmpty()
                              ? QStringLiteral("the database file")
                              : QStringLiteral("the database file %1").arg(QDir::toNativeSeparators(error.database()));
    // What the upgrade of a database, or the space on its disk, concerns: its file or the server's database.
    const QString database = settings.server.backend == DbBackend::Postgres && !error.database().isEmpty()
                                 ? QStringLiteral("the database %1 on the server").arg(error.database())
                                 : named;
    switch (error.number()) {
    case DbCode::ConnectionFailed:
        if (settings.server.backend == DbBackend::Postgres)
            return doing +
                   QStringLiteral("cannot connect to the PostgreSQL server at %1:%2 (%3): check host, port, user and "
                                  "password under [database] in %4, and that the server is running")
                       .arg(settings.server.host)
                       .arg(settings.server.port)
                       .arg(said, file);
        return doing + said + QStringLiteral(": check data_folder under [database] in %1").arg(file);
    case DbCode::DatabaseBusy:
        return doing + QStringLiteral("%1 is in use by another program or workstation (%2): try again once it is free")
                           .arg(named, said);
    case DbCode::DatabaseDamaged:
        return doing + QStringLiteral("%1 is damaged or is not a database (%2): restore it from a backup, or move it "
                                      "away and create it again")
                           .arg(named, said);
    case DbCode::DatabaseUnreadable:
        return doing + QStringLiteral("no permission to read %1 (%2): give this user read and write access to it")
                           .arg(named, said);
    case DbCode::DatabaseReadOnly:
        return doing + QStringLiteral("%1 or its folder is read-only (%2): give this user write access to both")
                           .arg(named, said);
    case DbCode::DiskFull:
        return doing +
               QStringLiteral("the disk that holds %1 is full (%2): make room and try again").arg(database, said);
    case DbCode::SchemaTooNew:
        return QStringLiteral("%1 was made by a newer VELTRIS (%2): install that version").arg(database, said);
    case DbCode::DuplicatePlates:
    case DbCode::DuplicateUserNames:
        return QStringLiteral("%1 cannot be upgraded to this version of VELTRIS, nothing was changed: %2")
            .arg(database, said);
    default:
        return doing + said;
    }
}

QString DescribeProblem(const SettingsProblem& problem)
{
    const QString file = QDir::toNativeSeparators(problem.file);
    const QString key = QStringLiteral("[%1] %2").arg(problem.key.section(u'/', 0, 0), problem.key.section(u'/', 1));
    switch (problem.kind) {
    case SettingsProblem::Missing:
        return QStringLiteral("the settings file %1 does not exist: check the name given with --config or in "
                              "VELTRIS_CONFIG")
            .arg(file);
    case SettingsProblem::Unreadable:
        return QStringLiteral("the settings file %1 cannot be read: give this user permission to read it").arg(file);
    case SettingsProblem::NotAFile:
        return QStringLiteral("the settings file %1 is a folder: set VELTRIS_CONFIG to the file itself").arg(file);
    case SettingsProblem::Malformed:
        return QStringLiteral("the settings file %1 is not in INI format: each line is a [section], a key=value or a "
                              "comment starting with \";\"")
            .arg(file);
    case SettingsProblem::UnknownBackend:
        return QStringLiteral("%1 in the settings file %2 is \"%3\": write sqlite or postgres")
            .arg(key, file, problem.value);
    case SettingsProblem::BadPort:
        return QStringLiteral("%1 in the settings file %2 is \"%3\": write a port number from 1 to 65535")
            .arg(key, file, problem.value);
    case SettingsProblem::Unquoted:
        return QStringLiteral("%1 in the settings file %2 holds a comma: put the value in double quotes")
            .arg(key, file);
    case SettingsProblem::UnclosedQuote:
        return QStringLiteral("%1 in the settings file %2 opens double quotes and does not close them on its line")
            .arg(key, file);
    }
    return file;
}
