/*
 * Gives the per-user fallback folder for documents and checks that a chosen folder can be written,
 * throwing PrintError with an Italian message that tells the user what to change.
 */
#include "core/printing/DocumentFolder.h"

#include "core/printing/PdfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultDocumentFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
               .filePath(QStringLiteral("archivio")) +
           QDir::separator();
}

void PrepareDocumentFolder(const QString& folder)
{
    // Both paths are cleaned so a trailing separator or doubled slash does not hide the personal
    // folder; only that folder is created, and a failed mkpath shows up in the test below.
    const bool personal = QDir::cleanPath(folder) == QDir::cleanPath(DefaultDocumentFolder());
    if (personal)
        QDir().mkpath(folder);
    // Cleaned so the trailing separator does not change which entry QFileInfo looks at.
    const QFileInfo info(QDir::cleanPath(folder));
    if (!info.isDir() || !info.isWritable())
        // The personal folder is what an empty field gives: pointing back to it would not help.
        throw PrintError(
            QStringLiteral("IMPOSSIBILE SCRIVERE IL DOCUMENTO NELLA CARTELLA \"%1\": LA CARTELLA %2.\r")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)),
                     info.isDir() ? QStringLiteral("NON PERMETTE DI SCRIVERE") : QStringLiteral("NON ESISTE")) +
            (personal ? QStringLiteral("E' la cartella personale, usata quando il campo della cartella archivio "
                                       "nell'intestazione della ditta e' vuoto: renderla scrivibile, oppure "
                                       "indicare nel campo una cartella in cui si possa scrivere.")
                      : QStringLiteral("Indicare nell'intestazione della ditta una cartella in cui si possa "
                                       "scrivere, oppure lasciare vuoto il campo per usare la cartella personale.")));
}
