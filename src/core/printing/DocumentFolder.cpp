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
    if (QDir::cleanPath(folder) == QDir::cleanPath(DefaultDocumentFolder()))
        QDir().mkpath(folder);
    const QFileInfo info(QDir::cleanPath(folder));
    if (!info.isDir() || !info.isWritable())
        throw PrintError(
            QStringLiteral("IMPOSSIBILE SCRIVERE IL DOCUMENTO NELLA CARTELLA \"%1\": LA CARTELLA %2.\r"
                           "Indicare nell'intestazione della ditta una cartella in cui si possa scrivere, "
                           "oppure lasciare vuoto il campo per usare la cartella personale.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)),
                     info.isDir() ? QStringLiteral("NON PERMETTE DI SCRIVERE") : QStringLiteral("NON ESISTE")));
}
