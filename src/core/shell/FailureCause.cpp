/*
 * Turns a database error into the Italian upper-case text the user is shown. FailureCause maps
 * each error number to one fixed cause and, for the duplicate-name cases, fills in the values the
 * error carries. DatabaseFailure builds on it for a database that could not be opened or read,
 * adding where that database lives. Errors about the database as a whole get its name whatever the
 * backend. PostgreSQL errors name the host and port. SQLite errors name the file, and for an
 * unlisted number the code checks the disk to tell whether the folder or the file is missing.
 */
#include "core/shell/FailureCause.h"

#include <QDir>
#include <QFileInfo>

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
    case DbCode::DiskFull:
        return QStringLiteral("IL DISCO CHE OSPITA IL DATABASE E' PIENO: LIBERARE SPAZIO E SALVARE DI NUOVO");
    case DbCode::SchemaTooNew:
        return QStringLiteral("IL DATABASE E' STATO AGGIORNATO DA UNA VERSIONE PIU' RECENTE DI VELTRIS: INSTALLARE "
                              "QUELLA VERSIONE");
    case DbCode::DuplicatePlates:
        // The error's values are joined into the parentheses: values {"AB123CD", "ab123cd"} give
        // "(AB123CD, ab123cd)".
        return QStringLiteral("IL DATABASE NON PUO' ESSERE AGGIORNATO PERCHE' CONTIENE TARGHE CHE DIFFERISCONO SOLO "
                              "PER MAIUSCOLE E MINUSCOLE (%1): OGNI VEICOLO DEVE AVERE UNA TARGA SUA")
            .arg(error.values().join(QLatin1String(", ")));
    case DbCode::DuplicateUserNames:
        return QStringLiteral("IL DATABASE DEGLI ACCOUNT NON PUO' ESSERE AGGIORNATO PERCHE' CONTIENE PIU' ACCOUNT "
                              "CON LO STESSO NOME UTENTE (%1): NE VA TENUTO UNO SOLO PER NOME")
            .arg(error.values().join(QLatin1String(", ")));
    case DbCode::DuplicateKey:
        return QStringLiteral("CODICE GIA' PRESENTE IN ARCHIVIO");
    case DbCode::ValueTooLong:
        return QStringLiteral("UN VALORE E' TROPPO LUNGO PER IL SUO CAMPO");
    case DbCode::ConversionFailed:
        return QStringLiteral("UN VALORE NON E' VALIDO PER IL SUO CAMPO");
    case DbCode::NullNotAllowed:
        return QStringLiteral("UN CAMPO OBBLIGATORIO E' VUOTO");
    case DbCode::RuleViolated:
        return QStringLiteral("UN VALORE NON RISPETTA LE REGOLE DEL SUO CAMPO");
    case DbCode::RelatedRowMissing:
        return QStringLiteral("UN CODICE COLLEGATO NON ESISTE IN ARCHIVIO");
    // Both numbers mean there is no row in editing, so they share one text.
    case DbCode::NoCurrentRow:
    case DbCode::NothingToUpdate:
        return QStringLiteral("NESSUNA SCHEDA E' IN MODIFICA");
    // Any number not listed, StatementFailed among them, gets the generic refusal.
    default:
        return QStringLiteral("IL DATABASE HA RIFIUTATO LA REGISTRAZIONE");
    }
}

QString DatabaseFailure(const DbServer& server, const QString& database, const DbError& error)
{
    // These three concern the content or schema of the database rather than reaching it, so they
    // are answered before the backend is looked at, with the same prefix on both.
    switch (error.number()) {
    case DbCode::SchemaTooNew:
    case DbCode::DuplicatePlates:
    case DbCode::DuplicateUserNames:
        return QStringLiteral("IL DATABASE \"%1\" NON PUO' ESSERE USATO: ").arg(database) + FailureCause(error) + u'.';
    default:
        break;
    }
    if (server.backend == DbBackend::Postgres) {
        const QString where =
            QStringLiteral("IL DATABASE \"%1\" DEL SERVER %2:%3").arg(database, server.host).arg(server.port);
        switch (error.number()) {
        // A failed connection cannot say which of the listed causes applies, so the message names
        // all of them.
        case DbCode::ConnectionFailed:
            return QStringLiteral("IL COLLEGAMENTO AL SERVER %1:%2 PER IL DATABASE \"%3\" NON E' RIUSCITO: IL SERVER "
                                  "NON RISPONDE, RIFIUTA L'ACCESSO O NON HA QUEL DATABASE.")
                .arg(server.host)
                .arg(server.port)
                .arg(database);
        case DbCode::StatementFailed:
            return where + QStringLiteral(" NON HA POTUTO ESSERE LETTO.");
        default:
            return where + QStringLiteral(": ") + FailureCause(error) + u'.';
        }
    }
    // On SQLite server.host is the data folder, and the file is the database name plus .sqlite in
    // it: "/srv/dati" and "rossi" give "/srv/dati/rossi.sqlite".
    const QString file = QDir(server.host).filePath(database + QStringLiteral(".sqlite"));
    const QString named = QStringLiteral("IL FILE DEL DATABASE \"%1\"").arg(QDir::toNativeSeparators(file));
    const QFileInfo info(file);
    switch (error.number()) {
    case DbCode::DatabaseBusy:
        return named + QStringLiteral(" E' IN USO DA UN ALTRO PROGRAMMA O DA UN'ALTRA POSTAZIONE.");
    case DbCode::DatabaseDamaged:
        return named + QStringLiteral(" E' DANNEGGIATO: NON E' UN DATABASE LEGGIBILE.");
    case DbCode::DatabaseUnreadable:
        return named + QStringLiteral(" NON PUO' ESSERE LETTO: MANCANO I PERMESSI.");
    case DbCode::DatabaseReadOnly:
        // SQLite writes its journal beside the file, so a folder without write permission
        // makes the database read-only too.
        if (info.exists() && !info.isWritable())
            return named + QStringLiteral(" E' IN SOLA LETTURA.");
        // When the file is missing or writable, the folder is blamed instead, shown as an absolute
        // path.
        return QStringLiteral("LA CARTELLA DEI DATI \"%1\" E' IN SOLA LETTURA: IL DATABASE \"%2\" NON PUO' ESSERE "
                              "USATO.")
            .arg(QDir::toNativeSeparators(QDir(server.host).absolutePath()), database);
    case DbCode::BadDatabaseName:
        return QStringLiteral("IL NOME DEL DATABASE \"%1\" NON E' VALIDO: SOLO LETTERE, CIFRE E _.").arg(database);
    default:
        break;
    }
    // For the remaining numbers the disk is checked, folder before file, because a missing folder
    // also means a missing file and would otherwise be reported as the wrong cause.
    if (!QFileInfo(server.host).isDir())
        return QStringLiteral("LA CARTELLA DEI DATI \"%1\" NON ESISTE.").arg(QDir::toNativeSeparators(server.host));
    if (!info.exists())
        return named + QStringLiteral(" NON ESISTE: VA CREATO CON veltris-admin.");
    return named + QStringLiteral(" NON HA POTUTO ESSERE LETTO.");
}
