/*
 * Defines three options and answers them in two passes. answerEarly parses the raw argv before any
 * application exists, and for --help or --version only it builds a temporary core application to
 * print and end the process. apply then processes the real application's arguments, ends the
 * process on a wrong option, and copies --config into the VELTRIS_CONFIG environment variable.
 */
#include "core/shell/CommandLine.h"

#include "core/shell/QtTranslations.h"

#include <QCoreApplication>

CommandLine::CommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra queste indicazioni ed esce.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Mostra la versione ed esce.")),
      m_config(QStringLiteral("config"),
               QStringLiteral("Legge le impostazioni da FILE invece che dal file abituale (come VELTRIS_CONFIG)."),
               QStringLiteral("FILE"))
{
    m_parser.setApplicationDescription(QStringLiteral("VELTRIS: gestione dell'autosalone."));
    m_parser.addOptions({m_help, m_version, m_config});
}

void CommandLine::answerEarly(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A failed parse is let through here, because unknown arguments may be the window system's;
    // apply judges them later.
    if (!m_parser.parse(arguments) || !(m_parser.isSet(m_version) || m_parser.isSet(m_help)))
        return;
    // A core application only, which needs no display, to answer with the program's own name.
    const QCoreApplication app(argc, argv);
    InstallItalianQtTranslations();
    apply(app);
}

void CommandLine::apply(const QCoreApplication& app)
{
    m_parser.process(app);
    if (m_parser.isSet(m_version))
        m_parser.showVersion();
    if (m_parser.isSet(m_help))
        m_parser.showHelp();
    // The value goes into this process's environment, so any later read of VELTRIS_CONFIG sees
    // FILE.
    if (m_parser.isSet(m_config))
        qputenv("VELTRIS_CONFIG", m_parser.value(m_config).toLocal8Bit());
}
