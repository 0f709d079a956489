#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

class QCoreApplication;

// The program's command line: --help, --version and --config FILE (the same as VELTRIS_CONFIG).
class CommandLine final {
public:
    CommandLine();
    Q_DISABLE_COPY_MOVE(CommandLine)

    // Before the window system starts, so that --help and --version need no display. Arguments
    // the parser does not know may be the window system's own: they wait for apply().
    void answerEarly(int& argc, char** argv);
    // With the application's arguments, its own options taken out: ends the process for a wrong
    // option, --help and --version; --config names the settings file for the rest of the run.
    void apply(const QCoreApplication& app);

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_config;
};
