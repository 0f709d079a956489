#pragma once

#include "core/sales/SaleAmounts.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <span>

// The electronic invoice of a vehicle sale in the FatturaPA format, version FPR12 (private
// recipients): what one document holds, its XML and its file name.

// The dealer, as its company header names it.
struct InvoiceSeller {
    QString vatNumber;  // eleven digits
    QString fiscalCode; // may be empty
    QString name;
    QString address;
    QString postalCode;
    QString town;
    QString province;
    QString taxRegime; // RF01 ...
};

enum class BuyerKind {
    Company,    // a VAT number, the company's fiscal code or none
    SoleTrader, // a VAT number and the person's own fiscal code
    Private,    // a person with a fiscal code only
};

// The client who buys, as the client register holds it.
struct InvoiceBuyer {
    BuyerKind kind = BuyerKind::Private;
    QString vatNumber;
    QString fiscalCode;
    QString companyName;
    QString firstName;
    QString surname;
    QString address;
    QString postalCode;
    QString town;
    QString province;
    QString recipientCode = QStringLiteral("0000000"); // the exchange system's delivery code
    QString pec;                                       // certified e-mail, when the code is 0000000

    // The company name, or surname and name: how messages and lists name the buyer.
    QString displayName() const;
};

inline constexpr char InvoiceKind[] = "TD01";
inline constexpr char CreditNoteKind[] = "TD04";

struct InvoiceDocument {
    QString kind = QLatin1String(InvoiceKind);
    QString number; // as the document shows it: "7", or "2/NC" for a credit note
    QDate date;
    QString progressive; // five characters, the same in the XML and in the file name
    InvoiceSeller seller;
    InvoiceBuyer buyer;
    QString description; // the one line: the vehicle with its plate and frame number
    VatTreatment treatment = VatTreatment::Ordinary22;
    SaleAmounts amounts;
    QString payment; // MP01 ...; none on a credit note
    // A vehicle the buyer handed in as part of the payment: the text that names it (the
    // document's reason) and the value agreed, which the payment does not include.
    QString tradeIn;
    Amount tradeInValue;
    // What the buyer pays: the total less the trade-in.
    Amount toPay() const { return Amount{amounts.total.units - tradeInValue.units}; }
    // The invoice a credit note reverses.
    QString relatedNumber;
    QDate relatedDate;
};

// A text as the XML writes it: Latin-1 on one line, letters of other alphabets spelt in Latin
// letters (core/printing/Transliteration.h), "€" as "EUR", control characters dropped. The
// checks judge the buyer's and dealer's texts by this.
QString InvoiceText(const QString& text);

// The document as FatturaPA XML, UTF-8, its texts written by InvoiceText.
QByteArray InvoiceXml(const InvoiceDocument& document);
// Reads back a document this program wrote; nothing when xml is not one.
std::optional<InvoiceDocument> ReadInvoiceXml(const QByteArray& xml);

// "IT" + the dealer's VAT number + "_" + the progressive + ".xml", as the exchange system names
// the files it receives.
QString InvoiceFileName(const QString& vatNumber, const QString& progressive);
// The file progressive of the n-th document, n from 1: five digits and capital letters, base 36.
QString ProgressiveCode(qint64 n);

// The legal reference of the margin scheme, on the invoice and on its courtesy copy.
QString MarginSchemeReference();

struct InvoiceCode {
    const char* code;
    const char* caption;
};
// The tax regimes of a seller the program writes invoices for; RF01 (ordinary) first.
std::span<const InvoiceCode> TaxRegimes();
// The payment methods a dealer is paid by.
std::span<const InvoiceCode> PaymentMethods();
// The caption of a code in one of the lists; the code itself when it is not there.
QString CaptionOf(std::span<const InvoiceCode> codes, const QString& code);
