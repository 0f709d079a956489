/*
 * Keeps the XML files in the document folder and the FATTURE rows in step.
 * ReadBackUnknownDocuments finds the dealer's files by their base-36 progressive and skips those
 * the database already has, judged by progressive or by file name. It parses the rest and stores
 * each as a read-back row in its own transaction, and may mark or free the vehicle named by its
 * plate. EnsureDocumentFile rewrites a file from its stored XML only when it is missing or a
 * prefix of that XML. CheckDocumentFiles runs the full read-back first, then rewrites every file
 * whose size differs from the stored byte length, collecting Italian messages for the user.
 */
#include "core/sales/DocumentFiles.h"

#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfWriter.h"
#include "core/printing/WholeFile.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/ShownRow.h"
#include "storage/Attempt.h"
#include "storage/DbTransaction.h"
#include "storage/OpenTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <map>

namespace {

// Table names; every statement passes them through reference() so each backend gets its own
// qualified form.
const QString Invoices = QStringLiteral("FATTURE");
const QString Vehicles = QStringLiteral("VEICOLI");
// Lists name at most this many documents; the rest are counted.
constexpr int Listed = 12;

QString reference(const DbConnection& connection, const QString& table)
{
    return Schema::tableReference(connection.backend(), table);
}

QString shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The kind picks the label, and the date is formatted dd/MM/yyyy: an invoice numbered 7 reads
// "FATTURA N. 7 DEL " followed by that date.
QString documentName(const InvoiceDocument& d)
{
    return QStringLiteral("%1 N. %2 DEL %3")
        .arg(d.kind == QLatin1String(CreditNoteKind) ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA"),
             d.number, shortDate(d.date));
}

// The first row of the intesta header gives the VAT number. With no row the result is empty, and
// ReadBackUnknownDocuments then returns without looking at the folder.
QString dealerVat(const DbConnection& connection)
{
    DbRecordset header;
    OpenTable(header, connection, QStringLiteral("intesta"), QLatin1String(Schema::HiddenKeyColumn));
    return header.Eof() ? QString() : TextOf(header.Fields(u"Piva"));
}

// Both FATTURE and SCARTI are searched, so a discarded document's progressive counts as used too.
// MAX over an empty table is null, which toLongLong turns into 0.
qint64 highestStored(const DbConnection& connection)
{
    qint64 highest = 0;
    for (const QString& table : {Invoices, QStringLiteral("SCARTI")}) {
        DbRecordset row;
        OpenTable(row, connection, QString(),
                  QStringLiteral("SELECT MAX(PROGRESSIVO) AS ULTIMO FROM %1").arg(reference(connection, table)), {});
        highest = std::max(highest, row.Fields(u"ULTIMO").Value().toLongLong());
    }
    return highest;
}

// Every NOMEFILE of both tables. It is used only when the read-back looks at every file, to skip
// files by name rather than by progressive.
QSet<QString> knownNames(const DbConnection& connection)
{
    QSet<QString> names;
    for (const QString& table : {Invoices, QStringLiteral("SCARTI")}) {
        DbRecordset rows;
        OpenTable(rows, connection, QString(),
                  QStringLiteral("SELECT NOMEFILE FROM %1").arg(reference(connection, table)), {});
        const int column = rows.columnIndex(u"NOMEFILE");
        for (int row = 0; row < rows.rowCount(); ++row)
            names.insert(rows.valueAt(row, column).toString());
    }
    return names;
}

// An empty array when the file cannot be opened. ReadInvoiceXml then rejects it, and in
// EnsureDocumentFile every stored XML starts with it, so the file counts as cut short.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores a document read from its file; what the user is told of it.
QString storeReadBack(const DbConnection& connection, const InvoiceDocument& d, qint64 progressive,
                      const QString& fileName, const QByteArray& xml)
{
    const bool creditNote = d.kind == QLatin1String(CreditNoteKind);
    // Only the part before the first '/' is the number: "2/NC" gives 2 and "7" gives 7. Text that
    // is not a number gives 0, which is refused below.
    const qint64 number = d.number.section(u'/', 0, 0).toLongLong();
    const QString named = QStringLiteral("%1 (%2)").arg(documentName(d), fileName);
    // Nothing is stored in this case. The file's progressive still counts, because the caller has
    // already raised highestProgressive with it.
    if (number <= 0 || !d.date.isValid())
        return QStringLiteral("IL FILE %1 NON HA UN NUMERO O UNA DATA LEGGIBILI: IL SUO PROGRESSIVO NON SARA' USATO")
            .arg(fileName);
    // The new row and any vehicle change are committed together at the end. A database failure
    // comes back in error instead of escaping here.
    const std::optional<DbError> error = attempt([&] {
        DbTransaction transaction(connection);
        // Its vehicle, by the plate of its line, is sold again by it or returns to stock.
        DbRecordset vehicle;
        // The plate is the first run of non-spaces after "TARGA " in the line's description. It is
        // upper-cased and compared with upper(TARGA), so the match ignores case.
        const QRegularExpressionMatch plate = QRegularExpression(QStringLiteral("TARGA (\\S+)")).match(d.description);
        if (plate.hasMatch())
            OpenTable(vehicle, connection, Vehicles,
                      QStringLiteral("SELECT * FROM %1 WHERE upper(TARGA) = ?").arg(reference(connection, Vehicles)),
                      {plate.captured(1).toUpper()});
        QVariant reversed;
        // A credit note points at the invoice with its related number in the related date's year.
        // That invoice's ID goes to ID_RIF, which stays null when no such invoice is stored.
        if (creditNote) {
            DbRecordset invoice;
            OpenTable(invoice, connection, QString(),
                      QStringLiteral("SELECT ID FROM %1 WHERE TIPO = ? AND ANNO = ? AND NUMERO = ?")
                          .arg(reference(connection, Invoices)),
                      {QLatin1String(InvoiceKind), d.relatedDate.year(), d.relatedNumber.toLongLong()});
            if (!invoice.Eof())
                reversed = invoice.Fields(u"ID").Value();
        }
        DbRecordset row;
        OpenTable(row, connection, Invoices);
        row.AddNew();
        // The key is read after AddNew and before Update, and later becomes the vehicle's
        // ID_FATTURA.
        const QVariant key = row.Fields(u"ID").Value();
        const auto set = [&](const char16_t* column, const QVariant& value) { row.Fields(column).setValue(value); };
        set(u"TIPO", d.kind);
        set(u"ANNO", d.date.year());
        set(u"NUMERO", number);
        set(u"DATA", d.date);
        set(u"PROGRESSIVO", progressive);
        set(u"NOMEFILE", fileName);
        set(u"CLIENTE", d.buyer.displayName().left(200));
        set(u"REGIMEIVA", VatTreatmentCode(d.treatment));
        set(u"PAGAMENTO", d.payment.isEmpty() ? QVariant() : QVariant(d.payment));
        set(u"TOTALE", QVariant::fromValue(d.amounts.total));
        set(u"IMPONIBILE", QVariant::fromValue(d.amounts.taxable));
        set(u"IMPOSTA", QVariant::fromValue(d.amounts.tax));
        set(u"ID_RIF", reversed);
        set(u"XML", QString::fromUtf8(xml));
        set(u"RILETTA", 1);
        // ID_CNT ties the document to the vehicle row, which is how the register's join finds the
        // plate.
        if (!vehicle.Eof())
            set(u"ID_CNT", vehicle.Fields(u"ID_CNT").Value());
        row.Update();
        // An invoice claims a vehicle only when it has no ID_FATTURA yet. A credit note frees it
        // only when it was sold by the very invoice being reversed. Any other case leaves the
        // vehicle as it is.
        if (!vehicle.Eof()) {
            const QVariant soldBy = vehicle.Fields(u"ID_FATTURA").Value();
            if (!creditNote && soldBy.isNull()) {
                vehicle.Fields(u"ID_FATTURA").setValue(key);
                vehicle.Fields(u"DVENDITA").setValue(d.date);
                vehicle.Update();
            } else if (creditNote && !reversed.isNull() && soldBy.toLongLong() == reversed.toLongLong()) {
                vehicle.Fields(u"ID_FATTURA").setValue(QVariant());
                vehicle.Fields(u"DVENDITA").setValue(QVariant());
                vehicle.Update();
            }
        }
        transaction.Commit();
    });
    if (!error)
        return named;
    // A duplicate key becomes a message for the user and the loop goes on. Any other database
    // error is thrown again to the caller.
    if (error->number() == DbCode::DuplicateKey || error->number() == DbCode::DuplicateKeyAlt)
        return QStringLiteral("%1: IL DATABASE HA GIA' UN ALTRO DOCUMENTO CON QUESTO NUMERO. Controllare quale dei "
                              "due e' stato trasmesso.")
            .arg(named);
    throw *error;
}

// For example, 15 lines give the heading, the first 12 lines and "... E ALTRI 3". No lines give an
// empty list, so no heading is shown.
QStringList listed(const QString& heading, const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    QStringList out{heading};
    out << lines.mid(0, Listed);
    if (lines.size() > Listed)
        out << QStringLiteral("... E ALTRI %1").arg(lines.size() - Listed);
    return out;
}

} // namespace

