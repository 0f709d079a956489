#pragma once

#include "core/sales/Invoice.h"
#include "core/shell/ShownRow.h"
#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <span>

// Recording a sale, reversing it, sending a rejected document again. Each is one transaction:
// the document's number, the row of FATTURE with its XML and the vehicle's sold mark stand or
// fall together. The XML file is written whole and synced before the transaction commits (a
// file that cannot be written stores nothing) and takes its final name once it stands.
// Documents in the folder that the database does not know (a backup restored) are read back
// first, so that no number or progressive is issued twice.
//
// Numbers run from 1 in each calendar year, for invoices and for credit notes apart, each the
// next after the highest stored; the unique index refuses a number another workstation stored
// meanwhile, and the sale is then made again from the start with the next one. A stored
// document is never changed.

// A vehicle the buyer hands in as part of the payment. Recording the sale stores it in stock,
// bought from the buyer on the sale's date at the value agreed, in the same transaction.
struct TradeIn {
    QString plate;
    QString description;
    Amount km;
    QDate registration;
    Amount value; // VAT included, if any
};

struct SaleRequest {
    QVariant vehicle; // VEICOLI.ID_CNT
    QVariant client;  // the key of the buyer in CLIENTI
    QDate date;
    Amount price; // VAT included
    VatTreatment treatment = VatTreatment::Ordinary22;
    QString payment; // MP05 ...
    // The row versions of the vehicle and the buyer as the window showed them; Null: not compared.
    QVariant vehicleVersion;
    QVariant buyerVersion;
    // The user confirmed a date outside the current year, whose series the document opens or joins.
    bool otherYear = false;
    std::optional<TradeIn> tradeIn;
};

struct SaleOutcome {
    enum Kind {
        Done,      // stored, its XML written
        Refused,   // nothing was stored: see problems
        NotStored, // nothing was stored: see error
        Unknown,   // the line to the server went down while the document was being stored: see error
        Changed,   // nothing was stored: the vehicle or the buyer changed since the window read them
    };
    Kind kind = Done;
    // Refused: each thing to complete or correct, in Italian. Done: what else the user must know
    // (documents read back from the folder; why the XML file did not take its name, when not).
    QStringList problems;
    std::optional<DbError> error; // NotStored, Unknown
    QVariant key;                 // Done: the FATTURE row
    InvoiceDocument document;     // Done
    QString file;                 // Done: the full path of the XML
};

// Sells the vehicle to the client: the invoice TD01 with the next number of its year, the XML
// file in folder (ending with a separator), the vehicle marked sold on that date.
SaleOutcome RecordSale(const DbConnection& connection, const SaleRequest& request, const QString& folder);

// Reverses the invoice with key by a credit note TD04 dated date, which names it; the vehicle
// returns to stock. An invoice is reversed once. The vehicle the sale took as a trade-in stays
// unless removeTradeIn and it is still in stock: then it goes with its purchase and costs.
SaleOutcome RecordCreditNote(const DbConnection& connection, const QVariant& invoiceKey, const QDate& date,
                             const QString& folder, bool removeTradeIn = false);

// The vehicle a sale took as a trade-in; nothing when the invoice took none (or it is gone).
struct TradeInVehicle {
    QVariant vehicle;
    QString plate;
    bool inStock = true;
};
std::optional<TradeInVehicle> TradeInOf(const DbConnection& connection, const QVariant& invoiceKey);

// The reason of an invoice that names its trade-in.
QString TradeInText(const TradeIn& tradeIn);

// Sends again a document the exchange system rejected (never issued in law): the same number
// and date, a new progressive and file, the dealer's and the buyer's data as stored now; the
// rejected file is kept, the vehicle stays sold.
SaleOutcome ResendDocument(const DbConnection& connection, const QVariant& key, const QString& folder);

// The client with key as a buyer, and the row version it was read at; nothing when there is
// none. Throws DbError.
std::optional<InvoiceBuyer> ReadBuyer(const DbConnection& connection, const QVariant& key, QVariant* version = nullptr);

// A stored document, as the windows show it.
struct StoredDocument {
    QVariant key;
    InvoiceDocument document;
    QByteArray xml;
    QString fileName;
    QString state; // STATO: empty until a receipt speaks of the file
    QVariant vehicle;
    QVariant client;
    QVariant reversedBy; // the credit note that reverses an invoice; Null while it stands
};
// The document with key; nothing when there is none. Throws DbError.
std::optional<StoredDocument> ReadStoredDocument(const DbConnection& connection, const QVariant& key);

// The days a vehicle stayed in stock: from the day it was loaded to the day it was sold, or to
// today while it is in stock; nothing without a load date.
std::optional<qint64> DaysInStock(const QDate& loaded, const QDate& sold, const QDate& today);

// Opens rows on the vehicles in stock that were loaded more than days days before today,
// longest in stock first.
void OpenVehiclesInStockOver(DbRecordset& rows, const DbConnection& connection, int days, const QDate& today);

// Opens rows on the clients whose name, surname, company name, fiscal code or VAT number
// contains text (letter case ignored), in surname order.
void OpenBuyerSearch(DbRecordset& rows, const DbConnection& connection, const QString& text);

// What the sale window shows of its vehicle, which it only reads.
struct SaleVehicle {
    QString plate;
    QString description;
    QString price; // as the price box shows it
    bool isNew = false;
    QDate loadDate;
    QString invoice;    // the key of the invoice that sold it; empty while in stock
    qint64 version = 0; // the row version read; no box shows it

    static std::span<const ShownField<SaleVehicle>> Fields();
};
ShownRow<SaleVehicle>::Binding SaleVehicleBinding();

// The sale behind an invoice, as the vehicle form shows a sold vehicle.
struct SoldMark {
    QDate date;
    QString buyer;
    QString number; // "7/2026"
};
// Nothing when invoiceKey is Null or names no invoice. Throws DbError.
std::optional<SoldMark> SaleOf(const DbConnection& connection, const QVariant& invoiceKey);

// How many stored documents name the vehicle: one that any invoice names is kept. Throws DbError.
int DocumentsNamingVehicle(const DbConnection& connection, const QVariant& vehicle);
