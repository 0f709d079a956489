/*
 * Issues the dealer's sale invoices and credit notes, sends rejected documents again, and reads
 * what the sale windows show. RecordSale, RecordCreditNote and ResendDocument each hand issue() a
 * function that builds a Draft. issue calls that function inside a transaction, numbers the
 * document, writes its FATTURE row (moving a resent row's old file into SCARTI) and its XML file.
 * It starts over, up to Rounds times, when the database reports a duplicate key or a changed row.
 * Draft.markVehicle runs after the row is added, so the vehicle's sold mark and a trade-in's stock
 * entry get the new invoice key in the same transaction. The remaining functions read buyers,
 * stored documents, stock ages, vehicle searches and trade-ins for the windows.
 */
#include "core/sales/Sale.h"

#include "core/clients/ClientRegister.h"
#include "core/printing/DocumentFolder.h"
#include "core/printing/PdfWriter.h"
#include "core/printing/WholeFile.h"
#include "core/purchases/Purchase.h"
#include "core/sales/DocumentFiles.h"
#include "core/sales/DocumentYear.h"
#include "core/sales/Receipts.h"
#include "core/sales/SaleChecks.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/ShownRow.h"
#include "core/vehicles/VehicleSearch.h"
#include "storage/OpenTable.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

namespace {

const QString Invoices = QStringLiteral("FATTURE");
const QString Clients = QStringLiteral("CLIENTI");
// The key column of the intesta and CLIENTI tables, as the schema names it.
const QString HiddenKey = QString::fromLatin1(Schema::HiddenKeyColumn);
// How often a document is made again after another workstation took its number meanwhile.
constexpr int Rounds = 8;

QString reference(const DbConnection& connection, const QString& table)
{
    return Schema::tableReference(connection.backend(), table);
}

// The column's value as text, through TextOf.
QString field(DbRecordset& row, const char* column)
{
    return TextOf(row.Fields(QString::fromLatin1(column)));
}

// Reads the dealer from the first row that OpenTable gives for intesta; with no row, every field
// stays empty.
InvoiceSeller readSeller(const DbConnection& connection)
{
    DbRecordset header;
    OpenTable(header, connection, QStringLiteral("intesta"), HiddenKey);
    InvoiceSeller seller;
    if (header.Eof())
        return seller;
    seller.name = field(header, "Intesta");
    seller.vatNumber = field(header, "Piva");
    seller.fiscalCode = field(header, "CodFisc").toUpper();
    seller.address = field(header, "Indiriz");
    seller.postalCode = field(header, "Cap");
    seller.town = field(header, "Citta");
    seller.province = field(header, "Prov").toUpper();
    seller.taxRegime = field(header, "RegimeFiscale").toUpper();
    // An empty tax regime takes the first code of TaxRegimes.
    if (seller.taxRegime.isEmpty())
        seller.taxRegime = QLatin1String(TaxRegimes().front().code);
    return seller;
}

} // namespace

// When version is given, it receives the client row's version, so a caller can later tell whether
// the row changed after it was read.
std::optional<InvoiceBuyer> ReadBuyer(const DbConnection& connection, const QVariant& key, QVariant* version)
{
    DbRecordset client;
    OpenRowByKey(client, connection, Clients, HiddenKey, key);
    if (client.Eof())
        return std::nullopt;
    if (version)
        *version = client.Fields(QString::fromLatin1(Schema::RowVersionColumn)).Value();
    InvoiceBuyer buyer;
    buyer.vatNumber = field(client, "PIVA");
    buyer.fiscalCode = field(client, "CodiceFiscale").toUpper();
    // A client with no VAT number is Private. With a VAT number, a 16-character fiscal code makes
    // a SoleTrader, and any other code, including none, makes a Company; for example, eleven VAT
    // digits with an eleven-character fiscal code give Company.
    buyer.kind = buyer.vatNumber.isEmpty()       ? BuyerKind::Private
                 : buyer.fiscalCode.size() == 16 ? BuyerKind::SoleTrader
                                                 : BuyerKind::Company;
    buyer.companyName = field(client, "RagioneSociale");
    buyer.firstName = field(client, "Nome");
    buyer.surname = field(client, "Cognome");
    buyer.address = field(client, "Indirizzo");
    buyer.postalCode = ClientText(QStringLiteral("Cap"), client.Fields(u"Cap").Value());
    buyer.town = field(client, "Citta");
    buyer.province = field(client, "Provincia").toUpper();
    // An empty recipient code keeps the struct's default "0000000".
    const QString code = field(client, "CodiceDestinatario").toUpper();
    if (!code.isEmpty())
        buyer.recipientCode = code;
    buyer.pec = field(client, "PEC");
    return buyer;
}

