/*
 * Reads the exchange system's receipt messages and records each one against the dealer's stored
 * documents. ReadReceipt turns one XML message into a Receipt: its root element gives the kind,
 * and its children give the file it speaks of, a date and, for a rejection, the errors.
 * ImportReceipts reads each path in turn and skips files already kept in RICEVUTE under their own
 * name. It finds the document through the receipt's file name, first in FATTURE and then among the
 * replaced files kept in SCARTI. It appends the receipt and sets FATTURE.STATO only when the
 * receipt speaks of the document's present file; each file runs in its own transaction and leaves
 * one line in the result.
 */
#include "core/sales/Receipts.h"

#include "core/shell/ShownRow.h"
#include "storage/DbTransaction.h"
#include "storage/OpenTable.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

const QString Invoices = QStringLiteral("FATTURE");
const QString Receipts = QStringLiteral("RICEVUTE");

// Builds the table name the way the connection's backend writes it in a statement, so the same
// SELECT text serves every backend.
QString reference(const DbConnection& connection, const QString& table)
{
    return Schema::tableReference(connection.backend(), table);
}

// The three messages by their root element.
const std::pair<const char*, const char*> Kinds[] = {
    {"RicevutaConsegna", "RC"},
    {"NotificaScarto", "NS"},
    {"NotificaMancataConsegna", "MC"},
};

// Maps a receipt kind to the value FATTURE.STATO keeps. Any kind other than RC or NS falls to the
// undelivered state, and MC is the only other kind ReadReceipt yields.
QString stateOf(const QString& kind)
{
    if (kind == QLatin1String("RC"))
        return QLatin1String(DeliveredState);
    if (kind == QLatin1String("NS"))
        return QLatin1String(RejectedState);
    return QLatin1String(UndeliveredState);
}

