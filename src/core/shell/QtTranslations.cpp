#include "core/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallItalianQtTranslations()
{
    static QTranslator qtbase; // in use for the rest of the program
    if (qtbase.isEmpty() &&
        !qtbase.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtbase);
}
