/*
 * Writes files so that any failure is thrown as PrintError with FileWriteFailure's message.
 * WholeFile opens on construction, write() puts the bytes on the disk and name() commits the file.
 * SyncAndRename syncs a file written elsewhere and renames it over the target.
 */
#include "core/printing/WholeFile.h"

#include "core/printing/PdfWriter.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString systemCause()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString FileWriteFailure(const QString& path, const QString& cause)
{
    return QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE \"%1\": %2").arg(QDir::toNativeSeparators(path), cause);
}

WholeFile::WholeFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw PrintError(FileWriteFailure(path, m_file.errorString()));
}

void WholeFile::write(const QByteArray& bytes)
{
    // The bytes reach the disk here, so that a full disk or a lost share is known before the
    // caller goes on (a sale before its COMMIT).
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        throw PrintError(FileWriteFailure(m_file.fileName(), m_file.errorString()));
    // flush only hands the bytes to the system; fsync waits until they are on the disk.
    if (::fsync(m_file.handle()) != 0)
        throw PrintError(FileWriteFailure(m_file.fileName(), systemCause()));
}

void WholeFile::name()
{
    if (!m_file.commit())
        throw PrintError(FileWriteFailure(m_file.fileName(), m_file.errorString()));
}

void SyncAndRename(const QString& path, const QString& target)
{
    QFile file(path);
    const bool synced = file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
    // errno is read before close and rename can change it; when the rename fails, its own errno is
    // the cause.
    const QString cause = synced ? QString() : systemCause();
    file.close();
    if (!synced || std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = synced ? systemCause() : cause;
        QFile::remove(path);
        throw PrintError(FileWriteFailure(target, why));
    }
}
