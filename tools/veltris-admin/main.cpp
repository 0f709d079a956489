// veltris-admin: creates the central and dealer databases, adds accounts and seeds demo data,
// on the server named in the program's settings file.

#include "AdminCommands.h"
#include "Backup.h"
#include "Migrate.h"
#include "core/shell/PrivateFiles.h"
#include "core/shell/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Exit codes returned by run and main: 0 when the command did its work, 1 when the settings or the
// database failed, 2 when the command line was wrong (unknown command, missing or extra operand,
// missing option).
enum Exit { Success = 0, Failure = 1, Usage = 2 };

// One entry per command: name is matched exactly against the first operand, syntax is shown in the
// general help and appended to operand errors, and summary becomes the command's own help
// description.
struct CommandInfo {
    const char* name;
    const char* syntax;
    const char* summary;
};

// The general help lists commands in this order. A new command also needs its operands and options
// set up in run and a branch in the dispatch; otherwise the final else runs ListUsers for it.
constexpr CommandInfo commands[] = {
    {"init", "init [--if-missing]", "Crea il database centrale degli account."},
    {"create-dealer", "create-dealer NOME [--if-missing]",
     "Crea il database di un concessionario con tutte le sue tabelle."},
    {"add-user", "add-user UTENTE --db NOME --upload-url URL [--password-stdin]",
     "Aggiunge un account di accesso al database di un concessionario."},
    {"seed-demo", "seed-demo NOME [--if-empty]",
     "Riempie il database di un concessionario con veicoli, clienti e appuntamenti di prova."},
    {"list-users", "list-users", "Elenca gli account (utente, database, indirizzo di upload)."},
    {"backup", "backup NOME FILE [--force]", "Scrive in FILE una copia coerente di un database."},
    {"restore", "restore NOME FILE [--force]", "Riporta un database com'e' nella copia FILE."},
    {"migrate", "migrate NOME",
     "Copia gli account centrali e il database del concessionario NOME dalla cartella dati di SQLite al server "
     "PostgreSQL delle impostazioni."},
};

