#include "core/shell/RowMerge.h"

QString RowMergedMessage(const QStringList& conflictCaptions)
{
    QString message = QStringLiteral(
        "I DATI SONO STATI MODIFICATI DA UN'ALTRA POSTAZIONE E NON SONO STATI SALVATI.\rLa scheda ora mostra i dati "
        "registrati, con le modifiche inserite qui.");
    if (!conflictCaptions.isEmpty())
        message += QStringLiteral("\rModificati anche dall'altra postazione (resta il valore inserito qui): ") +
                   conflictCaptions.join(QStringLiteral(", ")) + u'.';
    return message + QStringLiteral("\rPremere SALVA per registrare le modifiche.");
}
