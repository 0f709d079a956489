#include "core/shell/FailureCause.h"

QString FailureCause(const DbError& error)
{
    switch (error.number()) {
    case DbCode::RowChanged:
        return QStringLiteral("I DATI SONO STATI MODIFICATI O ELIMINATI DA UN'ALTRA POSTAZIONE");
    case DbCode::ConnectionFailed:
        return QStringLiteral("IL COLLEGAMENTO AL DATABASE NON E' DISPONIBILE");
    case DbCode::DatabaseBusy:
        return QStringLiteral("IL DATABASE E' IN USO DA UN ALTRO PROGRAMMA O DA UN'ALTRA POSTAZIONE");
    case DbCode::DatabaseDamaged:
        return QStringLiteral("IL FILE DEL DATABASE E' DANNEGGIATO");
    case DbCode::DatabaseUnreadable:
        return QStringLiteral("IL FILE DEL DATABASE NON PUO' ESSERE LETTO: MANCANO I PERMESSI");
    case DbCode::DatabaseReadOnly:
        return QStringLiteral("IL DATABASE E' IN SOLA LETTURA");
    case DbCode::DuplicateKey:
        return QStringLiteral("CODICE GIA' PRESENTE IN ARCHIVIO");
    case DbCode::ValueTooLong:
        return QStringLiteral("UN VALORE E' TROPPO LUNGO PER IL SUO CAMPO");
    case DbCode::ConversionFailed:
        return QStringLiteral("UN VALORE NON E' VALIDO PER IL SUO CAMPO");
    case DbCode::NoCurrentRow:
    case DbCode::NothingToUpdate:
        return QStringLiteral("NESSUNA SCHEDA E' IN MODIFICA");
    default:
        return QStringLiteral("IL DATABASE HA RIFIUTATO LA REGISTRAZIONE");
    }
}