// Prefixes the program name and turns newlines and runs of spaces into single spaces, so "a\n  b"
// prints as "veltris-admin: a b".
void printError(const QString& message)
{
    // One line, whatever the server's message looked like.
    const QString line = QStringLiteral("veltris-admin: ") + QString(message).replace(u'\n', u' ').simplified();
    // Written to stderr so that stdout carries only the command's report.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// One line of standard input without its line ending; empty at the end of the input.
QString readLine()
{
    std::string line;
    std::getline(std::cin, line);
    // Drops a trailing carriage return, so a password piped from a file with CRLF line endings
    // does not keep it.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// Turns terminal echo off only while one line is read, then puts back the saved settings. The
// prompt goes to stderr so stdout stays free for the report.
QString readHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH discards anything typed before the switch, so it cannot end up in the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    const QString line = readLine();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Ends the prompt's line, because the Enter key the user pressed was not echoed.
    std::fputs("\n", stderr);
    return line;
}

QString readPasswordFromTerminal()
{
    // Only a terminal can be asked twice with echo turned off; piped input must use
    // --password-stdin instead, and this case throws AdminError, which main reports as Failure.
    if (!isatty(STDIN_FILENO))
        throw AdminError(
            QStringLiteral("nessun terminale da cui leggere la password: passarla sullo standard input con "
                           "--password-stdin"));
    const QString password = readHidden("Password: ");
    // Both readings must match exactly; otherwise the AdminError passes through run, which catches
    // only DbError, up to main.
    if (password != readHidden("Ripetere la password: "))
        throw AdminError(QStringLiteral("le due password sono diverse"));
    return password;
}

// Builds the general help: an introduction, then each command's syntax and summary on two indented
// lines, in table order.
QString describeCommands()
{
    QString text = QStringLiteral("Crea e riempie i database di VELTRIS sul server indicato nel file delle "
                                  "impostazioni (VELTRIS_CONFIG, oppure ~/.config/veltris/veltris.ini).\n\nComandi:\n");
    for (const CommandInfo& c : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(c.syntax), QLatin1String(c.summary));
    text += QStringLiteral("\n\"veltris-admin COMANDO --help\" mostra le opzioni di un comando.");
    return text;
}

// Parses twice: first only to find the command in the table, then with that command's own operands
// and options to validate them. Returns an Exit code, except that showHelp ends the process
// itself.
int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(describeCommands());
    // Qt's own help option describes itself in English whatever the translation.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra questo aiuto ed esce."));
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("Che cosa fare (vedere sopra)."),
                                 QStringLiteral("COMANDO"));
    // First pass only finds the command; its own options are not known yet.
    parser.parse(arguments);
    // value(0) gives an empty string when there is no positional argument. The result of the first
    // parse is ignored, so an unknown option is reported only by the second parse, once the
    // command is known.
    const QString command = parser.positionalArguments().value(0);
    if (command.isEmpty()) {
        // Without a command, --help shows the general help built by describeCommands.
        if (parser.isSet(help))
            parser.showHelp(Success);
        printError(QStringLiteral("nessun comando indicato: vedere veltris-admin --help"));
        return Usage;
    }
    const auto known = std::find_if(std::begin(commands), std::end(commands),
                                    [&](const CommandInfo& c) { return command == QLatin1String(c.name); });
    if (known == std::end(commands)) {
        printError(QStringLiteral("il comando \"%1\" non esiste: vedere veltris-admin --help").arg(command));
        return Usage;
    }

    // From here the help describes only this command, and the command name becomes the first
    // positional argument, so it is listed before its operands.
    parser.setApplicationDescription(QLatin1String(known->summary));
    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, QLatin1String(known->summary), command);
    const QCommandLineOption ifMissing(QStringLiteral("if-missing"),
                                       QStringLiteral("Riesce senza cambiare nulla se il database esiste gia'."));
    const QCommandLineOption ifEmpty(QStringLiteral("if-empty"),
                                     QStringLiteral("Riesce senza cambiare nulla se il database contiene veicoli."));
    const QCommandLineOption database(QStringLiteral("db"), QStringLiteral("Il database del concessionario "
                                                                           "dell'account."),
                                      QStringLiteral("NOME"));
    const QCommandLineOption uploadUrl(
        QStringLiteral("upload-url"),
        QStringLiteral("Indirizzo di base dell'upload delle foto del concessionario, che termina con \"/\"."),
        QStringLiteral("URL"));
    const QCommandLineOption passwordStdin(
        QStringLiteral("password-stdin"),
        QStringLiteral("Legge la password come una riga dello standard input invece di chiederla due volte sul "
                       "terminale."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Sostituisce il database se esiste (resta com'era se il ripristino "
                                                  "non riesce)."));
    // Shares the name "force" with the option above but has another description. Only one of the
    // two is added, overwrite for backup and force for restore, and each branch below reads the
    // one it added.
    const QCommandLineOption overwrite(QStringLiteral("force"), QStringLiteral("Sostituisce FILE se esiste."));
    // What the command takes after its name, and what each is, for the messages.
    QList<std::pair<QString, QString>> operands;
    // init and list-users take no operands. list-users adds no options either, so any option given
    // to it makes the second parse fail.
    if (command == QLatin1String("init")) {
        parser.addOption(ifMissing);
    } else if (command == QLatin1String("create-dealer")) {
        operands.append({QStringLiteral("NOME"), QStringLiteral("il nome del database del concessionario")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Nome del database del concessionario."));
        parser.addOption(ifMissing);
    } else if (command == QLatin1String("add-user")) {
        operands.append({QStringLiteral("UTENTE"), QStringLiteral("il nome dell'utente")});
        parser.addPositionalArgument(operands.back().first,
                                     QStringLiteral("Nome di accesso, confrontato lettera per lettera."));
        parser.addOptions({database, uploadUrl, passwordStdin});
    } else if (command == QLatin1String("seed-demo")) {
        operands.append({QStringLiteral("NOME"), QStringLiteral("il nome del database del concessionario")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Nome del database del concessionario."));
        parser.addOption(ifEmpty);
    } else if (command == QLatin1String("migrate")) {
        operands.append({QStringLiteral("NOME"), QStringLiteral("il nome del database del concessionario")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Nome del database del concessionario."));
    } else if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
        operands.append({QStringLiteral("NOME"), QStringLiteral("il nome del database")});
        operands.append({QStringLiteral("FILE"), QStringLiteral("il file della copia")});
        parser.addPositionalArgument(operands[0].first, QStringLiteral("Nome del database."));
        parser.addPositionalArgument(operands[1].first, QStringLiteral("Il file della copia."));
        parser.addOption(command == QLatin1String("restore") ? force : overwrite);
    }

    // This pass rejects unknown options and options that lack their value. A trailing full stop is
    // removed from Qt's message so the pointer to the command's help can follow after a colon.
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(u'.'))
            error.chop(1);
        printError(error + QStringLiteral(": vedere veltris-admin %1 --help").arg(command));
        return Usage;
    }
    // Checked only after the second configuration, so --help shows this command's options rather
    // than the general list.
    if (parser.isSet(help))
        parser.showHelp(Success);
    const QString usage = QStringLiteral(" (veltris-admin %1)").arg(QLatin1String(known->syntax));
    // mid(1) drops the command name: "backup dealer1 out.bak" leaves ["dealer1", "out.bak"],
    // matched one to one against operands.
    const QStringList given = parser.positionalArguments().mid(1);
    if (given.size() < operands.size()) {
        // Names the first missing operand: "backup dealer1" has one given, so operands[1], FILE,
        // is reported.
        const auto& [operand, what] = operands[given.size()];
        printError(QStringLiteral("manca %1: indicare %2").arg(operand, what) + usage);
        return Usage;
    }
    if (given.size() > operands.size()) {
        printError(QStringLiteral("\"%1\" e' un argomento di troppo").arg(given[operands.size()]) + usage);
        return Usage;
    }
    // Qt's parser has no required options, so add-user checks both here. An option that is absent,
    // or whose value is only spaces, gives a Usage error naming it; the first failure ends the
    // loop.
    if (command == QLatin1String("add-user")) {
        for (const auto& [option, what] :
             {std::pair{&database, "il database del concessionario che l'account apre"},
              std::pair{&uploadUrl, "l'indirizzo di base dell'upload delle foto del concessionario"}}) {
            // The long name, "db" or "upload-url", as typed after "--".
            const QString name = option->names().constFirst();
            if (!parser.isSet(*option))
                printError(QStringLiteral("manca --%1: indicare %2").arg(name, QString::fromUtf8(what)) + usage);
            else if (parser.value(*option).trimmed().isEmpty())
                printError(QStringLiteral("--%1 e' vuoto: indicare %2").arg(name, QString::fromUtf8(what)) + usage);
            else
                continue;
            return Usage;
        }
    }

    // Settings are read only after the command line is valid, so usage errors never depend on the
    // settings file.
    const AppSettings settings = AppSettings::load();
    if (settings.problem) {
        printError(DescribeProblem(*settings.problem));
        return Failure;
    }
    // Only a warning: the command still runs.
    if (SettingsFileExposed(settings))
        printError(QStringLiteral("attenzione: %1 contiene la password del database e altri utenti possono leggerlo: "
                                  "chmod 600 sul file")
                       .arg(AppSettings::filePath()));
    QString report;
    // Only DbError is turned into a message here; AdminError and other exceptions go up to main,
    // which also exits with Failure.
    try {
        if (command == QLatin1String("init")) {
            report = InitCentral(settings, parser.isSet(ifMissing));
        } else if (command == QLatin1String("create-dealer")) {
            report = CreateDealer(settings, given[0], parser.isSet(ifMissing));
        } else if (command == QLatin1String("add-user")) {
            const NewAccount account{given[0], parser.value(database), parser.value(uploadUrl)};
            // AddUser receives a reader rather than a password: one line of stdin with
            // --password-stdin, otherwise the twice-asked hidden prompt.
            report =
                AddUser(settings, account,
                        parser.isSet(passwordStdin) ? std::function<QString()>(readLine) : readPasswordFromTerminal);
        } else if (command == QLatin1String("seed-demo")) {
            report = SeedDemo(settings, given[0], parser.isSet(ifEmpty));
        } else if (command == QLatin1String("migrate")) {
            // Reads from the embedded SQLite settings and writes to the PostgreSQL ones, whatever
            // server the settings select.
            report = MigrateToServer(settings.embedded, settings.postgres, settings.centralDatabase, given[0]);
        } else if (command == QLatin1String("backup")) {
            report = BackupDatabase(settings, given[0], given[1], parser.isSet(overwrite));
        } else if (command == QLatin1String("restore")) {
            report = RestoreDatabase(settings, given[0], given[1], parser.isSet(force));
        } else {
            // Only list-users can reach this branch, because unknown commands returned with Usage
            // earlier.
            report = ListUsers(settings);
        }
    } catch (const DbError& e) {
        // A copy, so DescribeFailure can be told which server failed without changing the const
        // settings.
        AppSettings described = settings;
        if (command == QLatin1String("migrate"))
            described.server = settings.postgres; // its sources were found already: what fails is the server
        printError(DescribeFailure(described, e));
        return Failure;
    }
    // A command with nothing to report prints nothing; the report goes to stdout, the errors to
    // stderr.
    if (!report.isEmpty())
        std::printf("%s\n", report.toLocal8Bit().constData());
    return Success;
}

// Qt's previous handler, saved by main before anything is logged; dropLibraryWarnings passes the
// serious messages on to it.
QtMessageHandler qtDefaultHandler = nullptr;

// The SQL drivers add warnings of their own after a failed statement (PostgreSQL: statements it
// cannot free in an aborted transaction); the command reports the failure itself, in one line.
void dropLibraryWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug, info and warning messages are dropped; critical and fatal ones still reach Qt's
    // handler.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtDefaultHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // Installed first, so messages logged while the application and the translations start up are
    // filtered too.
    qtDefaultHandler = qInstallMessageHandler(dropLibraryWarnings);
    // Databases and backups hold clients' personal data.
    MakeNewFilesPrivate();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltris-admin"));
    // The help and the option errors of Qt's parser in Italian, as the rest of the tool.
    InstallItalianQtTranslations();
    try {
        // run's result is the exit status; showHelp leaves the process from inside run.
        return run(QCoreApplication::arguments());
    } catch (const AdminError& e) {
        printError(e.message());
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return Failure;
}
