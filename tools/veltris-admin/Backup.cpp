/*
 * Backs up and restores one VELTRIS database, working on SQLite files or on a PostgreSQL server
 * depending on settings.server.backend. A backup is written into a private folder beside the
 * target file and renamed over it only once complete: SQLite uses VACUUM INTO and PostgreSQL uses
 * pg_dump's custom format. A restore recognises the backup by its first bytes and restores it into
 * a staging place, which is a temporary folder or a "_restore_" database. There it is checked with
 * checkSchema before it takes the live database's place, through SQLite's online backup API or
 * through two database renames in one transaction. Temporary folders and password files are
 * removed by their destructors on every exit path.
 */
#include "Backup.h"

#include "AdminCommands.h"
#include "storage/DbTransaction.h"
#include "storage/Schema.h"
#include "storage/SchemaUpgrade.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// Every file written here holds a whole database, so it is made readable and writable by its owner
// only.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

enum class BackupFormat { Sqlite, PostgresArchive, Unknown };

// Reads at most 16 bytes. A shorter file cannot equal the 16-byte SQLite header, which includes
// its trailing NUL, so it is Unknown unless it begins with pg_dump's "PGDMP" archive mark.
BackupFormat formatOf(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("impossibile leggere %1: %2").arg(file, in.errorString()));
    const QByteArray start = in.read(16);
    if (start == QByteArray("SQLite format 3\0", 16))
        return BackupFormat::Sqlite;
    if (start.startsWith("PGDMP"))
        return BackupFormat::PostgresArchive;
    return BackupFormat::Unknown;
}

// Returns the error rather than throwing it, so each caller writes throw notABackup(file) and the
// throw stays visible there.
AdminError notABackup(const QString& file)
{
    return AdminError(QStringLiteral("%1 non e' una copia di VELTRIS").arg(file));
}

