// The settings file: any bytes as veltris.ini, read as the program reads it at start-up,
// together with the proxy setting taken from its [proxy] group.
#include "FuzzSupport.h"

#include "core/photos/GetProxy.h"
#include "core/shell/Settings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file of its own for every input: QSettings keeps what it read of a path while the file
    // looks unchanged, and two inputs of one size may be written within its clock's tick.
    static int count = 0;
    const QString path = folder->filePath(QStringLiteral("veltris-%1.ini").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytesOf(data, size)) != qsizetype(size))
        std::abort();
    file.close();
    qputenv("VELTRIS_CONFIG", QFile::encodeName(path));

    const AppSettings settings = AppSettings::load();
    if (settings.problem) {
        FUZZ_REQUIRE(!settings.problem->message().isEmpty());
    } else {
        FUZZ_REQUIRE(settings.server.port >= 1 && settings.server.port <= 65535);
        FUZZ_REQUIRE(settings.guestUser == settings.guestUser.trimmed());
    }
    GetProxy();
    QFile::remove(path);
    return 0;
}
