#pragma once

#include "core/purchases/Margin.h"
#include "core/sales/SaleAmounts.h"
#include "storage/DbConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <span>

// Where a vehicle came from (ACQUISTI, one row per vehicle) and what it cost until it was sold
// (COSTI, any number of rows). How it was bought decides how it may be sold.

enum class PurchaseKind {
    Private,       // from a private person, or a business that could not deduct the VAT
    Margin,        // from a dealer that sold it under the margin scheme
    DeductibleVat, // on an invoice with VAT the dealer deducted
    TradeIn,       // taken from a buyer as part of the payment of a sale
};

struct PurchaseKindText {
    PurchaseKind kind;
    const char* code; // as stored in ACQUISTI.TIPO
    const char* caption;
};
std::span<const PurchaseKindText> PurchaseKinds();
QString PurchaseKindCode(PurchaseKind kind);
std::optional<PurchaseKind> PurchaseKindOf(const QString& code);

// Whether a vehicle bought so may be sold under the margin scheme. One bought with VAT the
// dealer deducted may not: its sale bears VAT on the whole price.
bool AllowsMarginScheme(PurchaseKind kind);

struct Purchase {
    QVariant key; // ACQUISTI.ID; Null while not stored
    QVariant vehicle;
    QDate date;
    QVariant seller;    // the client's key, Null when the seller is only named
    QString sellerName; // as the register names the client, or as typed
    PurchaseKind kind = PurchaseKind::Private;
    Amount price;
    QString document; // the purchase document's number
    QDate documentDate;
    QVariant invoice; // a trade-in: the invoice of the sale that took it
};

struct Cost {
    QVariant key; // COSTI.ID; Null while not stored
    QVariant vehicle;
    QDate date;
    QString description;
    QString supplier;
    Amount amount;
    bool vatDeducted = false;

    VehicleCost counted() const { return {date, amount, vatDeducted}; }
};

// The purchase of the vehicle; nothing when none is recorded. Throws DbError.
std::optional<Purchase> ReadPurchase(const DbConnection& connection, const QVariant& vehicle);
// Stores the purchase of its vehicle: a new row when the vehicle has none, else the one it has.
// Returns its key. Throws DbError.
QVariant SavePurchase(const DbConnection& connection, const Purchase& purchase);
// Removes the vehicle's purchase and costs. Throws DbError.
void DeletePurchase(const DbConnection& connection, const QVariant& vehicle);

// The vehicle's costs by date. Throws DbError.
QList<Cost> ReadCosts(const DbConnection& connection, const QVariant& vehicle);
// Adds the cost (key Null) or writes it over the stored one; returns its key. Throws DbError.
QVariant SaveCost(const DbConnection& connection, const Cost& cost);
void DeleteCost(const DbConnection& connection, const QVariant& key);

// What a purchase window refuses before storing, one Italian message each; empty when none.
QStringList PurchaseProblems(const Purchase& purchase, const QDate& today);
QStringList CostProblems(const Cost& cost, const QDate& today);

// How the sale of a vehicle may treat its VAT, by its purchase.
struct SaleTreatmentRule {
    std::optional<VatTreatment> offered; // what the sale window offers first; none: its own choice
    bool marginAllowed = true;
    QString warning; // shown in the sale window; empty when all is in order
};
SaleTreatmentRule SaleTreatmentFor(const std::optional<Purchase>& purchase);
// The message that refuses the margin scheme on a vehicle bought with deductible VAT.
QString MarginRefusedMessage();

// The dealer's margin method (intesta.MetodoMargine). Throws DbError.
MarginMethod ReadMarginMethod(const DbConnection& connection);
void SaveMarginMethod(const DbConnection& connection, MarginMethod method);

// The sale of a sold vehicle, as its invoice stored it; nothing while it is in stock. Throws DbError.
struct VehicleSale {
    QDate date;
    Amount total;
    Amount taxable;
    VatTreatment treatment = VatTreatment::Margin;
};
std::optional<VehicleSale> ReadVehicleSale(const DbConnection& connection, const QVariant& vehicle);
