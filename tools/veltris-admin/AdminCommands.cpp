/*
 * Implements the admin tool's commands: creating the central and dealer databases, adding and
 * listing accounts in the central account table, and filling a dealer database with demo data,
 * plus turning database and settings errors into Italian messages that name a remedy. Each command
 * checks its arguments with the helpers in the anonymous namespace before it touches the server.
 * Problems the user can fix are thrown as AdminError, and other DbError values propagate unchanged
 * for DescribeFailure to render. A command returns a one-line report, or an empty string when its
 * "if missing" or "if empty" option turns it into a no-op.
 */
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
    // The length check runs before the character check, so an overlong name is reported by its
    // length and only its first 20 characters are quoted.
    constexpr int longest = 63;
    if (name.isEmpty())
        throw AdminError(QStringLiteral("il nome del database e' vuoto: indicare un nome di lettere, cifre e _"));
    if (name.size() > longest)
        throw AdminError(QStringLiteral("il nome del database \"%1...\" e' troppo lungo: %2 caratteri, al massimo %3")
                             .arg(name.left(20))
                             .arg(name.size())
                             .arg(longest));
    if (!DbConnection::isValidDatabaseName(name))
        throw AdminError(QStringLiteral("il nome del database \"%1\" non e' valido: prima una lettera, poi solo "
                                        "lettere, cifre e _")
                             .arg(name));
}

// Creates the database, or with ifMissing accepts one that is there already.
QString create(const DbServer& server, const QString& name, DatabaseKind kind, bool ifMissing)
{
    try {
        createDatabase(server, name, kind);
    } catch (const DbError& e) {
        // Only DatabaseExists is handled here; every other DbError is rethrown as it came.
        if (e.number() != DbCode::DatabaseExists)
            throw;
        // With ifMissing an existing database is not an error: the empty string tells the caller
        // nothing was done.
        if (ifMissing)
            return {};
        throw AdminError(QStringLiteral("il database %1 esiste gia'").arg(name));
    }
    return QStringLiteral("creato il database %1 %2")
        .arg(kind == DatabaseKind::Central ? QStringLiteral("centrale") : QStringLiteral("del concessionario"), name);
}

DbConnection connectCentral(const AppSettings& settings)
{
    // Checking existence first means a missing central database produces the advice to run init
    // rather than a bare connection error.
    if (!databaseExists(settings.server, settings.centralDatabase))
        throw AdminError(QStringLiteral("il database centrale %1 non esiste: eseguire prima \"veltris-admin init\"")
                             .arg(settings.centralDatabase));
    return connectTo(settings.server, settings.centralDatabase);
}

void requireDealerDatabase(const AppSettings& settings, const QString& name)
{
    requireDatabaseName(name);
    // The central database exists, so the existence check alone would accept it; naming it here
    // keeps accounts and demo data off the central database.
    if (name == settings.centralDatabase)
        throw AdminError(QStringLiteral("%1 e' il database centrale, non quello di un concessionario").arg(name));
    if (!databaseExists(settings.server, name))
        throw AdminError(QStringLiteral("il database del concessionario %1 non esiste").arg(name));
}

void requireFits(QStringView column, const QString& value, const QString& what)
{
    // The column must be declared in the account schema, because the pointer is dereferenced
    // unchecked. The limit is compared with the QString size, which counts UTF-16 units.
    const int limit = Schema::accountTable().column(column)->limit;
    if (value.size() > limit)
        throw AdminError(QStringLiteral("%1 supera i %2 caratteri").arg(what).arg(limit));
}

void requireUploadUrl(const QString& text)
{
    // The photo upload appends the script name to this address.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // A relative address fails the scheme test and one with no host fails the host test. The slash
    // is tested on the text as typed, so an address whose path ends in "upload" with no trailing
    // slash is rejected even though it is valid and web.
    if (!url.isValid() || !web || url.host().isEmpty() || !text.endsWith(u'/'))
        throw AdminError(QStringLiteral("l'indirizzo di upload \"%1\" deve essere un indirizzo http:// o https:// che "
                                        "termina con \"/\", per esempio https://www.example.it/veltris/upload/")
                             .arg(text));
}

void requireUserName(const AppSettings& settings, const QString& user)
{
    if (user.isEmpty())
        throw AdminError(QStringLiteral("il nome utente e' vuoto: indicare il nome che l'utente scrive per accedere"));
    // The login compares names exactly, so blanks around a name would have to be typed too.
    if (user.trimmed() != user)
        throw AdminError(QStringLiteral("il nome utente \"%1\" inizia o finisce con uno spazio: indicarlo senza").arg(user));
    // The guest name in any letter case opens the guest database without a password.
    if (!settings.guestUser.isEmpty() && user.compare(settings.guestUser, Qt::CaseInsensitive) == 0)
        throw AdminError(QStringLiteral("\"%1\" e' il nome dell'ospite (guest/user nel file delle impostazioni): "
                                        "scegliere un altro nome utente")
                             .arg(user));
    // Length is checked last, so a blank-padded or guest name gets its specific message even when
    // it is also too long.
    requireFits(u"username", user, QStringLiteral("il nome utente"));
}

