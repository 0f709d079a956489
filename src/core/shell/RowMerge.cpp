/*
 * Turns the values of boxes and the conflicts of a merge into the text of the message shown after
 * a save is refused.
 */
#include "core/shell/RowMerge.h"

QString ShownValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("SI") : QStringLiteral("NO");
    case QMetaType::QDate:
        return value.toDate().isValid() ? value.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
    case QMetaType::QString:
        // An empty text becomes "(vuoto)" so that it is not taken for a value with no text.
        return value.toString().isEmpty() ? QStringLiteral("(vuoto)") : value.toString();
    default:
        // Types not listed, such as QList<int>, give an empty string, which RowMergedMessage
        // treats as having no value to show.
        return {};
    }
}

QString RowMergedMessage(const QStringList& conflictCaptions, const QStringList& theirs)
{
    QString message = QStringLiteral(
        "I DATI SONO STATI MODIFICATI DA UN'ALTRA POSTAZIONE E NON SONO STATI SALVATI.\rLa scheda ora mostra i dati "
        "registrati, con le modifiche inserite qui.");
    if (!conflictCaptions.isEmpty()) {
        QStringList named;
        for (qsizetype i = 0; i < conflictCaptions.size(); ++i)
            named << (theirs.value(i).isEmpty()
                          ? conflictCaptions[i]
                          : QStringLiteral("%1 (l'altra postazione ha scritto \"%2\")").arg(conflictCaptions[i], theirs[i]));
        message += QStringLiteral("\rModificati anche dall'altra postazione (resta il valore inserito qui): ") +
                   named.join(QStringLiteral(", ")) + u'.';
    }
    return message + QStringLiteral("\rPremere SALVA per registrare le modifiche.");
}
