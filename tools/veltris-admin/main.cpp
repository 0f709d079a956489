// veltris-admin: creates the central and dealer databases, adds accounts and seeds demo data,
// on the server named in the program's settings file.

#include "AdminCommands.h"
#include "Backup.h"
#include "Migrate.h"
#include "core/shell/PrivateFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

enum Exit { Success = 0, Failure = 1, Usage = 2 };

struct CommandInfo {
    const char* name;
    const char* syntax;
    const char* summary;
};

constexpr CommandInfo commands[] = {
    {"init", "init [--if-missing]", "Create the central account database."},
    {"create-dealer", "create-dealer NAME [--if-missing]", "Create a dealer database with all its tables."},
    {"add-user", "add-user USER --db NAME --upload-url URL [--password-stdin]",
     "Add a login account for a dealer database."},
    {"seed-demo", "seed-demo NAME [--if-empty]", "Fill a dealer database with demo stock, clients and agenda."},
    {"list-users", "list-users", "List the accounts (user, database, upload URL)."},
    {"backup", "backup NAME FILE [--force]", "Write a consistent copy of a database to FILE."},
    {"restore", "restore NAME FILE [--force]", "Put a database back as FILE holds it."},
    {"migrate", "migrate NAME",
     "Copy the central accounts and the dealer database NAME from the SQLite data folder to the PostgreSQL server "
     "of the settings."},
};

void printError(const QString& message)
{
    // One line, whatever the server's message looked like.
    const QString line = QStringLiteral("veltris-admin: ") + QString(message).replace(u'\n', u' ').simplified();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// One line of standard input without its line ending; empty at the end of the input.
QString readLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

QString readHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    const QString line = readLine();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    return line;
}

QString readPasswordFromTerminal()
{
    if (!isatty(STDIN_FILENO))
        throw AdminError(
            QStringLiteral("no terminal to read the password from: pass it on stdin with --password-stdin"));
    const QString password = readHidden("Password: ");
    if (password != readHidden("Repeat the password: "))
        throw AdminError(QStringLiteral("the two passwords differ"));
    return password;
}

QString describeCommands()
{
    QString text = QStringLiteral("Creates and fills the VELTRIS databases on the server named in the settings file "
                                  "(VELTRIS_CONFIG, or ~/.config/veltris/veltris.ini).\n\nCommands:\n");
    for (const CommandInfo& c : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(c.syntax), QLatin1String(c.summary));
    text += QStringLiteral("\n\"veltris-admin COMMAND --help\" shows the options of one command.");
    return text;
}