bool accountExists(const DbConnection& central, const QString& user)
{
    // The name is bound as a parameter, and next() is true as soon as one matching row exists.
    return central
        .exec(QStringLiteral("SELECT 1 FROM ") + Schema::tableReference(central.backend(), accountTableName()) +
                  QStringLiteral(" WHERE username = ?"),
              {user})
        .next();
}

} // namespace

QString InitCentral(const AppSettings& settings, bool ifMissing)
{
    // Repeating init with ifMissing on an existing central database returns an empty report
    // instead of failing.
    return create(settings.server, settings.centralDatabase, DatabaseKind::Central, ifMissing);
}

QString CreateDealer(const AppSettings& settings, const QString& name, bool ifMissing)
{
    requireDatabaseName(name);
    // Unlike requireDealerDatabase this does not require the database to exist; create reports an
    // existing one.
    if (name == settings.centralDatabase)
        throw AdminError(QStringLiteral("%1 e' il nome del database centrale").arg(name));
    return create(settings.server, name, DatabaseKind::Dealer, ifMissing);
}

QString AddUser(const AppSettings& settings, const NewAccount& account, const std::function<QString()>& readPassword)
{
    requireUserName(settings, account.user);
    // The length limit is checked before the format, so an overlong address is rejected by length
    // first.
    requireFits(u"httppath", account.uploadUrl, QStringLiteral("l'indirizzo di upload"));
    requireUploadUrl(account.uploadUrl);
    requireDealerDatabase(settings, account.database);
    const DbConnection central = connectCentral(settings);
    // The same message serves the early check and the duplicate-key failure at Update.
    const QString duplicate = QStringLiteral("l'utente \"%1\" esiste gia'").arg(account.user);
    if (accountExists(central, account.user))
        throw AdminError(duplicate);

    // The password is read only after every argument and the central database have passed, so a
    // bad argument never prompts for it.
    const QString password = readPassword();
    // toUcs4 counts code points: a character outside the Basic Multilingual Plane, two UTF-16
    // units, counts as one toward the minimum.
    if (password.toUcs4().size() < MinimumPasswordLength)
        throw AdminError(QStringLiteral("la password deve avere almeno %1 caratteri").arg(MinimumPasswordLength));
    // Only the hash is written to the account row; the plain password goes no further than this
    // function.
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
    return QStringLiteral("aggiunto l'utente \"%1\" per il database %2").arg(account.user, account.database);
}

