/*
 * Builds one year's business summary for each month. Every vehicle's purchase price and counted
 * costs are read first, for all years, into hashes keyed by ID_CNT. A pass over VEICOLI counts the
 * vehicles loaded in the year, plus the stock and its value. A pass over the year's FATTURE adds
 * sales, revenue, what each sale left and the days in stock. Credit notes enter with sign −1, so
 * they take back a sale, its revenue and its margin.
 */
#include "core/purchases/Business.h"

#include "core/purchases/Margin.h"
#include "core/sales/Invoice.h"
#include "core/shell/CommonRoutines.h"
#include "storage/OpenTable.h"
#include "storage/Schema.h"

#include <QHash>

namespace {

QString reference(const DbConnection& connection, const char* table)
{
    return Schema::tableReference(connection.backend(), QLatin1String(table));
}

// Purchase prices and counted costs of every vehicle that has any.
struct Costs {
    // Purchase prices by ID_CNT; if a vehicle had two ACQUISTI rows, insert keeps the one read
    // last.
    QHash<qint64, Amount> purchase;
    QHash<qint64, Amount> counted;
    // A vehicle missing from either hash adds a default Amount, so a vehicle with no purchase row
    // costs only its counted costs. Example: price 5,000 and costs 300 give 5,300.
    Amount of(qint64 vehicle) const { return Amount{purchase.value(vehicle).units + counted.value(vehicle).units}; }
};

Costs readCosts(const DbConnection& connection)
{
    Costs out;
    DbRecordset rows;
    // No date filter: stock value and sale margins need the cost of vehicles bought in any year.
    OpenTable(rows, connection, QStringLiteral("ACQUISTI"),
              QStringLiteral("SELECT ID_CNT, PREZZO FROM %1").arg(reference(connection, "ACQUISTI")), {});
    const int id = rows.columnIndex(u"ID_CNT");
    const int price = rows.columnIndex(u"PREZZO");
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        out.purchase.insert(rows.valueAt(r, id).toLongLong(), AmountOf(rows.valueAt(r, price)));
    // The same recordset is reopened on COSTI, so the ACQUISTI column indexes above must not be
    // used past this point.
    OpenTable(rows, connection, QStringLiteral("COSTI"),
              QStringLiteral("SELECT ID_CNT, IMPORTO, IVADETRATTA FROM %1").arg(reference(connection, "COSTI")), {});
    const int vehicle = rows.columnIndex(u"ID_CNT");
    const int amount = rows.columnIndex(u"IMPORTO");
    const int deducted = rows.columnIndex(u"IVADETRATTA");
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        if (rows.valueAt(r, deducted).toInt() == 0)
            out.counted[rows.valueAt(r, vehicle).toLongLong()].units += AmountOf(rows.valueAt(r, amount)).units;
    return out;
}

} // namespace

BusinessYear ReadBusinessYear(const DbConnection& connection, int year)
{
    BusinessYear out;
    out.year = year;
    for (int month = 1; month <= 12; ++month)
        out.months << BusinessMonth{month, 0, 0, {}, {}, {}};
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    const Costs costs = readCosts(connection);

    DbRecordset rows;
    OpenTable(rows, connection, QStringLiteral("VEICOLI"),
              QStringLiteral("SELECT ID_CNT, DCARICO, ID_FATTURA FROM %1").arg(reference(connection, "VEICOLI")), {});
    QHash<qint64, QDate> loaded;
    {
        const int id = rows.columnIndex(u"ID_CNT");
        const int load = rows.columnIndex(u"DCARICO");
        const int invoice = rows.columnIndex(u"ID_FATTURA");
        for (int r = 0, n = rows.rowCount(); r < n; ++r) {
            const qint64 vehicle = rows.valueAt(r, id).toLongLong();
            const QDate date = rows.valueAt(r, load).toDate();
            // Every vehicle's load date is kept, even outside the year, because a sale this year
            // may be of a vehicle loaded earlier.
            loaded.insert(vehicle, date);
            if (date.isValid() && date >= first && date <= last)
                ++out.months[date.month() - 1].bought;
            // A vehicle with no invoice key is in stock, whatever its load date, so inStock and
            // stockValue describe today and not the year.
            if (rows.valueAt(r, invoice).isNull()) {
                ++out.inStock;
                out.stockValue.units += costs.of(vehicle).units;
            }
        }
    }

    OpenTable(rows, connection, QStringLiteral("FATTURE"),
              QStringLiteral("SELECT TIPO, DATA, ID_CNT, REGIMEIVA, IMPONIBILE, TOTALE FROM %1 WHERE DATA >= ? AND "
                             "DATA <= ?")
                  .arg(reference(connection, "FATTURE")),
              {first, last});
    const int kind = rows.columnIndex(u"TIPO");
    const int date = rows.columnIndex(u"DATA");
    const int id = rows.columnIndex(u"ID_CNT");
    const int treatment = rows.columnIndex(u"REGIMEIVA");
    const int taxable = rows.columnIndex(u"IMPONIBILE");
    const int total = rows.columnIndex(u"TOTALE");
    QList<double> days(12, 0);
    QList<int> counted(12, 0);
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        const QDate day = rows.valueAt(r, date).toDate();
        // The query keeps DATA inside the year, so month() - 1 is 0 to 11.
        BusinessMonth& m = out.months[day.month() - 1];
        const int sign = rows.valueAt(r, kind).toString() == QLatin1String(CreditNoteKind) ? -1 : 1;
        const qint64 vehicle = rows.valueAt(r, id).toLongLong();
        const Amount sale = AmountOf(rows.valueAt(r, total));
        const Amount cost = costs.of(vehicle);
        Amount left;
        // An unknown or empty REGIMEIVA is not the margin scheme and takes the taxable-amount
        // branch. Margin example: sale 10,000, cost 7,560, margin 2,440, VAT 440, left 2,000. A
        // margin at or below zero bears no VAT and stays whole.
        if (VatTreatmentOf(rows.valueAt(r, treatment).toString()) == VatTreatment::Margin) {
            const Amount margin{sale.units - cost.units};
            left = Amount{margin.units - VatOnMargin(margin).units};
        } else {
            left = Amount{AmountOf(rows.valueAt(r, taxable)).units - cost.units};
        }
        m.sold += sign;
        m.revenue.units += sign * sale.units;
        m.margin.units += sign * left.units;
        // Only sales, not credit notes, whose vehicle has a load date enter the average of days in
        // stock.
        if (sign > 0 && loaded.value(vehicle).isValid()) {
            days[day.month() - 1] += double(loaded.value(vehicle).daysTo(day));
            ++counted[day.month() - 1];
        }
    }
    // A month with no counted sale keeps averageDays empty rather than zero.
    for (int i = 0; i < 12; ++i)
        if (counted[i] > 0)
            out.months[i].averageDays = days[i] / counted[i];
    return out;
}