int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(describeCommands());
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."),
                                 QStringLiteral("COMMAND"));
    // First pass only finds the command; its own options are not known yet.
    parser.parse(arguments);
    const QString command = parser.positionalArguments().value(0);
    if (command.isEmpty()) {
        if (parser.isSet(help))
            parser.showHelp(Success);
        printError(QStringLiteral("no command given; see veltris-admin --help"));
        return Usage;
    }
    const auto known = std::find_if(std::begin(commands), std::end(commands),
                                    [&](const CommandInfo& c) { return command == QLatin1String(c.name); });
    if (known == std::end(commands)) {
        printError(QStringLiteral("unknown command \"%1\"; see veltris-admin --help").arg(command));
        return Usage;
    }

    parser.setApplicationDescription(QLatin1String(known->summary));
    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, QLatin1String(known->summary), command);
    const QCommandLineOption ifMissing(QStringLiteral("if-missing"),
                                       QStringLiteral("Succeed without a change when the database exists already."));
    const QCommandLineOption ifEmpty(QStringLiteral("if-empty"),
                                     QStringLiteral("Succeed without a change when the database holds vehicles."));
    const QCommandLineOption database(QStringLiteral("db"), QStringLiteral("The dealer database of the account."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption uploadUrl(QStringLiteral("upload-url"),
                                       QStringLiteral("Base address of the dealer's photo upload, ending in \"/\"."),
                                       QStringLiteral("URL"));
    const QCommandLineOption passwordStdin(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the password as one line from standard input instead of asking twice on the terminal."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace the database when it exists (it stays as it was if the "
                                                  "restore fails)."));
    const QCommandLineOption overwrite(QStringLiteral("force"), QStringLiteral("Replace FILE when it exists."));
    // What the command takes after its name, and what each is, for the messages.
    QList<std::pair<QString, QString>> operands;
    if (command == QLatin1String("init")) {
        parser.addOption(ifMissing);
    } else if (command == QLatin1String("create-dealer")) {
        operands.append({QStringLiteral("NAME"), QStringLiteral("the name of the dealer database")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Name of the dealer database."));
        parser.addOption(ifMissing);
    } else if (command == QLatin1String("add-user")) {
        operands.append({QStringLiteral("USER"), QStringLiteral("the user name")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Login name, compared exactly."));
        parser.addOptions({database, uploadUrl, passwordStdin});
    } else if (command == QLatin1String("seed-demo")) {
        operands.append({QStringLiteral("NAME"), QStringLiteral("the name of the dealer database")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Name of the dealer database."));
        parser.addOption(ifEmpty);
    } else if (command == QLatin1String("migrate")) {
        operands.append({QStringLiteral("NAME"), QStringLiteral("the name of the dealer database")});
        parser.addPositionalArgument(operands.back().first, QStringLiteral("Name of the dealer database."));
    } else if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
        operands.append({QStringLiteral("NAME"), QStringLiteral("the name of the database")});
        operands.append({QStringLiteral("FILE"), QStringLiteral("the backup file")});
        parser.addPositionalArgument(operands[0].first, QStringLiteral("Name of the database."));
        parser.addPositionalArgument(operands[1].first, QStringLiteral("The backup file."));
        parser.addOption(command == QLatin1String("restore") ? force : overwrite);
    }

    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(u'.'))
            error.chop(1);
        printError(error + QStringLiteral(": see veltris-admin %1 --help").arg(command));
        return Usage;
    }
    if (parser.isSet(help))
        parser.showHelp(Success);
    const QString usage = QStringLiteral(" (veltris-admin %1)").arg(QLatin1String(known->syntax));
    const QStringList given = parser.positionalArguments().mid(1);
    if (given.size() < operands.size()) {
        const auto& [operand, what] = operands[given.size()];
        printError(QStringLiteral("%1 is missing: give %2").arg(operand, what) + usage);
        return Usage;
    }
    if (given.size() > operands.size()) {
        printError(QStringLiteral("\"%1\" is one argument too many").arg(given[operands.size()]) + usage);
        return Usage;
    }
    if (command == QLatin1String("add-user")) {
        for (const auto& [option, what] : {std::pair{&database, "the dealer database the account opens"},
                                           std::pair{&uploadUrl, "the base address of the dealer's photo upload"}}) {
            const QString name = option->names().constFirst();
            if (!parser.isSet(*option))
                printError(QStringLiteral("--%1 is missing: give %2").arg(name, QLatin1String(what)) + usage);
            else if (parser.value(*option).trimmed().isEmpty())
                printError(QStringLiteral("--%1 is empty: give %2").arg(name, QLatin1String(what)) + usage);
            else
                continue;
            return Usage;
        }
    }

    const AppSettings settings = AppSettings::load();
    if (settings.problem) {
        printError(DescribeProblem(*settings.problem));
        return Failure;
    }
    if (SettingsFileExposed(settings))
        printError(QStringLiteral("warning: %1 holds the database password and other users can read it: chmod 600 it")
                       .arg(AppSettings::filePath()));
    QString report;
    try {
        if (command == QLatin1String("init")) {
            report = InitCentral(settings, parser.isSet(ifMissing));
        } else if (command == QLatin1String("create-dealer")) {
            report = CreateDealer(settings, given[0], parser.isSet(ifMissing));
        } else if (command == QLatin1String("add-user")) {
            const NewAccount account{given[0], parser.value(database), parser.value(uploadUrl)};
            report =
                AddUser(settings, account,
                        parser.isSet(passwordStdin) ? std::function<QString()>(readLine) : readPasswordFromTerminal);
        } else if (command == QLatin1String("seed-demo")) {
            report = SeedDemo(settings, given[0], parser.isSet(ifEmpty));
        } else if (command == QLatin1String("migrate")) {
            report = MigrateToServer(settings.embedded, settings.postgres, settings.centralDatabase, given[0]);
        } else if (command == QLatin1String("backup")) {
            report = BackupDatabase(settings, given[0], given[1], parser.isSet(overwrite));
        } else if (command == QLatin1String("restore")) {
            report = RestoreDatabase(settings, given[0], given[1], parser.isSet(force));
        } else {
            report = ListUsers(settings);
        }
    } catch (const DbError& e) {
        AppSettings described = settings;
        if (command == QLatin1String("migrate"))
            described.server = settings.postgres; // its sources were found already: what fails is the server
        printError(DescribeFailure(described, e));
        return Failure;
    }
    if (!report.isEmpty())
        std::printf("%s\n", report.toLocal8Bit().constData());
    return Success;
}

QtMessageHandler qtDefaultHandler = nullptr;

// The SQL drivers add warnings of their own after a failed statement (PostgreSQL: statements it
// cannot free in an aborted transaction); the command reports the failure itself, in one line.
void dropLibraryWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtDefaultHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    qtDefaultHandler = qInstallMessageHandler(dropLibraryWarnings);
    // Databases and backups hold clients' personal data.
    MakeNewFilesPrivate();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltris-admin"));
    try {
        return run(QCoreApplication::arguments());
    } catch (const AdminError& e) {
        printError(e.message());
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return Failure;
}
