#pragma once

#include "core/printing/Spreadsheet.h"
#include "core/purchases/Margin.h"
#include "storage/DbConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What the accountant asks for about the used-car business: the period report (the register of
// margin-scheme purchases and sales, the 22% sales, the VAT due on sales) and the stock book.

enum class PeriodKind { Month, Quarter, Year };

struct Period {
    PeriodKind kind = PeriodKind::Quarter;
    QDate from;
    QDate to; // included

    // "DICEMBRE 2026", "4° TRIMESTRE 2026", "ANNO 2026"
    QString name() const;
    Period previous() const;
};
// The month, quarter or year that holds day.
Period PeriodContaining(PeriodKind kind, const QDate& day);

// A row of the margin register: a purchase (its price only) or a sale or credit note with the
// vehicle's purchase, counted costs, sale, margin and VAT (a credit note's figures negative).
struct MarginRegisterRow {
    QDate date;
    QString document;
    QString vehicle; // plate and description
    QString party;   // the seller of a purchase, the buyer of a sale
    std::optional<Amount> purchase;
    std::optional<Amount> costs;
    std::optional<Amount> sale;
    std::optional<Amount> margin;
    std::optional<Amount> vat;
};

struct VatSaleRow {
    QDate date;
    QString document;
    QString vehicle;
    QString buyer;
    Amount taxable;
    Amount tax;
    Amount total;
};

struct PeriodReport {
    Period period;
    MarginMethod method = MarginMethod::Analytic;
    QList<MarginRegisterRow> marginRows; // by date
    Amount marginSales;                  // margin-scheme sales less their credit notes
    Amount marginPurchases;              // margin-scheme purchases of the period
    Amount periodCosts;                  // counted costs of the period of vehicles bought so
    // Analytic: the VAT of each sale with a positive margin, less that of the credit notes.
    Amount analyticVat;
    // Global: the period's sales less its purchases and costs, with the carry.
    PeriodMargin global;
    Amount marginVat; // the VAT due on margins by the dealer's method
    QList<VatSaleRow> vatSales;
    Amount vatTaxable;
    Amount vatTax;
    Amount totalVat; // marginVat + vatTax
};

// Reads the period's documents, purchases and costs. Throws DbError.
PeriodReport ReadPeriodReport(const DbConnection& connection, const Period& period, MarginMethod method);
// The report as sheets: the margin register, the 22% sales, the VAT due.
QList<Sheet> PeriodReportSheets(const PeriodReport& report);

// A vehicle in or out of stock.
struct StockMovement {
    QDate date;
    QString movement; // "CARICO", "SCARICO", "RIENTRO"
    QString plate;
    QString description;
    QString party;
    QString document;
    Amount amount;
};
// Every vehicle loaded, sold or returned by a credit note between from and to, by date. Throws DbError.
QList<StockMovement> ReadStockBook(const DbConnection& connection, const QDate& from, const QDate& to);
Sheet StockBookSheet(const QList<StockMovement>& movements, const QDate& from, const QDate& to);