QString SharedFolderNeeded()
{
    return QStringLiteral("CON PIU' POSTAZIONI I DOCUMENTI VANNO IN UNA CARTELLA CONDIVISA DA TUTTE: indicarla nel "
                          "campo della cartella archivio dell'intestazione dell'azienda (AZIENDA). Nella cartella "
                          "personale di ogni postazione lo stesso documento potrebbe essere inviato due volte.");
}

FolderReadBack ReadBackUnknownDocuments(const DbConnection& connection, const QString& folder, bool everything)
{
    FolderReadBack found;
    const QString vat = dealerVat(connection);
    if (vat.isEmpty())
        return found;
    // The whole name must be IT, the dealer's VAT number, an underscore, five characters of 0-9 or
    // A-Z, and ".xml". Escaping keeps the VAT number's characters literal.
    const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QStringLiteral("IT%1_([0-9A-Z]{5})\\.xml").arg(QRegularExpression::escape(vat))));
    std::map<qint64, QString> files; // by progressive, so that an invoice comes before its credit note
    // The glob only narrows the listing; ours then drops files of other VAT numbers and lower-case
    // progressives.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("IT*_?????.xml")}, QDir::Files)) {
        const QRegularExpressionMatch match = ours.match(name);
        bool ok = false;
        // The five characters are read in base 36, so "0000A" gives 10 and "00010" gives 36. No
        // match leaves ok false, and the file is skipped.
        const qint64 progressive = match.hasMatch() ? match.captured(1).toLongLong(&ok, 36) : 0;
        if (!ok)
            continue;
        // The maximum takes in every file of the dealer, including those skipped below or found
        // unreadable.
        found.highestProgressive = std::max(found.highestProgressive, progressive);
        files.emplace(progressive, name);
    }
    if (files.empty())
        return found;
    const qint64 stored = highestStored(connection);
    const QSet<QString> known = everything ? knownNames(connection) : QSet<QString>();
    QStringList read;
    QStringList unreadable;
    for (const auto& [progressive, name] : files) {
        // With everything false, a file is new only when its progressive is past the highest
        // stored one. With everything true, it is new when neither table has its name, which also
        // catches gaps below the highest.
        if (everything ? known.contains(name) : progressive <= stored)
            continue;
        const QByteArray xml = fileBytes(QDir(folder).filePath(name));
        const std::optional<InvoiceDocument> document = ReadInvoiceXml(xml);
        // A file that does not parse, or whose seller VAT number is not the dealer's, is reported
        // and not stored.
        if (!document || document->seller.vatNumber != vat) {
            unreadable
                << QStringLiteral("%1: NON E' UN DOCUMENTO LEGGIBILE; IL SUO PROGRESSIVO NON SARA' USATO").arg(name);
            continue;
        }
        read << storeReadBack(connection, *document, progressive, name, xml);
    }
    // Stored documents are listed under one heading and capped at Listed. Unreadable files follow
    // one by one with no cap.
    found.messages = listed(QStringLiteral("NELLA CARTELLA DEI DOCUMENTI C'ERANO DOCUMENTI CHE IL DATABASE NON "
                                           "CONOSCEVA (UN BACKUP RIPRISTINATO?): SONO STATI LETTI E REGISTRATI, I "
                                           "LORO NUMERI E PROGRESSIVI NON SARANNO USATI DI NUOVO:"),
                            read) +
                     unreadable;
    return found;
}

