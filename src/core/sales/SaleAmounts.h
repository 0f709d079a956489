#pragma once

#include "storage/Amount.h"

#include <QString>
#include <optional>

// How the VAT of a sale is treated on its invoice.
enum class VatTreatment {
    Ordinary22, // 22% on the whole price, the price typed VAT included
    Margin,     // used goods under the margin scheme (art. 36 D.L. 41/1995): no VAT shown
};

// The stored and XML code of a treatment ("IVA22", "MARGINE") and back.
QString VatTreatmentCode(VatTreatment treatment);
std::optional<VatTreatment> VatTreatmentOf(const QString& code);

// The amounts of an invoice of one price: taxable + tax = total, to the cent.
struct SaleAmounts {
    Amount taxable;
    Amount tax;
    Amount total;
    QString rate; // "22.00" or "0.00", as the XML writes it
};

// Splits a price that includes VAT. With 22% the taxable amount is price / 1.22 rounded to the
// nearest cent (half a cent up) and the tax is what remains, so that the two add up to the
// price: the tax is then 22% of the taxable amount rounded, or one cent from it, which the
// exchange system allows. Under the margin scheme the whole price is shown, without tax.
// price is a whole number of cents, not negative.
SaleAmounts SplitPrice(Amount price, VatTreatment treatment);

// Whether an amount is a whole number of cents.
bool IsCents(Amount amount);
// The amount with two decimals and '.' ("1250.50"), as the XML writes amounts.
QString CentsText(Amount amount);
