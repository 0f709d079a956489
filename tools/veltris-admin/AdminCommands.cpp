#include "AdminCommands.h"

#include "DemoData.h"
#include "core/shell/PasswordHash.h"
#include "storage/OpenTable.h"

#include <QSqlQuery>
#include <QUrl>

namespace {

QString accountTableName()
{
    return QLatin1String(Schema::accountTable().name);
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
    // The photo upload speaks plain HTTP and appends the script name to this address.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || !text.endsWith(u'/'))
        throw AdminError(QStringLiteral("upload URL \"%1\" must be an http:// address ending in \"/\"").arg(text));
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
    if (name == settings.centralDatabase)
        throw AdminError(QStringLiteral("%1 is the name of the central database").arg(name));
    return create(settings.server, name, DatabaseKind::Dealer, ifMissing);
}

QString AddUser(const AppSettings& settings, const NewAccount& account, const std::function<QString()>& readPassword)
{
    if (account.user.isEmpty())
        throw AdminError(QStringLiteral("the user name is empty"));
    requireFits(u"username", account.user, QStringLiteral("the user name"));
    requireFits(u"httppath", account.uploadUrl, QStringLiteral("the upload URL"));
    requireUploadUrl(account.uploadUrl);
    requireDealerDatabase(settings, account.database);
    const DbConnection central = connectCentral(settings);
    const QString duplicate = QStringLiteral("user \"%1\" exists already").arg(account.user);
    if (accountExists(central, account.user))
        throw AdminError(duplicate);

    const QString password = readPassword();
    if (password.isEmpty())
        throw AdminError(QStringLiteral("an empty password is not accepted"));
    const QString hash = HashPassword(password);

    DbTransaction transaction(central);
    // Two administrators adding the same name at once: the second waits here and then sees the first.
    // SQLite's write transaction already excludes other writers.
    if (central.backend() == DbBackend::Postgres)
        central.exec(QStringLiteral("LOCK TABLE ") + Schema::tableReference(central.backend(), accountTableName()) +
                     QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
    if (accountExists(central, account.user))
        throw AdminError(duplicate);
    DbRecordset rs;
    OpenTable(rs, central, accountTableName());
    rs.AddNew();
    rs.Fields(u"username").setValue(account.user);
    rs.Fields(u"password").setValue(hash);
    rs.Fields(u"DB").setValue(account.database);
    rs.Fields(u"httppath").setValue(account.uploadUrl);
    rs.Update();
    transaction.Commit();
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
