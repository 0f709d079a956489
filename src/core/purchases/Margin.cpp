/*
 * Margin-scheme arithmetic on Amount units: the VAT in a margin, the costs that count, one
 * vehicle's margin, and the global method's chain of periods, each carrying its negative margin to
 * the next. It also maps the method to and from its stored code, and tests whether a vehicle is
 * used for an intra-EU sale. Every function works only on its arguments.
 */
#include "core/purchases/Margin.h"

namespace {

constexpr qint64 UnitsPerCent = Amount::Scale / 100;

Amount operator-(Amount a, Amount b)
{
    return Amount{a.units - b.units};
}

} // namespace

Amount VatOnMargin(Amount margin)
{
    if (margin.units <= 0)
        return {};
    // cents = margin × 22 / 122 / UnitsPerCent, half a cent up, in whole numbers
    const qint64 denominator = 122 * UnitsPerCent;
    // Example in cents: margin 100.00 gives (10000 × 44 + 122) / 244 = 1803, so 18.03. Adding the
    // denominator before dividing by twice it rounds half a cent up.
    return Amount{(margin.units * 22 * 2 + denominator) / (2 * denominator) * UnitsPerCent};
}

Amount CountedCosts(const QList<VehicleCost>& costs)
{
    Amount total;
    for (const VehicleCost& cost : costs)
        if (!cost.vatDeducted)
            total.units += cost.amount.units;
    return total;
}

VehicleMargin MarginOf(Amount sale, Amount purchase, const QList<VehicleCost>& costs)
{
    VehicleMargin m{sale, purchase, CountedCosts(costs), {}, {}};
    // The margin may come out negative; VatOnMargin then gives no VAT.
    m.margin = sale - purchase - m.costs;
    m.vat = VatOnMargin(m.margin);
    return m;
}

QString MarginMethodCode(MarginMethod method)
{
    return method == MarginMethod::Global ? QStringLiteral("GLOBALE") : QStringLiteral("ANALITICO");
}

MarginMethod MarginMethodOf(const QString& code)
{
    // Surrounding blanks and case are ignored. Any code other than GLOBALE, an empty one included,
    // means the analytic method.
    return code.trimmed().compare(QLatin1String("GLOBALE"), Qt::CaseInsensitive) == 0 ? MarginMethod::Global
                                                                                      : MarginMethod::Analytic;
}

PeriodMargin GlobalMargin(Amount sales, Amount purchases, Amount carriedIn)
{
    PeriodMargin p{sales, purchases, carriedIn, {}, {}, {}};
    p.margin = sales - purchases - carriedIn;
    p.vat = VatOnMargin(p.margin);
    // Example: sales 10,000, purchases 12,000, carriedIn 500 give margin −2,500, no VAT,
    // carriedOut 2,500.
    if (p.margin.units < 0)
        p.carriedOut = Amount{-p.margin.units};
    return p;
}

QList<PeriodMargin> GlobalMargins(const QList<PeriodTotals>& periods, Amount carriedIn)
{
    QList<PeriodMargin> margins;
    for (const PeriodTotals& period : periods) {
        margins << GlobalMargin(period.sales, period.purchases, carriedIn);
        // The next period starts from this one's carriedOut, which is zero after a positive
        // margin, so a loss is used up by the first period that can absorb it.
        carriedIn = margins.back().carriedOut;
    }
    return margins;
}

std::optional<bool> UsedForIntraEuSale(Amount km, const QDate& registration, const QDate& day)
{
    if (!registration.isValid() || !day.isValid())
        return std::nullopt;
    // km is compared in Amount units, so 6,000 km is 6000 × Scale. Both tests are strict: exactly
    // 6,000 km, or a sale on the six-month day, is not used.
    return km.units > 6000 * Amount::Scale && day > registration.addMonths(6);
}
