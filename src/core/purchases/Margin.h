#pragma once

#include "storage/Amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The margin scheme of used goods (art. 36 D.L. 41/1995): VAT is due on the margin, the sale
// price less what the goods cost, and the margin is taken to include the VAT, so the tax is
// margin × 22 / 122.

// A cost of a vehicle until it is sold. One whose VAT was deducted is not part of the margin's
// cost: its VAT came back already.
struct VehicleCost {
    QDate date;
    Amount amount;
    bool vatDeducted = false;
};

// The VAT in a margin: margin × 22 / 122 rounded to the cent (half a cent up); none on a margin
// of zero or below.
Amount VatOnMargin(Amount margin);

// What the costs add to a vehicle's cost: those whose VAT was not deducted.
Amount CountedCosts(const QList<VehicleCost>& costs);

// The margin of one vehicle sold (the analytic method): each vehicle on its own, a negative
// margin gives no VAT and does not lessen another's.
struct VehicleMargin {
    Amount sale;
    Amount purchase;
    Amount costs; // counted
    Amount margin;
    Amount vat;
};
VehicleMargin MarginOf(Amount sale, Amount purchase, const QList<VehicleCost>& costs);

enum class MarginMethod {
    Analytic, // each vehicle sold on its own (the default)
    Global,   // the period's sales less the period's purchases and costs
};
// The stored code of a method ("ANALITICO", "GLOBALE"); Null or anything else is the analytic.
QString MarginMethodCode(MarginMethod method);
MarginMethod MarginMethodOf(const QString& code);

// One period under the global method: its margin-scheme sales, less its purchases and counted
// costs, less what an earlier period left negative; a negative result is carried to the next.
struct PeriodMargin {
    Amount sales;
    Amount purchases; // purchases and counted costs of the period
    Amount carriedIn; // the negative margin of the periods before, as a positive amount
    Amount margin;    // sales - purchases - carriedIn; negative when it is carried
    Amount vat;
    Amount carriedOut; // as a positive amount, 0 when the margin is positive
};
PeriodMargin GlobalMargin(Amount sales, Amount purchases, Amount carriedIn);

// The periods in order, each taking what the one before carried.
struct PeriodTotals {
    Amount sales;
    Amount purchases;
};
QList<PeriodMargin> GlobalMargins(const QList<PeriodTotals>& periods, Amount carriedIn = {});

// A vehicle sold into another EU country is "used" (and its sale not that of a new means of
// transport) only with more than 6,000 km and more than six months since its first registration
// on the day of the sale (art. 38 c. 4 D.L. 331/1993). Nothing when the registration is unknown.
std::optional<bool> UsedForIntraEuSale(Amount km, const QDate& registration, const QDate& day);