// Replaces target with source in one step (the old target stays until then).
void moveOver(const QString& source, const QString& target)
{
    // rename replaces the target in one step only within one filesystem, which is why every work
    // folder is made beside its target; errno is read straight after the failing call.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw AdminError(
            QStringLiteral("impossibile scrivere %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
}

// A private folder beside target for the work in progress, removed with everything in it.
std::unique_ptr<QTemporaryDir> workFolderBeside(const QString& target, const char* purpose)
{
    // QTemporaryDir turns XXXXXX into random characters, and the leading dot of each purpose keeps
    // the folder hidden. The returned pointer's destructor deletes the folder with whatever is
    // still in it.
    const QDir folder = QFileInfo(target).absoluteDir();
    auto work = std::make_unique<QTemporaryDir>(folder.filePath(QLatin1String(purpose) + QStringLiteral("-XXXXXX")));
    if (!work->isValid())
        throw AdminError(QStringLiteral("impossibile scrivere in %1: %2").arg(folder.path(), work->errorString()));
    return work;
}

// A database is treated as the central one only when its name equals the central database named in
// the settings; every other name is checked as a dealer database.
bool isCentral(const AppSettings& settings, const QString& name)
{
    return name == settings.centralDatabase;
}

void requireExisting(const AppSettings& settings, const QString& name)
{
    if (!databaseExists(settings.server, name))
        throw AdminError(QStringLiteral("il database %1 non esiste").arg(name));
}

// A restored copy, before it takes the database's place: exactly the tables and columns the
// program makes (at the copy's schema version), no trigger or view, no newer version; an older
// one is brought to this program's version there.
void checkSchema(const DbServer& server, const QString& copy, bool central, const QString& file)
{
    // First compares the copy's stored tables and columns with those expected for its kind. The
    // second connectTo, without false, is where an older copy is brought to this version. Only
    // duplicate plates or duplicate user names met there become an AdminError naming the file; any
    // other DbError passes on unchanged.
    const QStringList differences = schemaDifferences(readStoredSchema(connectTo(server, copy, false)),
                                                      central ? DatabaseKind::Central : DatabaseKind::Dealer);
    if (!differences.isEmpty())
        throw AdminError(QStringLiteral("%1 non contiene un database di questo programma: %2")
                             .arg(file, differences.join(QLatin1String("; "))));
    try {
        connectTo(server, copy);
    } catch (const DbError& e) {
        if (e.number() != DbCode::DuplicatePlates && e.number() != DbCode::DuplicateUserNames)
            throw;
        throw AdminError(QStringLiteral("%1 non puo' essere aggiornato a questa versione di VELTRIS, nulla e' stato ripristinato: %2")
                             .arg(file, e.message()));
    }
}

// ---- SQLite ----

QString sqliteFile(const DbServer& server, const QString& name)
{
    // In SQLite mode server.host is the data folder, and each database is a file in it named after
    // the database: host /srv/veltris and name d1 give /srv/veltris/d1.sqlite.
    return QDir(server.host).filePath(name + QStringLiteral(".sqlite"));
}

sqlite3* handleOf(const DbConnection& connection)
{
    // The Qt SQLite driver hands out its sqlite3* inside a QVariant. The type name is checked
    // before the raw pointer is read out of constData, so any other driver is refused instead of
    // misread.
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AdminError(QStringLiteral("il driver SQLite non da' accesso al database"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

void backupSqlite(const AppSettings& settings, const QString& name, const QString& file)
{
    // The work folder sits beside the backup file, not beside the database, so moveOver renames
    // within the file's own filesystem.
    const auto work = workFolderBeside(file, ".veltris-backup");
    const QString copy = work->filePath(QStringLiteral("backup.sqlite"));
    const DbConnection connection = connectTo(settings.server, name);
    // One read transaction: what workstations commit meanwhile is either all in it or not at all.
    connection.exec(QStringLiteral("VACUUM INTO ?"), {copy}, QStringLiteral("copia del database %1").arg(name));
    // The copy is restricted before it is moved, so the final name never exists with wider
    // permissions.
    QFile::setPermissions(copy, OwnerOnly);
    moveOver(copy, file);
}

// Opens a restored copy and makes sure it is a whole database of the expected kind.
void checkSqliteCopy(const DbServer& staging, const QString& name, bool central, const QString& file)
{
    try {
        // Any DbError while opening or reading the copy, such as a file that is not a database,
        // becomes the generic not-a-backup message. AdminErrors thrown inside the try pass through
        // untouched.
        const DbConnection copy = connectTo(staging, name, false);
        QSqlQuery check = copy.exec(QStringLiteral("PRAGMA quick_check"));
        // quick_check returns the single row "ok" when it finds nothing wrong; otherwise its first
        // row describes the first problem, and that row goes into the message.
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            throw AdminError(QStringLiteral("%1 e' danneggiato: %2").arg(file, check.value(0).toString()));
        // A copy must contain both the version table and a table that marks its kind: the account
        // table for the central database, VEICOLI for a dealer. Table names in sqlite_master are
        // unique, so finding both gives exactly 2 rows.
        const QString marker = QLatin1String(central ? Schema::accountTable().name : "VEICOLI");
        QSqlQuery tables = copy.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                    "name IN (?, ?)"),
                                     {QLatin1String(Schema::VersionTable), marker});
        int found = 0;
        while (tables.next())
            ++found;
        if (found != 2)
            throw AdminError(QStringLiteral("%1 non e' la copia di un database %2")
                                 .arg(file, central ? QStringLiteral("centrale") : QStringLiteral("di concessionario")));
    } catch (const DbError&) {
        throw notABackup(file);
    }
    checkSchema(staging, name, central, file);
}

// Copies every page of source into the live database in one write transaction: other
// connections see the old database or the new one, and a killed process rolls back.
void replaceSqlite(const DbServer& server, const QString& name, const DbServer& staging)
{
    const DbConnection live = connectTo(server, name);
    const DbConnection source = connectTo(staging, name);
    // The live database is the destination and the staging copy is the source. On a null result,
    // SQLite puts the error message on the destination handle.
    sqlite3_backup* copy = sqlite3_backup_init(handleOf(live), "main", handleOf(source), "main");
    if (!copy)
        throw AdminError(QStringLiteral("impossibile sostituire il database %1: %2")
                             .arg(name, QString::fromUtf8(sqlite3_errmsg(handleOf(live)))));
    const QDeadlineTimer patience(std::chrono::seconds(10));
    int rc;
    // A step of -1 copies all remaining pages at once. While another connection holds a lock the
    // step returns BUSY or LOCKED, and it is retried every 100 ms for up to 10 seconds, about 100
    // attempts.
    while ((rc = sqlite3_backup_step(copy, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (patience.hasExpired())
            break;
        QThread::msleep(100);
    }
    // finish releases the backup object whatever the outcome; rc keeps the last step's result, and
    // the checks below read it.
    sqlite3_backup_finish(copy);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw AdminError(QStringLiteral("il database %1 e' occupato: una postazione sta salvando; riprovare").arg(name));
    if (rc != SQLITE_DONE)
        throw AdminError(
            QStringLiteral("impossibile sostituire il database %1: %2").arg(name, QString::fromUtf8(sqlite3_errstr(rc))));
}

void restoreSqlite(const AppSettings& settings, const QString& name, const QString& file, bool exists)
{
    const QString target = sqliteFile(settings.server, name);
    const auto work = workFolderBeside(target, ".veltris-restore");
    // The staging server is the live one with its folder swapped for the work folder, so
    // sqliteFile and connectTo reach the copy under the database's own name.
    DbServer staging = settings.server;
    staging.host = work->path();
    const QString copy = sqliteFile(staging, name);
    if (!QFile::copy(file, copy))
        throw AdminError(QStringLiteral("impossibile copiare %1 in %2").arg(file, work->path()));
    QFile::setPermissions(copy, OwnerOnly);
    checkSqliteCopy(staging, name, isCentral(settings, name), file);
    // An existing database is overwritten page by page and its file stays in place. The staging
    // folder, with the copy in it, is removed when this function returns.
    if (exists) {
        replaceSqlite(settings.server, name, staging);
        return;
    }
    {
        // The program's databases use write-ahead logging, so readers never wait for a writer.
        const DbConnection connection = connectTo(staging, name);
        // The block closes this connection before the file is moved into place.
        connection.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    moveOver(copy, target);
}

// ---- PostgreSQL ----

// The account's password reaches the child through a password file of its own (never the
// command line, where every user of the machine could read it).
class PasswordFile final {
public:
    // Writes one line in libpq's password-file format, host:port:database:user:password, with *
    // matching any database. Backslashes are escaped before colons, so a password a:b\c becomes
    // a\:b\\c. The QTemporaryFile is deleted with this object, so the file exists only while a
    // tool runs.
    explicit PasswordFile(const DbServer& server)
    {
        if (!m_file.open())
            throw AdminError(QStringLiteral("impossibile scrivere un file temporaneo: %1").arg(m_file.errorString()));
        auto field = [](QString text) {
            return text.replace(u'\\', QLatin1String("\\\\")).replace(u':', QLatin1String("\\:"));
        };
        const QString line =
            QStringLiteral("%1:%2:*:%3:%4\n")
                .arg(field(server.host), QString::number(server.port), field(server.user), field(server.password));
        m_file.write(line.toUtf8());
        // Flushed so the child process reads the whole line from the file.
        m_file.flush();
    }
    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file; // created 0600
};

// server_version_num holds the major version times 10000 plus the minor, so 160002 gives 16.
int serverMajorVersion(const DbServer& server)
{
    const DbConnection maintenance = connectToServer(server);
    QSqlQuery version = maintenance.exec(QStringLiteral("SHOW server_version_num"));
    version.next();
    return version.value(0).toInt() / 10000;
}

// The tool of the server's own version when that is installed; otherwise the one on the PATH,
// which refuses by itself a server newer than it.
QString pgTool(const char* tool, int major)
{
    // With major 16 and pg_dump this looks for /usr/lib/postgresql/16/bin/pg_dump.
    const QString own = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(major).arg(QLatin1String(tool));
    if (QFileInfo(own).isExecutable())
        return own;
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(tool));
    if (onPath.isEmpty())
        throw AdminError(
            QStringLiteral("%1 non trovato: installare il pacchetto postgresql-client").arg(QLatin1String(tool)));
    return onPath;
}

// ok is true only for a normal exit with code 0.
struct ToolRun {
    bool ok;
    QString output;
    QString error; // first line of what the tool said
};

// Connection options are appended to the caller's arguments. --no-password makes the tool fail
// instead of prompting. PGPASSWORD is removed because libpq would use it ahead of the password
// file, and PGCONNECT_TIMEOUT limits each connection attempt to 10 seconds. The wait has no
// timeout, and the password file outlives the process because it belongs to this scope.
ToolRun runPgTool(const DbServer& server, const QString& program, QStringList arguments)
{
    const PasswordFile passwords(server);
    arguments << QStringLiteral("--host=") + server.host << QStringLiteral("--port=%1").arg(server.port)
              << QStringLiteral("--username=") + server.user << QStringLiteral("--no-password");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PGPASSWORD"));
    environment.insert(QStringLiteral("PGPASSFILE"), passwords.path());
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(-1);
    // Only the first line of standard error is kept. When the tool printed nothing, for example
    // because it could not be started, QProcess's own error text is used instead.
    const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(u'\n', 0, 0);
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAllStandardOutput()), error.isEmpty() ? process.errorString() : error};
}

// Double quotes keep the exact case of the name. An embedded quote is not escaped, and the restore
// path validates name as letters, digits and _ before any of this runs.
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

void backupPostgres(const AppSettings& settings, const QString& name, const QString& file)
{
    const auto work = workFolderBeside(file, ".veltris-backup");
    const QString dump = work->filePath(QStringLiteral("backup.dump"));
    // The dump is written inside the work folder and replaces the target file only after pg_dump
    // has succeeded.
    const QString tool = pgTool("pg_dump", serverMajorVersion(settings.server));
    // pg_dump reads inside one repeatable-read transaction: a consistent snapshot.
    const ToolRun run = runPgTool(
        settings.server, tool,
        {QStringLiteral("--format=custom"), QStringLiteral("--file=") + dump, QStringLiteral("--dbname=") + name});
    if (!run.ok)
        throw AdminError(QStringLiteral("pg_dump non e' riuscito: %1").arg(run.error));
    QFile::setPermissions(dump, OwnerOnly);
    moveOver(dump, file);
}

void restorePostgres(const AppSettings& settings, const QString& name, const QString& file, bool exists)
{
    const DbServer& server = settings.server;
    const int major = serverMajorVersion(server);
    const QString restore = pgTool("pg_restore", major);
    // --list reads only the archive's table of contents. An archive without the marker table, in
    // lower case (VEICOLI is looked for as " TABLE public veicoli "), or one pg_restore cannot
    // list, is refused before anything on the server changes.
    const ToolRun listing = runPgTool(server, restore, {QStringLiteral("--list"), file});
    // The listing names each table as "TABLE public <name> <owner>".
    const QString marker = QLatin1String(isCentral(settings, name) ? Schema::accountTable().name : "VEICOLI");
    if (!listing.ok || !listing.output.contains(QStringLiteral(" TABLE public %1 ").arg(marker.toLower())))
        throw notABackup(file);

    DbConnection maintenance = connectToServer(server);
    if (exists) {
        // Counts the other sessions connected to the database, excluding this one through
        // pg_backend_pid, and refuses while any remain.
        QSqlQuery users = maintenance.exec(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()"),
            {name});
        users.next();
        if (const int count = users.value(0).toInt(); count > 0)
            throw AdminError(QStringLiteral("il database %1 e' in uso da %2 connessioni: chiudere prima VELTRIS su "
                                            "ogni postazione")
                                 .arg(name)
                                 .arg(count));
    }
    // These names start with "_", which no database made by veltris-admin can: a leftover of an
    // interrupted restore is ours to remove.
    const QString staging = QStringLiteral("_restore_") + name.left(54);
    const QString replaced = QStringLiteral("_replaced_") + name.left(53);
    // A pg_restore left running by a killed restore may still be connected to it.
    const QString dropStaging = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(staging));
    // The server's notice that there was none would reach standard error beside the one line of a failure.
    maintenance.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    maintenance.exec(dropStaging);
    // template0 gives an empty database without anything added to template1, which the restored
    // objects could otherwise collide with.
    maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(quoted(staging)));
    // The restored objects belong to the restoring account and receive no grants from the archive.
    // --exit-on-error together with --single-transaction rolls the whole restore back at the first
    // error.
    const ToolRun run =
        runPgTool(server, restore,
                  {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--dbname=") + staging, file});
    if (!run.ok) {
        maintenance.exec(dropStaging);
        throw AdminError(QStringLiteral("pg_restore non e' riuscito: %1").arg(run.error));
    }
    // Any failure of the check, of whatever type, drops the staging database before it is passed
    // on.
    try {
        checkSchema(server, staging, isCentral(settings, name), file);
    } catch (...) {
        maintenance.exec(dropStaging);
        throw;
    }
    // Clears the name the old database will take, in case an earlier run left it behind.
    maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(replaced)));
    {
        // Both renames or neither.
        DbTransaction swap(maintenance);
        if (exists)
            maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(name), quoted(replaced)));
        maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(staging), quoted(name)));
        swap.Commit();
    }
    // The old database is dropped only after the swap has committed. If this drop fails, the
    // restored database is already in place and the old one keeps its _replaced_ name until the
    // next restore clears it.
    if (exists)
        maintenance.exec(QStringLiteral("DROP DATABASE ") + quoted(replaced));
}

} // namespace

