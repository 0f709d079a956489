#pragma once

#include "storage/Amount.h"
#include "storage/DbConnection.h"

#include <QDate>
#include <QList>
#include <optional>

// How the business went month by month in a year, as the chart of the main window's
// "ANDAMENTO..." shows it.
struct BusinessMonth {
    int month = 1;
    int bought = 0; // vehicles loaded in the month
    int sold = 0;   // vehicles invoiced, less those whose sale a credit note reversed
    Amount revenue; // invoice totals, less credit notes
    // What the sales left, VAT taken out: under the margin scheme the margin less its VAT, with
    // 22% the taxable amount less the purchase and the counted costs.
    Amount margin;
    std::optional<double> averageDays; // in stock, of the vehicles sold in the month
};

struct BusinessYear {
    int year = 0;
    QList<BusinessMonth> months; // twelve
    int inStock = 0;
    Amount stockValue; // purchase plus counted costs of the vehicles in stock today
};

// Throws DbError.
BusinessYear ReadBusinessYear(const DbConnection& connection, int year);