QString EnsureDocumentFile(const StoredDocument& stored, const QString& folder)
{
    const QString path = QDir(folder).filePath(stored.fileName);
    if (QFileInfo::exists(path)) {
        const QByteArray bytes = fileBytes(path);
        // An identical file is left untouched and its path returned.
        if (bytes == stored.xml)
            return path;
        // A file cut short is the document's own, written in part; anything else is not ours
        // to write over.
        if (!stored.xml.startsWith(bytes))
            throw PrintError(QStringLiteral("IL FILE \"%1\" NON E' IL DOCUMENTO REGISTRATO %2: NON VIENE "
                                            "SOVRASCRITTO. Controllarlo; il documento e' nel registro DOCUMENTI.")
                                 .arg(QDir::toNativeSeparators(path), documentName(stored.document)));
    }
    // The folder is prepared before anything is written. The file is written whole from the stored
    // XML, whether it was missing or cut short.
    PrepareDocumentFolder(folder);
    WholeFile file(path);
    file.write(stored.xml);
    file.name();
    return path;
}

QStringList CheckDocumentFiles(const DbConnection& connection, const QString& folder)
{
    // Without a shared folder each workstation has documents of its own to check: the first
    // document issued asks for the folder (SharedFolderNeeded).
    if (connection.backend() == DbBackend::Postgres &&
        QDir::cleanPath(folder) == QDir::cleanPath(DefaultDocumentFolder()))
        return {};
    // When the folder does not exist there is nothing to check, and no message is given.
    if (!QFileInfo(folder).isDir())
        return {};
    // The read-back runs first, so any row it adds is already in the query below.
    QStringList messages = ReadBackUnknownDocuments(connection, folder, true).messages;
    DbRecordset rows;
    // Only the XML's byte length is fetched, through Schema::byteLength for the backend. The full
    // stored document is read only for rows whose file is missing or has another size.
    OpenTable(
        rows, connection, QString(),
        QStringLiteral("SELECT ID, NOMEFILE, %1 AS BYTES FROM %2")
            .arg(Schema::byteLength(connection.backend(), QStringLiteral("XML")), reference(connection, Invoices)),
        {});
    const int keyColumn = rows.columnIndex(u"ID");
    const int nameColumn = rows.columnIndex(u"NOMEFILE");
    const int bytesColumn = rows.columnIndex(u"BYTES");
    QStringList written;
    QStringList wrong;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QFileInfo file(QDir(folder).filePath(rows.valueAt(row, nameColumn).toString()));
        // A file of the stored size is taken as whole, without comparing its bytes.
        if (file.exists() && file.size() == rows.valueAt(row, bytesColumn).toLongLong())
            continue;
        const std::optional<StoredDocument> stored = ReadStoredDocument(connection, rows.valueAt(row, keyColumn));
        // A row that can no longer be read is skipped silently.
        if (!stored)
            continue;
        try {
            EnsureDocumentFile(*stored, folder);
            written << QStringLiteral("%1 (%2)").arg(documentName(stored->document), stored->fileName);
        } catch (const PrintError& error) {
            wrong << QString::fromUtf8(error.what());
        }
    }
    messages << listed(QStringLiteral("I FILE XML DI QUESTI DOCUMENTI MANCAVANO O ERANO INCOMPLETI NELLA CARTELLA DEI "
                                      "DOCUMENTI E SONO STATI SCRITTI DI NUOVO DAL DATABASE:"),
                       written)
             << wrong;
    return messages;
}