QString BackupDatabase(const AppSettings& settings, const QString& name, const QString& file, bool force)
{
    // Existence is checked before the force rule, so a missing database is reported even when the
    // file is also in the way.
    requireExisting(settings, name);
    if (!force && QFileInfo::exists(file))
        throw AdminError(QStringLiteral("%1 esiste: aggiungere --force per sostituirlo con la copia").arg(file));
    if (settings.server.backend == DbBackend::Sqlite)
        backupSqlite(settings, name, file);
    else
        backupPostgres(settings, name, file);
    return QStringLiteral("copiato %1 in %2").arg(name, file);
}

QString RestoreDatabase(const AppSettings& settings, const QString& name, const QString& file, bool force)
{
    // The name is validated first because it ends up in file names and in quoted SQL identifiers.
    if (!DbConnection::isValidDatabaseName(name))
        throw AdminError(QStringLiteral("nome di database \"%1\" non valido: solo lettere, cifre e _").arg(name));
    const BackupFormat format = formatOf(file);
    const bool sqlite = settings.server.backend == DbBackend::Sqlite;
    if (format == BackupFormat::Unknown)
        throw notABackup(file);
    // A backend and a backup that do not match are refused with both named: a PGDMP file under
    // SQLite settings is called a copy of a PostgreSQL server while the settings name an SQLite
    // file.
    if (sqlite != (format == BackupFormat::Sqlite))
        throw AdminError(QStringLiteral("%1 e' la copia di %2, ma le impostazioni indicano %3")
                             .arg(file, sqlite ? QStringLiteral("un server PostgreSQL") : QStringLiteral("file SQLite"),
                                  sqlite ? QStringLiteral("file SQLite") : QStringLiteral("un server PostgreSQL")));
    const bool exists = databaseExists(settings.server, name);
    if (exists && !force)
        throw AdminError(QStringLiteral("il database %1 esiste: aggiungere --force per sostituirlo con la copia").arg(name));
    if (sqlite)
        restoreSqlite(settings, name, file, exists);
    else
        restorePostgres(settings, name, file, exists);
    return QStringLiteral("ripristinato %1 da %2").arg(name, file);
}
