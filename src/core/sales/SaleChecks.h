#pragma once

#include "core/sales/Invoice.h"

#include <QDate>
#include <QStringList>

// What the exchange system would refuse in an invoice, checked before anything is stored: one
// message in Italian for each datum that is missing or wrong, naming where to complete it.
// Texts are judged as the XML writes them (InvoiceText): a name that grows past the format's
// limit ("€" is "EUR") or vanishes (no-break spaces) is refused. Empty when the document may be
// sent.

// The dealer and the buyer of a document.
QStringList InvoiceProblems(const InvoiceSeller& seller, const InvoiceBuyer& buyer);
// The dealer alone (a credit note takes its buyer from the invoice it reverses).
QStringList SellerProblems(const InvoiceSeller& seller);
// The price typed and the date of the document: a price above zero in euro and cents, a date
// no later than today.
QStringList SaleProblems(Amount price, const QDate& date, const QDate& today);
