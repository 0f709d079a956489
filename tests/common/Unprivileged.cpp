#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

void check(bool condition, const char* what, const QString& output)
{
    QTest::qVerify(condition, what, qPrintable(output), __FILE__, __LINE__);
}

} // namespace

bool RanAsUnprivilegedUser()
{
    if (geteuid() != 0)
        return false;
    // The program is copied where nobody may run it: the build folder may lie where it may not.
    QTemporaryDir place;
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    const QString program = place.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const QString home = place.filePath(QStringLiteral("home"));
    const bool ready = place.isValid() && QFile::setPermissions(place.path(), open) &&
                       QFile::copy(QCoreApplication::applicationFilePath(), program) &&
                       QFile::setPermissions(program, open) && QDir().mkdir(home) &&
                       ::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0;
    check(ready, "a place for the unprivileged run", place.path());
    if (!ready)
        return true;

    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        testCase += u':' + QString::fromLocal8Bit(tag);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program, testCase});
    const bool finished = child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // It ran there and passed: neither failed nor skipped.
    check(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
              output.contains(QLatin1String("Totals: ")) && output.contains(QLatin1String(" 0 failed, 0 skipped")),
          "the case as the user nobody", output);
    return true;
}