QString SeedDemo(const AppSettings& settings, const QString& name, bool ifEmpty)
{
    requireDealerDatabase(settings, name);
    const DbConnection connection = connectTo(settings.server, name);
    // The transaction spans the emptiness check and the seeding, and Commit is reached only after
    // SeedDemoData has returned.
    DbTransaction transaction(connection);
    // Only the vehicle table decides whether the database counts as empty; other tables holding
    // rows do not stop the seeding.
    if (!TableIsEmpty(connection, "VEICOLI")) {
        if (ifEmpty)
            return {};
        throw AdminError(
            QStringLiteral("il database %1 contiene gia' veicoli: i dati di prova vanno solo in un database vuoto").arg(name));
    }
    // The current date is passed in, so the demo records are placed relative to the day the
    // command runs.
    const DemoCounts counts = SeedDemoData(connection, QDate::currentDate());
    transaction.Commit();
    return QStringLiteral("riempito %1 con %2 veicoli, %3 clienti e %4 appuntamenti di prova")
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
    // The header is the first row, so each column is at least as wide as its heading.
    QList<QStringList> rows{{QStringLiteral("UTENTE"), QStringLiteral("DATABASE"), QStringLiteral("INDIRIZZO DI UPLOAD")}};
    for (; !rs.Eof(); rs.MoveNext())
        rows.append({rs.Fields(u"username").Value().toString(), rs.Fields(u"DB").Value().toString(),
                     rs.Fields(u"httppath").Value().toString()});

    // Only the first two columns are padded; the upload address is last and needs none.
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
    // The context, when present, prefixes the message as "context: ".
    const QString doing = error.context().isEmpty() ? QString() : error.context() + QStringLiteral(": ");
    const QString file = QDir::toNativeSeparators(AppSettings::filePath());
    const QString named = error.database().isEmpty()
                              ? QStringLiteral("il file del database")
                              : QStringLiteral("il file del database %1").arg(QDir::toNativeSeparators(error.database()));
    // What the upgrade of a database, or the space on its disk, concerns: its file or the server's database.
    const QString database = settings.server.backend == DbBackend::Postgres && !error.database().isEmpty()
                                 ? QStringLiteral("il database %1 sul server").arg(error.database())
                                 : named;
    switch (error.number()) {
    case DbCode::ConnectionFailed:
        // For Postgres the message repeats host and port from the settings so they can be compared
        // with the [database] section.
        if (settings.server.backend == DbBackend::Postgres)
            return doing +
                   QStringLiteral("impossibile collegarsi al server PostgreSQL %1:%2 (%3): controllare host, port, user "
                                  "e password in [database] in %4, e che il server sia in funzione")
                       .arg(settings.server.host)
                       .arg(settings.server.port)
                       .arg(said, file);
        // Other backends keep databases in files, so a failed connection points to data_folder.
        return doing + said + QStringLiteral(": controllare data_folder in [database] in %1").arg(file);
    case DbCode::DatabaseBusy:
        // Busy, damaged, unreadable and read-only errors concern the file itself, so they use the
        // file wording even on Postgres.
        return doing + QStringLiteral("%1 e' in uso da un altro programma o postazione (%2): riprovare quando e' libero")
                           .arg(named, said);
    case DbCode::DatabaseDamaged:
        return doing + QStringLiteral("%1 e' danneggiato o non e' un database (%2): ripristinarlo da una copia, oppure "
                                      "spostarlo altrove e crearlo di nuovo")
                           .arg(named, said);
    case DbCode::DatabaseUnreadable:
        return doing + QStringLiteral("nessun permesso di leggere %1 (%2): dare a questo utente l'accesso in lettura e scrittura")
                           .arg(named, said);
    case DbCode::DatabaseReadOnly:
        return doing + QStringLiteral("%1 o la sua cartella sono in sola lettura (%2): dare a questo utente l'accesso in scrittura a entrambi")
                           .arg(named, said);
    case DbCode::DiskFull:
        return doing +
               QStringLiteral("il disco che contiene %1 e' pieno (%2): fare spazio e riprovare").arg(database, said);
    case DbCode::SchemaTooNew:
        // The schema and upgrade cases leave out the context prefix and start with the database
        // itself.
        return QStringLiteral("%1 e' stato creato da una versione piu' recente di VELTRIS (%2): installare quella versione").arg(database, said);
    case DbCode::DuplicatePlates:
    case DbCode::DuplicateUserNames:
        return QStringLiteral("%1 non puo' essere aggiornato a questa versione di VELTRIS, nulla e' stato cambiato: %2")
            .arg(database, said);
    default:
        // Codes with no specific advice get the context and the server's first line.
        return doing + said;
    }
}

QString DescribeProblem(const SettingsProblem& problem)
{
    const QString file = QDir::toNativeSeparators(problem.file);
    // A key "section/name" becomes "[section] name"; everything after the first slash stays in the
    // name, and a key without a slash yields an empty name.
    const QString key = QStringLiteral("[%1] %2").arg(problem.key.section(u'/', 0, 0), problem.key.section(u'/', 1));
    switch (problem.kind) {
    case SettingsProblem::Missing:
        return QStringLiteral("il file delle impostazioni %1 non esiste: controllare il nome indicato con --config o "
                              "in VELTRIS_CONFIG")
            .arg(file);
    case SettingsProblem::Unreadable:
        return QStringLiteral("il file delle impostazioni %1 non si puo' leggere: dare a questo utente il permesso di leggerlo").arg(file);
    case SettingsProblem::NotAFile:
        return QStringLiteral("il file delle impostazioni %1 e' una cartella: far indicare a VELTRIS_CONFIG il file stesso").arg(file);
    case SettingsProblem::Malformed:
        return QStringLiteral("il file delle impostazioni %1 non e' in formato INI: ogni riga e' una [sezione], una "
                              "chiave=valore o un commento che inizia con \";\"")
            .arg(file);
    case SettingsProblem::UnknownBackend:
        return QStringLiteral("%1 nel file delle impostazioni %2 e' \"%3\": scrivere sqlite o postgres")
            .arg(key, file, problem.value);
    case SettingsProblem::BadPort:
        return QStringLiteral("%1 nel file delle impostazioni %2 e' \"%3\": scrivere un numero di porta da 1 a 65535")
            .arg(key, file, problem.value);
    case SettingsProblem::Unquoted:
        return QStringLiteral("%1 nel file delle impostazioni %2 contiene una virgola: mettere il valore tra virgolette")
            .arg(key, file);
    case SettingsProblem::UnclosedQuote:
        return QStringLiteral("%1 nel file delle impostazioni %2 apre le virgolette e non le chiude sulla stessa riga")
            .arg(key, file);
    }
    // Reached only by a kind value no case lists; it returns the file path alone.
    return file;
}
