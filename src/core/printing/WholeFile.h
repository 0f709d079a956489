#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written whole or not at all, for the documents that must never be found cut short (the
// invoice XML, the spreadsheets): its bytes are written beside its name, flushed and synced to
// the disk by write(), and only name() gives it its name. A file dropped before name() leaves
// nothing behind. Failures throw PrintError naming the file and the cause, in Italian.
class WholeFile final {
public:
    explicit WholeFile(const QString& path);
    Q_DISABLE_COPY_MOVE(WholeFile)

    void write(const QByteArray& bytes);
    void name();

private:
    QSaveFile m_file;
};

// What the user is told of a file that could not be written: "IMPOSSIBILE SCRIVERE IL FILE ...".
QString FileWriteFailure(const QString& path, const QString& cause);
// Flushes the file at path to the disk and renames it to target (replacing it), for a file
// written by a library that takes a name; nothing is left at path on failure. Throws PrintError.
void SyncAndRename(const QString& path, const QString& target);