namespace {

// The invoice line: the vehicle's description, its plate and its frame number.
QString vehicleLine(DbRecordset& vehicle)
{
    // For description D, plate P and frame F, the line reads "D - TARGA P - TELAIO F". An empty
    // description becomes VEICOLO, and an empty frame drops its part.
    QStringList parts{field(vehicle, "DESCRIZIONE").simplified()};
    if (parts.first().isEmpty())
        parts.first() = QStringLiteral("VEICOLO");
    parts << QStringLiteral("TARGA ") + field(vehicle, "TARGA");
    if (const QString frame = field(vehicle, "TELAIO"); !frame.isEmpty())
        parts << QStringLiteral("TELAIO ") + frame;
    return parts.join(QStringLiteral(" - "));
}

QString shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// What a sale or a credit note is made of, read and checked inside its transaction.
struct Draft {
    QStringList problems;
    InvoiceDocument document; // its number and progressive are given when it is stored
    // The vehicle's key, stored in ID_CNT of the new row.
    QVariant vehicle;
    // The client's key, stored in ID_CLIENTE.
    QVariant client;
    // For a credit note, the key of the invoice it reverses, stored in ID_RIF; null for a sale.
    QVariant reverses;
    // A rejected document sent again: its key; its number stays, its file is new.
    QVariant resends;
    // Refused because the vehicle or the buyer changed since the window read them.
    bool changedMeanwhile = false;
    // The user confirmed a date outside the current year.
    bool otherYear = false;
    // Run once the row is added, with its key.
    std::function<void(const QVariant& key)> markVehicle;
};

SaleOutcome refused(QStringList problems)
{
    SaleOutcome outcome;
    outcome.kind = SaleOutcome::Refused;
    outcome.problems = std::move(problems);
    return outcome;
}

SaleOutcome failed(SaleOutcome::Kind kind, const DbError& error)
{
    SaleOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

// These database errors mean another workstation stored the same unique value or changed the row
// during this round. issue starts a new round on them instead of failing.
bool takenMeanwhile(const DbError& error)
{
    return error.number() == DbCode::DuplicateKey || error.number() == DbCode::DuplicateKeyAlt ||
           error.number() == DbCode::RowChanged;
}

// Adds the FATTURE row of a new document and returns its ID, read right after AddNew. The caller
// needs that key for markVehicle and for the outcome.
QVariant addRow(const DbConnection& connection, const Draft& draft, qint64 number, qint64 progressive,
                const QString& fileName, const QByteArray& xml)
{
    const InvoiceDocument& d = draft.document;
    DbRecordset row;
    OpenTable(row, connection, Invoices);
    row.AddNew();
    const QVariant key = row.Fields(u"ID").Value();
    const auto set = [&](const char* column, const QVariant& value) {
        row.Fields(QString::fromLatin1(column)).setValue(value);
    };
    set("TIPO", d.kind);
    set("ANNO", d.date.year());
    set("NUMERO", number);
    set("DATA", d.date);
    set("PROGRESSIVO", progressive);
    set("NOMEFILE", fileName);
    set("ID_CNT", draft.vehicle);
    set("ID_CLIENTE", draft.client);
    set("CLIENTE", d.buyer.displayName());
    set("REGIMEIVA", VatTreatmentCode(d.treatment));
    set("PAGAMENTO", d.payment);
    set("TOTALE", QVariant::fromValue(d.amounts.total));
    set("IMPONIBILE", QVariant::fromValue(d.amounts.taxable));
    set("IMPOSTA", QVariant::fromValue(d.amounts.tax));
    set("ID_RIF", draft.reverses);
    set("XML", QString::fromUtf8(xml));
    row.Update();
    return key;
}

// Runs a MAX query aliased ULTIMO. No row, or a MAX that is null over an empty table, gives 0,
// because a null QVariant converts to 0.
qint64 highest(const DbConnection& connection, const QString& statement, const QVariantList& binds = {})
{
    DbRecordset row;
    OpenTable(row, connection, QString(), statement, binds);
    return row.Eof() ? 0 : row.Fields(u"ULTIMO").Value().toLongLong();
}

// The number the document takes: the next after the highest of its kind and year, or the
// first number set for the year when none is stored yet.
qint64 nextNumber(const DbConnection& connection, const InvoiceDocument& document)
{
    const qint64 last = highest(connection,
                                QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO FROM %1 WHERE TIPO = ? AND ANNO = ?")
                                    .arg(reference(connection, Invoices)),
                                {document.kind, document.date.year()});
    // Credit notes, and invoices of a year that already has one, continue from the highest number.
    // Only the year's first invoice uses the configured start. For example, with none stored and a
    // start of 15 it gets 15; with no start it gets 1; with 14 stored it gets 15.
    if (last > 0 || document.kind != QLatin1String(InvoiceKind))
        return last + 1;
    const std::optional<YearStart> start = ReadYearStart(connection, document.date.year());
    return start ? start->number : 1;
}

// The progressive the next file takes: after every one stored, rejected, set for the year or
// found in the folder.
qint64 nextProgressive(const DbConnection& connection, int year, qint64 inFolder)
{
    // Progressives are counted across every year, and the maximum includes SCARTI, so the
    // progressive of a rejected file is never used twice.
    qint64 last = std::max(
        highest(connection,
                QStringLiteral("SELECT MAX(PROGRESSIVO) AS ULTIMO FROM %1").arg(reference(connection, Invoices))),
        highest(connection, QStringLiteral("SELECT MAX(PROGRESSIVO) AS ULTIMO FROM %1")
                                .arg(reference(connection, QStringLiteral("SCARTI")))));
    if (const std::optional<YearStart> start = ReadYearStart(connection, year))
        last = std::max(last, start->progressive - 1);
    // inFolder is the highest progressive found among the folder's files, so a file already there
    // also pushes the number up.
    return std::max(last, inFolder) + 1;
}

// Gives a stored document the new file of a sending again: the rejected one is kept in SCARTI.
void resendRow(const DbConnection& connection, const QVariant& key, const InvoiceDocument& document, qint64 progressive,
               const QString& fileName, const QByteArray& xml)
{
    DbRecordset row;
    OpenRowByKey(row, connection, Invoices, QStringLiteral("ID"), key);
    if (row.Eof())
        throw DbError(DbCode::NoCurrentRow, QStringLiteral("the document is no longer stored"));
    // The old progressive, file name and XML go to SCARTI before the row is overwritten, so a late
    // receipt about the old file still finds its document.
    AppendRows(
        connection, QStringLiteral("SCARTI"),
        {QStringLiteral("ID_FATTURA"), QStringLiteral("PROGRESSIVO"), QStringLiteral("NOMEFILE"),
         QStringLiteral("XML")},
        {{key, row.Fields(u"PROGRESSIVO").Value(), row.Fields(u"NOMEFILE").Value(), row.Fields(u"XML").Value()}});
    row.Fields(u"PROGRESSIVO").setValue(progressive);
    row.Fields(u"NOMEFILE").setValue(fileName);
    row.Fields(u"CLIENTE").setValue(document.buyer.displayName());
    // A null STATO makes the document await the receipt of its new file.
    row.Fields(u"STATO").setValue(QVariant());
    row.Fields(u"XML").setValue(QString::fromUtf8(xml));
    row.Update();
}

// Stores the document draft() makes: in one transaction its number, its row and what it does
// to the vehicle, and its XML file, written whole and synced beside its final name before the
// transaction commits; the file takes that name once the transaction stands.
SaleOutcome issue(const DbConnection& connection, const QString& folder, const std::function<Draft()>& draft)
{
    // The document folder must be usable before anything is read or numbered; a failure refuses
    // the document with the printing error's text.
    try {
        PrepareDocumentFolder(folder);
    } catch (const PrintError& error) {
        return refused({QString::fromUtf8(error.what())});
    }
    // Each workstation would write into a folder of its own user, and the same document could
    // be sent from two of them.
    if (connection.backend() == DbBackend::Postgres &&
        QDir::cleanPath(folder) == QDir::cleanPath(DefaultDocumentFolder()))
        return refused({SharedFolderNeeded()});
    FolderReadBack found;
    try {
        // The folder is read back once, before the rounds. Its messages head every outcome, and
        // its highest progressive feeds nextProgressive in each round.
        found = ReadBackUnknownDocuments(connection, folder);
    } catch (const DbError& error) {
        return failed(SaleOutcome::NotStored, error);
    }
    std::optional<DbError> lastTaken;
    for (int round = 0; round < Rounds; ++round) {
        SaleOutcome done;
        done.problems = found.messages;
        std::optional<WholeFile> file;
        std::shared_ptr<DbTransactionOutcome> stored;
        try {
            DbTransaction transaction(connection);
            // draft() runs inside the transaction, so its reads and checks see the same rows the
            // writes change, and each round reads them afresh.
            Draft d = draft();
            if (!d.problems.isEmpty()) {
                SaleOutcome outcome = refused(d.problems);
                if (d.changedMeanwhile)
                    outcome.kind = SaleOutcome::Changed;
                return outcome;
            }
            InvoiceDocument& document = d.document;
            const bool creditNote = document.kind == QLatin1String(CreditNoteKind);
            // No document may be dated in a year that is closed for VAT, not even a resent one.
            const int closedYear = ClosedVatYear(connection);
            if (document.date.year() <= closedYear)
                return refused({QStringLiteral("L'ANNO %1 E' CHIUSO PER L'IVA (ANNO IVA CHIUSO: %2): NESSUN DOCUMENTO "
                                               "PUO' ESSERE DATATO IN QUELL'ANNO")
                                    .arg(document.date.year())
                                    .arg(closedYear)});
            // A new document dated in another year needs the user's confirmation. A resend keeps
            // its stored date, so it skips this check.
            if (d.resends.isNull() && document.date.year() != Today().year() && !d.otherYear)
                return refused({QStringLiteral("LA DATA %1 NON E' DELL'ANNO IN CORSO: CONFERMARE CHE IL DOCUMENTO "
                                               "VA NUMERATO NELL'ANNO %2")
                                    .arg(shortDate(document.date))
                                    .arg(document.date.year())});

            qint64 number = 0;
            // Only a new document takes a number; a resend keeps the number it has.
            if (d.resends.isNull()) {
                number = nextNumber(connection, document);
                // Numbers follow the dates.
                DbRecordset last;
                OpenTable(last, connection, Invoices,
                          QStringLiteral("SELECT * FROM %1 WHERE TIPO = ? AND ANNO = ? ORDER BY NUMERO DESC LIMIT 1")
                              .arg(reference(connection, Invoices)),
                          {document.kind, document.date.year()});
                // The date may not precede that of the highest-numbered document of the same kind
                // and year. For example, if number 7 has a later date than the new document, the
                // new number 8 is refused.
                if (!last.Eof() && document.date < last.Fields(u"DATA").Value().toDate())
                    return refused({QStringLiteral("LA DATA NON PUO' ESSERE PRECEDENTE A QUELLA DEL DOCUMENTO N. %1 "
                                                   "DEL %2, L'ULTIMO DELL'ANNO")
                                        .arg(QString::number(last.Fields(u"NUMERO").Value().toLongLong()) +
                                                 (creditNote ? QStringLiteral("/NC") : QString()),
                                             shortDate(last.Fields(u"DATA").Value().toDate()))});
                // The number as the document shows it, for example "8" for an invoice or "8/NC"
                // for a credit note.
                document.number = QString::number(number) + (creditNote ? QStringLiteral("/NC") : QString());
            }
            const qint64 progressive = nextProgressive(connection, document.date.year(), found.highestProgressive);
            document.progressive = ProgressiveCode(progressive);
            const QByteArray xml = InvoiceXml(document);
            const QString fileName = InvoiceFileName(document.seller.vatNumber, document.progressive);
            const QString path = QDir(folder).filePath(fileName);
            // A legal file is never written over: a folder that changed since it was read back
            // is read again by the next attempt.
            if (QFileInfo::exists(path))
                return refused({QStringLiteral("NELLA CARTELLA DEI DOCUMENTI E' COMPARSO IL FILE \"%1\" MENTRE SI "
                                               "EMETTEVA IL DOCUMENTO: NON VIENE SOVRASCRITTO. Ripetere.")
                                    .arg(QDir::toNativeSeparators(path))});

            // markVehicle needs the new row's key, so it runs after addRow. A resend adds no row
            // and runs no markVehicle.
            if (d.resends.isNull()) {
                done.key = addRow(connection, d, number, progressive, fileName, xml);
                d.markVehicle(done.key);
            } else {
                done.key = d.resends;
                resendRow(connection, d.resends, document, progressive, fileName, xml);
            }
            // The file is written while the transaction is still open. A write failure returns
            // before Commit, and the message states that nothing was recorded.
            try {
                file.emplace(path);
                file->write(xml);
            } catch (const PrintError& error) {
                return refused({QString::fromUtf8(error.what()) +
                                QStringLiteral(": NULLA E' STATO REGISTRATO, IL DOCUMENTO NON E' STATO EMESSO")});
            }
            done.document = document;
            done.file = path;
            // stored is taken right before Commit, so a DbError that arrives while stored is set
            // came from the Commit itself.
            stored = connection.transactionOutcome();
            transaction.Commit();
        } catch (const DbError& error) {
            // An error before Commit: a taken number or progressive starts a new round, and any
            // other error ends the attempt unrecorded.
            if (!stored) {
                if (!takenMeanwhile(error))
                    return failed(SaleOutcome::NotStored, error);
                lastTaken = error;
                continue;
            }
            // The COMMIT failed: its answer may have been lost after the server carried it out.
            try {
                // committed() asks whether the failed COMMIT took effect anyway. If that question
                // itself fails, the outcome is Unknown.
                if (!stored->committed())
                    return failed(SaleOutcome::NotStored, error);
            } catch (const DbError& unknown) {
                return failed(SaleOutcome::Unknown, unknown);
            }
            // It was carried out: the document is the one this round made.
        }
        // The transaction stands, so the written file takes its final name here. A failure is
        // reported as a problem, but the document stays issued.
        try {
            file->name();
        } catch (const PrintError& error) {
            done.problems << QString::fromUtf8(error.what()) +
                                 QStringLiteral(".\rIl documento e' registrato: il file sara' scritto di nuovo dal "
                                                "registro DOCUMENTI o al prossimo avvio.");
        }
        return done;
    }
    // This is reached only after every round continued on a taken key, and each such round set
    // lastTaken, so lastTaken holds a value here.
    return failed(SaleOutcome::NotStored, *lastTaken);
}

// What the sale refuses of a trade-in.
QStringList tradeInProblems(const DbConnection& connection, const TradeIn& tradeIn, Amount price, const QDate& date)
{
    // Collects every problem of the trade-in instead of stopping at the first, so the window can
    // show them all at once.
    QStringList problems;
    const QString plate = tradeIn.plate.trimmed();
    if (plate.isEmpty())
        problems << QStringLiteral("INDICARE LA TARGA DEL VEICOLO IN PERMUTA");
    else if (PlateExists(connection, plate))
        problems << QStringLiteral("LA TARGA DEL VEICOLO IN PERMUTA %1 E' GIA' IN ARCHIVIO").arg(plate.toUpper());
    // The value must be positive, whole cents and no higher than the sale price; for example,
    // 12000.00 against a price of 10000.00 is refused.
    if (tradeIn.value.units <= 0)
        problems << QStringLiteral("INDICARE IL VALORE DELLA PERMUTA");
    else if (!IsCents(tradeIn.value))
        problems << QStringLiteral("IL VALORE DELLA PERMUTA VA IN EURO E CENTESIMI");
    else if (tradeIn.value > price)
        problems << QStringLiteral("IL VALORE DELLA PERMUTA (€ %1) SUPERA IL PREZZO DI VENDITA (€ %2)")
                        .arg(EuroText(tradeIn.value), EuroText(price));
    if (tradeIn.km.units < 0)
        problems << QStringLiteral("I KM DEL VEICOLO IN PERMUTA NON POSSONO ESSERE NEGATIVI");
    // Either date may be missing; the check applies only when both are valid.
    if (tradeIn.registration.isValid() && date.isValid() && tradeIn.registration > date)
        problems << QStringLiteral("LA DATA DI IMMATRICOLAZIONE DEL VEICOLO IN PERMUTA E' SUCCESSIVA ALLA VENDITA");
    return problems;
}

// The trade-in in stock, bought from the buyer on the day of the sale that invoice made.
void storeTradeIn(const DbConnection& connection, const TradeIn& tradeIn, const QDate& date, const QVariant& client,
                  const InvoiceBuyer& buyer, const QVariant& invoice)
{
    // Enters the trade-in as a used vehicle loaded on the sale date, then records its purchase
    // from the buyer, tied to the sale's invoice through purchase.invoice.
    DbRecordset vehicle;
    OpenTable(vehicle, connection, QStringLiteral("VEICOLI"));
    vehicle.AddNew();
    const QVariant key = vehicle.Fields(u"ID_CNT").Value();
    vehicle.Fields(u"TARGA").setValue(tradeIn.plate.trimmed().toUpper());
    vehicle.Fields(u"DESCRIZIONE").setValue(tradeIn.description.trimmed());
    vehicle.Fields(u"KM").setValue(QVariant::fromValue(tradeIn.km));
    if (tradeIn.registration.isValid())
        vehicle.Fields(u"IMMATRICOLAZIONE").setValue(shortDate(tradeIn.registration));
    vehicle.Fields(u"NUOVO").setValue(qint16(0));
    vehicle.Fields(u"DCARICO").setValue(date);
    vehicle.Update();
    Purchase purchase;
    purchase.vehicle = key;
    purchase.date = date;
    purchase.seller = client;
    purchase.sellerName = buyer.displayName();
    // A private person sells it as it is; a business invoices it, usually with VAT.
    purchase.kind = buyer.kind == BuyerKind::Private ? PurchaseKind::TradeIn : PurchaseKind::DeductibleVat;
    purchase.price = tradeIn.value;
    purchase.documentDate = date;
    purchase.invoice = invoice;
    SavePurchase(connection, purchase);
}

// Removes the trade-in of a reversed sale while it is in stock: its purchase, costs and row.
void removeTradeIn(const DbConnection& connection, const QVariant& invoice)
{
    // Only a trade-in still in stock is removed; once it has been sold again, it stays.
    const std::optional<TradeInVehicle> tradeIn = TradeInOf(connection, invoice);
    if (!tradeIn || !tradeIn->inStock)
        return;
    // The purchase is deleted before the vehicle row it refers to.
    DeletePurchase(connection, tradeIn->vehicle);
    DbRecordset vehicle;
    OpenVehicle(vehicle, connection, tradeIn->vehicle);
    if (!vehicle.Eof())
        vehicle.Delete();
}

} // namespace

SaleOutcome RecordSale(const DbConnection& connection, const SaleRequest& request, const QString& folder)
{
    return issue(connection, folder, [&] {
        Draft d;
        d.vehicle = request.vehicle;
        d.client = request.client;
        // The recordset is shared because markVehicle runs after draft() returns and updates the
        // same row opened here.
        auto vehicle = std::make_shared<DbRecordset>();
        OpenVehicle(*vehicle, connection, request.vehicle);
        if (vehicle->Eof()) {
            d.problems << QStringLiteral(
                "IL VEICOLO NON E' PIU' IN ARCHIVIO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE");
            return d;
        }
        // A non-null ID_FATTURA means the vehicle is already sold.
        if (const QVariant invoice = vehicle->Fields(u"ID_FATTURA").Value(); !invoice.isNull()) {
            // Sold from another workstation: to whom, and with which invoice.
            const std::optional<SoldMark> sale = SaleOf(connection, invoice);
            d.problems << (sale ? QStringLiteral("IL VEICOLO E' GIA' STATO VENDUTO A %1 CON LA FATTURA N. %2 DEL %3")
                                      .arg(sale->buyer, sale->number, sale->date.toString(QStringLiteral("dd/MM/yyyy")))
                                : QStringLiteral("IL VEICOLO E' GIA' STATO VENDUTO"));
            return d;
        }
        QVariant buyerVersion;
        const std::optional<InvoiceBuyer> buyer = ReadBuyer(connection, request.client, &buyerVersion);
        if (!buyer) {
            d.problems << (request.client.isNull() ? QStringLiteral("SCEGLIERE L'ACQUIRENTE")
                                                   : QStringLiteral("L'ACQUIRENTE NON E' PIU' IN ARCHIVIO"));
            return d;
        }
        // The invoice carries what the window showed: data changed elsewhere since are shown first.
        const auto changed = [](const QVariant& now, const QVariant& shown) {
            return !shown.isNull() && now.toLongLong() != shown.toLongLong();
        };
        if (changed(vehicle->Fields(QString::fromLatin1(Schema::RowVersionColumn)).Value(), request.vehicleVersion) ||
            changed(buyerVersion, request.buyerVersion)) {
            d.changedMeanwhile = true;
            d.problems << QStringLiteral("I DATI DEL VEICOLO O DELL'ACQUIRENTE SONO STATI CAMBIATI DA UN'ALTRA "
                                         "POSTAZIONE DOPO CHE LA FINESTRA LI HA MOSTRATI: ora sono quelli nuovi. "
                                         "Controllarli e premere di nuovo REGISTRA VENDITA E FATTURA.");
            return d;
        }
        d.otherYear = request.otherYear;
        InvoiceDocument& document = d.document;
        document.kind = QLatin1String(InvoiceKind);
        document.date = request.date;
        document.seller = readSeller(connection);
        document.buyer = *buyer;
        document.description = vehicleLine(*vehicle);
        document.treatment = request.treatment;
        document.amounts = SplitPrice(request.price, request.treatment);
        document.payment = request.payment;
        // Every earlier problem has already returned, so this assignment replaces an empty list
        // with the seller, buyer, price and date checks.
        d.problems =
            InvoiceProblems(document.seller, document.buyer) + SaleProblems(request.price, request.date, Today());
        // The margin scheme is allowed only when the vehicle's purchase permits it.
        if (request.treatment == VatTreatment::Margin &&
            !SaleTreatmentFor(ReadPurchase(connection, request.vehicle)).marginAllowed)
            d.problems << MarginRefusedMessage();
        // CaptionOf returns the code itself when the code is not in the list, so equality means an
        // unknown or empty payment method.
        if (CaptionOf(PaymentMethods(), request.payment) == request.payment)
            d.problems << QStringLiteral("SCEGLIERE IL METODO DI PAGAMENTO");
        if (request.tradeIn) {
            d.problems << tradeInProblems(connection, *request.tradeIn, request.price, request.date);
            document.tradeIn = TradeInText(*request.tradeIn);
            document.tradeInValue = request.tradeIn->value;
        }
        // Date, trade-in, client and buyer are captured by value, so they outlive this lambda's
        // scope. The connection is captured by reference and stays valid because issue calls
        // markVehicle before it returns.
        d.markVehicle = [&connection, vehicle, date = request.date, tradeIn = request.tradeIn, client = request.client,
                         buyer = *buyer](const QVariant& key) {
            vehicle->Fields(u"DVENDITA").setValue(date);
            vehicle->Fields(u"ID_FATTURA").setValue(key);
            vehicle->Update();
            if (tradeIn)
                storeTradeIn(connection, *tradeIn, date, client, buyer, key);
        };
        return d;
    });
}

SaleOutcome RecordCreditNote(const DbConnection& connection, const QVariant& invoiceKey, const QDate& date,
                             const QString& folder, bool removeTradeIn)
{
    return issue(connection, folder, [&] {
        Draft d;
        const std::optional<StoredDocument> invoice = ReadStoredDocument(connection, invoiceKey);
        // Only a TD01 invoice can be reversed; a missing row, unreadable XML or a credit note is
        // refused.
        if (!invoice || invoice->document.kind != QLatin1String(InvoiceKind)) {
            d.problems << QStringLiteral("LA FATTURA DA STORNARE NON E' IN ARCHIVIO");
            return d;
        }
        const InvoiceDocument& original = invoice->document;
        if (!invoice->reversedBy.isNull()) {
            d.problems << QStringLiteral("LA FATTURA N. %1 E' GIA' STATA STORNATA").arg(original.number);
            return d;
        }
        InvoiceDocument& document = d.document;
        // The credit note starts as a copy of the invoice: same buyer, description, VAT treatment
        // and amounts. issue then gives it its own number and progressive.
        document = original;
        document.kind = QLatin1String(CreditNoteKind);
        document.date = date;
        document.seller = readSeller(connection);
        document.payment.clear();
        document.tradeIn.clear();
        // The trade-in text and value are dropped, so the note's payable amount is its total.
        document.tradeInValue = {};
        document.relatedNumber = original.number;
        document.relatedDate = original.date;
        d.vehicle = invoice->vehicle;
        d.client = invoice->client;
        d.reverses = invoice->key;
        // The buyer as the invoice wrote it: an invoice stored before the checks judged the texts as
        // written is not copied into an invalid credit note.
        d.problems =
            InvoiceProblems(document.seller, document.buyer) + SaleProblems(document.amounts.total, date, Today());
        // An invalid date skips this comparison.
        if (date.isValid() && date < original.date)
            d.problems << QStringLiteral("LA NOTA DI CREDITO NON PUO' AVERE UNA DATA PRECEDENTE ALLA FATTURA (%1)")
                              .arg(shortDate(original.date));
        // Clears the sale mark only while the vehicle's ID_FATTURA still names the reversed
        // invoice; a vehicle whose ID_FATTURA names another invoice is left as it is. The trade-in
        // is removed first, when requested.
        d.markVehicle = [&connection, vehicleKey = invoice->vehicle, invoiceKey, removeTradeIn](const QVariant&) {
            if (removeTradeIn)
                ::removeTradeIn(connection, invoiceKey);
            DbRecordset vehicle;
            OpenVehicle(vehicle, connection, vehicleKey);
            if (vehicle.Eof() || vehicle.Fields(u"ID_FATTURA").Value().toLongLong() != invoiceKey.toLongLong())
                return;
            vehicle.Fields(u"DVENDITA").setValue(QVariant());
            vehicle.Fields(u"ID_FATTURA").setValue(QVariant());
            vehicle.Update();
        };
        return d;
    });
}

SaleOutcome ResendDocument(const DbConnection& connection, const QVariant& key, const QString& folder)
{
    return issue(connection, folder, [&] {
        Draft d;
        const std::optional<StoredDocument> stored = ReadStoredDocument(connection, key);
        if (!stored) {
            d.problems << QStringLiteral("IL DOCUMENTO NON E' IN ARCHIVIO");
            return d;
        }
        // Only a document whose state is the rejected state can be sent again.
        if (stored->state != QLatin1String(RejectedState)) {
            d.problems << QStringLiteral("SI INVIA DI NUOVO SOLO UN DOCUMENTO SCARTATO DAL SISTEMA DI INTERSCAMBIO: "
                                         "QUESTO NON LO E'");
            return d;
        }
        // Not issued in law: the same number and date, the dealer's and buyer's data as they are now.
        d.document = stored->document;
        d.document.seller = readSeller(connection);
        // A document with a client key takes the buyer's current data. A document without one, or
        // whose client is gone, keeps the buyer stored in its XML.
        if (!stored->client.isNull())
            if (const std::optional<InvoiceBuyer> buyer = ReadBuyer(connection, stored->client))
                d.document.buyer = *buyer;
        d.resends = key;
        // Only the seller and buyer checks apply, since the date and amounts stay as they were
        // issued.
        d.problems = InvoiceProblems(d.document.seller, d.document.buyer);
        return d;
    });
}

// The document is rebuilt from its stored XML; XML that cannot be read makes the result empty,
// just like a missing row.
std::optional<StoredDocument> ReadStoredDocument(const DbConnection& connection, const QVariant& key)
{
    DbRecordset row;
    OpenRowByKey(row, connection, Invoices, QStringLiteral("ID"), key);
    if (row.Eof())
        return std::nullopt;
    StoredDocument stored;
    stored.key = key;
    stored.xml = field(row, "XML").toUtf8();
    const std::optional<InvoiceDocument> document = ReadInvoiceXml(stored.xml);
    if (!document)
        return std::nullopt;
    stored.document = *document;
    stored.fileName = field(row, "NOMEFILE");
    stored.state = field(row, "STATO");
    stored.vehicle = row.Fields(u"ID_CNT").Value();
    stored.client = row.Fields(u"ID_CLIENTE").Value();
    DbRecordset reversal;
    // Any row whose ID_RIF names this document is the credit note that reversed it.
    OpenTable(reversal, connection, QString(),
              QStringLiteral("SELECT ID FROM %1 WHERE ID_RIF = ?").arg(reference(connection, Invoices)), {key});
    if (!reversal.Eof())
        stored.reversedBy = reversal.Fields(u"ID").Value();
    return stored;
}

// Days between loading and sale, or up to today for an unsold vehicle. For example, a vehicle
// loaded 30 days before its sale gives 30; without a load date there is no figure.
std::optional<qint64> DaysInStock(const QDate& loaded, const QDate& sold, const QDate& today)
{
    if (!loaded.isValid())
        return std::nullopt;
    return loaded.daysTo(sold.isValid() ? sold : today);
}

void OpenVehiclesInStockOver(DbRecordset& rows, const DbConnection& connection, int days, const QDate& today)
{
    // Unsold vehicles loaded strictly before today minus days; with 90, a vehicle loaded 91 or
    // more days ago is listed.
    OpenTable(rows, connection, QStringLiteral("VEICOLI"),
              QStringLiteral("SELECT * FROM %1 WHERE ID_FATTURA IS NULL AND DCARICO < ? ORDER BY DCARICO, TARGA")
                  .arg(reference(connection, QStringLiteral("VEICOLI"))),
              {today.addDays(-days)});
}

void OpenBuyerSearch(DbRecordset& rows, const DbConnection& connection, const QString& text)
{
    const QString pattern = ContainsPattern(text.trimmed().toUpper());
    QStringList tests;
    // The two concatenations let a search for "surname name" or "name surname" match one client.
    for (const char* column : {"Cognome", "Nome", "RagioneSociale", "CodiceFiscale", "PIVA", "Cognome || ' ' || Nome",
                               "Nome || ' ' || Cognome"})
        tests << QStringLiteral("upper(%1) LIKE ? ESCAPE '\\'").arg(QLatin1String(column));
    OpenTable(rows, connection, Clients,
              QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY Cognome, Nome, RagioneSociale")
                  .arg(reference(connection, Clients), tests.join(QStringLiteral(" OR "))),
              QVariantList(tests.size(), pattern));
}

std::span<const ShownField<SaleVehicle>> SaleVehicle::Fields()
{
    using V = SaleVehicle;
    // The columns the sale window shows, each with the SaleVehicle member that holds it.
    static constexpr ShownField<SaleVehicle> fields[] = {
        {"TARGA", &V::plate}, {"DESCRIZIONE", &V::description}, {"PREZZO", &V::price},
        {"NUOVO", &V::isNew}, {"DCARICO", &V::loadDate},        {"ID_FATTURA", &V::invoice},
    };
    return fields;
}

ShownRow<SaleVehicle>::Binding SaleVehicleBinding()
{
    const auto read = [](DbRecordset& vehicle) {
        SaleVehicle shown;
        shown.plate = field(vehicle, "TARGA");
        shown.description = field(vehicle, "DESCRIZIONE");
        shown.price = AmountText(vehicle.Fields(u"PREZZO").Value());
        shown.isNew = vehicle.Fields(u"NUOVO").Value().toInt() != 0;
        shown.loadDate = vehicle.Fields(u"DCARICO").Value().toDate();
        const QVariant invoice = vehicle.Fields(u"ID_FATTURA").Value();
        // An empty text means the vehicle is not sold.
        shown.invoice = invoice.isNull() ? QString() : invoice.toString();
        shown.version = vehicle.Fields(QString::fromLatin1(Schema::RowVersionColumn)).Value().toLongLong();
        return shown;
    };
    // The binding reads VEICOLI rows keyed by ID_CNT through read.
    return {QStringLiteral("VEICOLI"), QStringLiteral("ID_CNT"), read, {}};
}

std::optional<SoldMark> SaleOf(const DbConnection& connection, const QVariant& invoiceKey)
{
    if (invoiceKey.isNull())
        return std::nullopt;
    DbRecordset row;
    OpenRowByKey(row, connection, Invoices, QStringLiteral("ID"), invoiceKey);
    if (row.Eof())
        return std::nullopt;
    // The sale's number as "NUMERO/ANNO", for example 7 followed by the year; a null key or a
    // missing row gives nothing.
    return SoldMark{row.Fields(u"DATA").Value().toDate(), field(row, "CLIENTE"),
                    QStringLiteral("%1/%2")
                        .arg(row.Fields(u"NUMERO").Value().toLongLong())
                        .arg(row.Fields(u"ANNO").Value().toLongLong())};
}

int DocumentsNamingVehicle(const DbConnection& connection, const QVariant& vehicle)
{
    DbRecordset rows;
    OpenTable(rows, connection, QString(),
              QStringLiteral("SELECT ID FROM %1 WHERE ID_CNT = ?").arg(reference(connection, Invoices)), {vehicle});
    // The count of FATTURE rows that name the vehicle.
    return rows.RecordCount();
}

std::optional<TradeInVehicle> TradeInOf(const DbConnection& connection, const QVariant& invoiceKey)
{
    DbRecordset purchase;
    OpenTable(purchase, connection, QString(),
              QStringLiteral("SELECT ID_CNT FROM %1 WHERE ID_FATTURA = ?")
                  .arg(reference(connection, QStringLiteral("ACQUISTI"))),
              {invoiceKey});
    // A trade-in is the vehicle of the purchase tied to this invoice; with no such purchase, or
    // with its vehicle gone, there is none.
    if (purchase.Eof())
        return std::nullopt;
    DbRecordset vehicle;
    OpenVehicle(vehicle, connection, purchase.Fields(u"ID_CNT").Value());
    if (vehicle.Eof())
        return std::nullopt;
    // The trade-in is in stock while its own ID_FATTURA is null.
    return TradeInVehicle{vehicle.Fields(u"ID_CNT").Value(), field(vehicle, "TARGA"),
                          vehicle.Fields(u"ID_FATTURA").Value().isNull()};
}

QString TradeInText(const TradeIn& tradeIn)
{
    // The document's text is the same on any machine.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // The Italian locale writes the value with a thousands separator and a decimal comma, for
    // example 1234.5 as "1.234,50".
    QString text = QStringLiteral("PERMUTA: RITIRATO IN PAGAMENTO IL VEICOLO TARGA %1 PER EURO %2")
                       .arg(tradeIn.plate.trimmed().toUpper(), italian.toString(tradeIn.value.toDouble(), 'f', 2));
    if (const QString description = tradeIn.description.simplified(); !description.isEmpty())
        text += QStringLiteral(" - ") + description;
    return text;
}
