// The backup-file check of veltris-admin: any bytes restored as the backup of a dealer
// database and of the central one, on SQLite. A file that is not a whole backup of the kind
// must be refused with one line (AdminError or DbError) and leave nothing behind in the data
// folder; one that passes replaces the database the input before restored.
#include "FuzzSupport.h"

#include "AdminCommands.h"
#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir* folder = nullptr;
AppSettings settings;

void restore(const QString& name, const QString& file)
{
    try {
        RestoreDatabase(settings, name, file, true);
    } catch (const AdminError&) {
    } catch (const DbError&) {
    }
    // What is left beside the databases is only what a restore made: no work folder.
    const QStringList left = QDir(settings.server.host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : left)
        FUZZ_REQUIRE(entry.endsWith(QLatin1String(".sqlite")) || entry.contains(QLatin1String(".sqlite-")) ||
                     entry == QLatin1String("input.backup"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    folder = new QTemporaryDir;
    settings.server.backend = DbBackend::Sqlite;
    settings.server.host = folder->path();
    settings.centralDatabase = QStringLiteral("USER");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = folder->filePath(QStringLiteral("input.backup"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytesOf(data, size)) != qsizetype(size))
        std::abort();
    out.close();
    restore(QStringLiteral("D"), file);
    restore(settings.centralDatabase, file);
    return 0;
}
