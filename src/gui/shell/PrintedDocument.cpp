/*
 * Takes the path of a printed document that no viewer showed and, if there is one, alerts its
 * native location.
 */
#include "gui/shell/PrintedDocument.h"

#include "core/printing/PrintLayer.h"
#include "gui/shell/AskBox.h"

#include <QDir>

void TellUnshownDocument()
{
    const QString file = TakeUnshownDocument();
    if (file.isEmpty())
        return;
    Alert(QStringLiteral("NESSUN VISUALIZZATORE PDF TROVATO.\rIl documento è in\r%1")
              .arg(QDir::toNativeSeparators(file)));
}
