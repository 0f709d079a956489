// The settings file: any bytes as veltris.ini, read as the program reads it at start-up,
// together with the proxy setting taken from its [proxy] group.
#include "FuzzSupport.h"

#include "core/photos/GetProxy.h"
#include "core/shell/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    static QTemporaryDir folder;
    path = folder.filePath(QStringLiteral("veltris.ini"));
    qputenv("VELTRIS_CONFIG", QFile::encodeName(path));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QSettings keeps what it read of a file while its size and time look unchanged: every
    // input gets a time of its own.
    static qint64 count = 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qsizetype(size) ||
        !file.flush() || !file.setFileTime(QDateTime::fromSecsSinceEpoch(++count), QFileDevice::FileModificationTime))
        std::abort();
    file.close();

    const AppSettings settings = AppSettings::load();
    if (settings.problem) {
        FUZZ_REQUIRE(!settings.problem->message().isEmpty());
    } else {
        FUZZ_REQUIRE(settings.server.port >= 1 && settings.server.port <= 65535);
        FUZZ_REQUIRE(settings.guestUser == settings.guestUser.trimmed());
    }
    GetProxy();
    return 0;
}
