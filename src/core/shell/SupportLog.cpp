/*
 * Sends warnings, errors and fatal messages to a file under the user's state folder, and on to the
 * handler installed before. install() records the settings' passwords and installs handle() once.
 * handle() scrubs and timestamps each message and hands the line to write(), which rotates the
 * files when the line would overflow MaxFileSize and then appends it.
 */
#include "core/shell/SupportLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

namespace SupportLog {

namespace {

// Held while install() edits secrets and while a line is written, so two threads never rotate or
// append at once.
QMutex mutex;
QtMessageHandler previous = nullptr;
bool installed = false;
QStringList secrets;

// Removing DETAIL first also takes the line break before it: "failed\nDETAIL: Key (x)=(y)" becomes
// "failed". Breaks left over become blanks, so each message stays one log line.
QString scrubbed(QString line)
{
    // PostgreSQL's DETAIL names the values of the row (a plate, a client's name).
    static const QRegularExpression detail(QStringLiteral("\\s*DETAIL:[^\\n]*"));
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$\\S*"));
    line.remove(detail);
    line.replace(hash, QStringLiteral("***"));
    for (const QString& secret : std::as_const(secrets))
        line.replace(secret, QStringLiteral("***"));
    return line.replace(u'\n', u' ').replace(u'\r', u' ');
}

// With KeptFiles 3 it drops .2, renames .1 to .2, then renames the live file to .1. Removing first
// frees the name each rename needs.
void rotate(const QString& path)
{
    QFile::remove(path + QStringLiteral(".%1").arg(KeptFiles - 1));
    for (int i = KeptFiles - 2; i >= 1; --i)
        QFile::rename(path + QStringLiteral(".%1").arg(i), path + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
}

void write(const QByteArray& line)
{
    if (!QDir().mkpath(folder()))
        return;
    const QString path = filePath();
    // A missing file counts as size 0. At 262,100 bytes a 60-byte line passes 262,144, so the
    // files rotate first.
    if (QFileInfo(path).size() + line.size() > MaxFileSize)
        rotate(path);
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(line);
}

const char* levelOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    default:
        return nullptr;
    }
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const char* level = levelOf(type)) {
        const QMutexLocker lock(&mutex);
        const QString category = context.category && qstrcmp(context.category, "default") != 0
                                     ? QLatin1String(context.category) + QStringLiteral(": ")
                                     : QString();
        write(QStringLiteral("%1 %2 %3%4\n")
                  .arg(QDateTime::currentDateTime().toString(Qt::ISODate), QLatin1String(level), category,
                       scrubbed(message))
                  .toUtf8());
    }
    // Every message is passed on, also the debug and info ones that are not logged.
    if (previous)
        previous(type, context, message);
}

} // namespace

QString folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("veltris"));
}

QString filePath()
{
    return QDir(folder()).filePath(QStringLiteral("veltris.log"));
}

// Called again, it adds new passwords but does not install again. A second qInstallMessageHandler
// would return handle() itself as previous, and each message would recurse.
void install(const AppSettings& settings)
{
    const QMutexLocker lock(&mutex);
    for (const QString& secret : {settings.server.password, settings.postgres.password})
        if (!secret.isEmpty() && !secrets.contains(secret))
            secrets << secret;
    if (!installed)
        previous = qInstallMessageHandler(handle);
    installed = true;
}

} // namespace SupportLog