// Names a FATTURE row in the import's messages. For example, TIPO TD01 with NUMERO 7 gives
// "FATTURA N. 7 DEL" followed by DATA as dd/MM/yyyy, and TD04 with NUMERO 2 gives "NOTA DI CREDITO
// N. 2/NC DEL …". The two-argument arg fills %3 and %4 together.
QString documentName(DbRecordset& row)
{
    const bool creditNote = row.Fields(u"TIPO").Value().toString() == QLatin1String("TD04");
    return QStringLiteral("%1 N. %2%3 DEL %4")
        .arg(creditNote ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA"))
        .arg(row.Fields(u"NUMERO").Value().toLongLong())
        .arg(creditNote ? QStringLiteral("/NC") : QString(),
             row.Fields(u"DATA").Value().toDate().toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

std::optional<Receipt> ReadReceipt(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // The first element must be the message's root, in a namespace whose URI contains "messaggi";
    // any other document is not a receipt.
    if (!reader.readNextStartElement() || !reader.namespaceUri().contains(QLatin1String("messaggi")))
        return std::nullopt;
    Receipt receipt;
    // The root's local name picks the kind. A root that is not among Kinds leaves kind empty, and
    // the message is refused just below.
    for (const auto& [root, kind] : Kinds)
        if (reader.name() == QLatin1String(root))
            receipt.kind = QLatin1String(kind);
    if (receipt.kind.isEmpty())
        return std::nullopt;
    QString received;
    QString delivered;
    QString code;
    QString description;
    QString hint;
    // Walks the root's direct children. readNextStartElement returns false at the root's end tag,
    // so each branch must consume its whole element (read its text, descend into it or skip it) to
    // keep the loop on the children's level.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == QLatin1String("NomeFile")) {
            receipt.fileName = reader.readElementText().trimmed();
        } else if (name == QLatin1String("DataOraRicezione")) {
            received = reader.readElementText();
        } else if (name == QLatin1String("DataOraConsegna")) {
            delivered = reader.readElementText();
        } else if (name == QLatin1String("ListaErrori")) {
            // Each child of ListaErrori is one error. Code, description and hint are cleared
            // first, so an error that lacks a field does not inherit the previous error's text.
            while (reader.readNextStartElement()) { // Errore
                code.clear(), description.clear(), hint.clear();
                while (reader.readNextStartElement()) {
                    const QString text = reader.readElementText().simplified();
                    if (reader.name() == QLatin1String("Codice"))
                        code = text;
                    else if (reader.name() == QLatin1String("Descrizione"))
                        description = text;
                    else if (reader.name() == QLatin1String("Suggerimento"))
                        hint = text;
                }
                // Without a Suggerimento, the text ends after the description and carries no
                // parentheses.
                receipt.errors << code + QStringLiteral(" - ") + description +
                                      (hint.isEmpty() ? QString() : QStringLiteral(" (") + hint + u')');
            }
        } else {
            // Skipping an unknown child skips its nested elements too, so their names are never
            // mistaken for NomeFile or the dates.
            reader.skipCurrentElement();
        }
    }
    // A parse error or a message that names no file is refused, since the import can find the
    // document only by that name.
    if (reader.hasError() || receipt.fileName.isEmpty())
        return std::nullopt;
    // Takes the first ten characters of the timestamp, its YYYY-MM-DD part, preferring the
    // delivery time to the reception time. Text that does not parse leaves the date invalid, and
    // the import then stores it as null.
    receipt.date = QDate::fromString((delivered.isEmpty() ? received : delivered).left(10), Qt::ISODate);
    return receipt;
}

ReceiptImport ImportReceipts(const DbConnection& connection, const QStringList& paths)
{
    ReceiptImport import;
    for (const QString& path : paths) {
        // The receipt's own file name, without its folder, is what RICEVUTE.NOMEFILE keeps and
        // what detects a second import of the same file.
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            import.lines << QStringLiteral("%1: IMPOSSIBILE LEGGERLO (%2)").arg(name, file.errorString());
            continue;
        }
        const QByteArray xml = file.readAll();
        const std::optional<Receipt> receipt = ReadReceipt(xml);
        if (!receipt) {
            import.lines << QStringLiteral("%1: NON E' UNA RICEVUTA DEL SISTEMA DI INTERSCAMBIO").arg(name);
            continue;
        }
        // Each file gets its own transaction. Every continue below leaves before Commit, and only
        // a fully recorded file reaches it.
        DbTransaction transaction(connection);
        DbRecordset known;
        OpenTable(known, connection, QString(),
                  QStringLiteral("SELECT ID FROM %1 WHERE NOMEFILE = ?").arg(reference(connection, Receipts)), {name});
        // A receipt file imported before is reported and counted as not imported.
        if (!known.Eof()) {
            import.lines << QStringLiteral("%1: GIA' IMPORTATA").arg(name);
            continue;
        }
        // The document whose file it is now, or one whose rejected file it speaks of.
        DbRecordset document;
        OpenTable(document, connection, Invoices,
                  QStringLiteral("SELECT * FROM %1 WHERE NOMEFILE = ?").arg(reference(connection, Invoices)),
                  {receipt->fileName});
        QVariant key;
        // True when the receipt speaks of the file the document carries now; only such a receipt
        // may change the document's state.
        bool current = !document.Eof();
        if (current) {
            key = document.Fields(u"ID").Value();
        } else {
            // SCARTI keeps the files a resend replaced. A late receipt about one of them still
            // belongs to that document but must not overwrite the state the new file will get.
            DbRecordset rejected;
            OpenTable(rejected, connection, QString(),
                      QStringLiteral("SELECT ID_FATTURA FROM %1 WHERE NOMEFILE = ?")
                          .arg(reference(connection, QStringLiteral("SCARTI"))),
                      {receipt->fileName});
            if (rejected.Eof()) {
                import.lines << QStringLiteral("%1: NON RIGUARDA NESSUN DOCUMENTO REGISTRATO (PARLA DEL FILE %2): "
                                               "NON IMPORTATA")
                                    .arg(name, receipt->fileName);
                continue;
            }
            key = rejected.Fields(u"ID_FATTURA").Value();
            // Reopens the document by the key SCARTI gave, only so the message can name it; if the
            // row is gone, the message falls back to the file name.
            OpenRowByKey(document, connection, Invoices, QStringLiteral("ID"), key);
        }
        // The receipt row keeps the kind, its own and the document's file names, its date (null
        // when invalid), the errors one per line and the whole XML.
        AppendRows(connection, Receipts,
                   {QStringLiteral("ID_FATTURA"), QStringLiteral("TIPO"), QStringLiteral("NOMEFILE"),
                    QStringLiteral("FILEFATTURA"), QStringLiteral("DATA"), QStringLiteral("ERRORI"),
                    QStringLiteral("XML")},
                   {{key, receipt->kind, name, receipt->fileName,
                     receipt->date.isValid() ? QVariant(receipt->date) : QVariant(), receipt->errors.join(u'\n'),
                     QString::fromUtf8(xml)}});
        const QString what = document.Eof() ? receipt->fileName : documentName(document);
        // Only the present file's receipt sets STATO, so a document shows the state of the last
        // receipt imported for its present file.
        if (current) {
            document.Fields(u"STATO").setValue(stateOf(receipt->kind));
            document.Update();
        }
        transaction.Commit();
        ++import.imported;
        // One result line per imported file: a receipt about a replaced file is only filed;
        // otherwise the line reports the rejection with its errors, the failed delivery, or the
        // delivery.
        if (!current)
            import.lines << QStringLiteral("%1: %2, DEL FILE SCARTATO %3 GIA' INVIATO DI NUOVO: IMPORTATA")
                                .arg(name, what, receipt->fileName);
        else if (receipt->kind == QLatin1String("NS"))
            import.lines << QStringLiteral("%1: %2 SCARTATA DAL SISTEMA DI INTERSCAMBIO: %3. Correggere i dati e "
                                           "usare INVIA DI NUOVO.")
                                .arg(name, what, receipt->errors.join(QStringLiteral("; ")));
        else if (receipt->kind == QLatin1String("MC"))
            import.lines << QStringLiteral("%1: %2 NON CONSEGNATA AL DESTINATARIO: E' EMESSA, IL CLIENTE LA TROVA "
                                           "NELLA SUA AREA RISERVATA DELL'AGENZIA DELLE ENTRATE")
                                .arg(name, what);
        else
            import.lines << QStringLiteral("%1: %2 CONSEGNATA").arg(name, what);
    }
    return import;
}
