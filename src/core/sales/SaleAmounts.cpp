/*
 * Converts VAT treatments to and from their stored codes, splits a VAT-inclusive price into
 * taxable amount and tax, and writes amounts as text. SplitPrice and CentsText work in whole
 * cents, taken from Amount's units through UnitsPerCent, so any part below a cent is dropped.
 */
#include "core/sales/SaleAmounts.h"

namespace {

constexpr qint64 UnitsPerCent = Amount::Scale / 100;

} // namespace

QString VatTreatmentCode(VatTreatment treatment)
{
    // Any value other than Ordinary22 gives the margin code.
    return treatment == VatTreatment::Ordinary22 ? QStringLiteral("IVA22") : QStringLiteral("MARGINE");
}

std::optional<VatTreatment> VatTreatmentOf(const QString& code)
{
    // The comparison is exact and case-sensitive; a code of neither treatment gives nullopt.
    for (VatTreatment treatment : {VatTreatment::Ordinary22, VatTreatment::Margin})
        if (VatTreatmentCode(treatment) == code)
            return treatment;
    return std::nullopt;
}

SaleAmounts SplitPrice(Amount price, VatTreatment treatment)
{
    if (treatment == VatTreatment::Margin)
        return {price, Amount{}, price, QStringLiteral("0.00")};
    const qint64 cents = price.units / UnitsPerCent;
    // Adding 61, half of 122, rounds to nearest. For example, a price of 100.00 is 10000 cents,
    // and 1000061 / 122 = 8197, so the taxable amount is 81.97 and the tax is 18.03.
    const qint64 taxable = (cents * 100 + 61) / 122; // price / 1.22, half a cent rounded up
    return {Amount{taxable * UnitsPerCent}, Amount{(cents - taxable) * UnitsPerCent}, price, QStringLiteral("22.00")};
}

bool IsCents(Amount amount)
{
    return amount.units % UnitsPerCent == 0;
}

QString CentsText(Amount amount)
{
    const qint64 cents = amount.units / UnitsPerCent;
    // The sign is written apart from the digits, so -5 cents gives "-0.05".
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}
