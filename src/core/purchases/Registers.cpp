/*
 * Builds the fiscal registers of a period. ReadPeriodReport reads the register of margin-scheme
 * purchases and sales, the list of sales with 22% VAT, and the VAT due under the dealer's margin
 * method. PeriodReportSheets lays these out as three sheets. ReadStockBook reads loads, sales and
 * credit notes between two days, and StockBookSheet turns them into one sheet. Period gives a
 * calendar month, quarter or year, and PeriodContaining finds the one holding a day. Reads bind
 * their values as parameters and read cells through Columns. A credit note's amounts enter
 * negated, so it takes back its sale in every total.
 */
#include "core/purchases/Registers.h"

#include "core/purchases/Purchase.h"
#include "core/sales/Invoice.h"
#include "core/shell/CommonRoutines.h"
#include "storage/OpenTable.h"
#include "storage/Schema.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {

QString reference(const DbConnection& connection, const char* table)
{
    return Schema::tableReference(connection.backend(), QLatin1String(table));
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

Amount negated(Amount a)
{
    return Amount{-a.units};
}

void add(Amount& to, Amount a)
{
    to.units += a.units;
}

// A purchase that may be sold under the margin scheme, and what its vehicle's costs count.
const QString VatPurchase = QStringLiteral("IVA");
// MarginCode is REGIMEIVA of a margin-scheme sale. VatPurchase is the ACQUISTI.TIPO code of a
// deductible-VAT purchase, which the margin queries leave out with TIPO <> ?.
const QString MarginCode = QStringLiteral("MARGINE");

bool countedCost(const QVariant& deducted)
{
    // A Null IVADETRATTA converts to 0, so such a cost counts.
    return deducted.toInt() == 0;
}

QString vehicleText(const QString& plate, const QString& description)
{
    // A vehicle with no description shows its plate alone.
    return description.isEmpty() ? plate : plate + QStringLiteral(" - ") + description;
}

QString documentText(const QString& kind, qint64 number)
{
    // Credit notes are numbered with the suffix /NC, invoices without one.
    return kind == QLatin1String(CreditNoteKind) ? QStringLiteral("NOTA DI CREDITO N. %1/NC").arg(number)
                                                 : QStringLiteral("FATTURA N. %1").arg(number);
}

// A column of rows read by its index.
struct Columns {
    DbRecordset& rows;
    QVariant operator()(int row, const char16_t* column) const
    {
        // The column index is looked up by name on every call.
        return rows.valueAt(row, rows.columnIndex(QStringView(column)));
    }
};

// Purchase prices and counted costs of the vehicles a statement's subquery names.
struct VehicleCosts {
    QHash<qint64, Amount> purchase;
    QHash<qint64, Amount> costs;
};

// vehicles is a SELECT of ID_CNT spliced into both statements. binds is passed to each, so it must
// hold exactly that subquery's parameters.
VehicleCosts readVehicleCosts(const DbConnection& connection, const QString& vehicles, const QVariantList& binds)
{
    VehicleCosts out;
    DbRecordset rows;
    OpenTable(rows, connection, QStringLiteral("ACQUISTI"),
              QStringLiteral("SELECT ID_CNT, PREZZO FROM %1 WHERE ID_CNT IN (%2)")
                  .arg(reference(connection, "ACQUISTI"), vehicles),
              binds);
    const Columns purchase{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        out.purchase.insert(purchase(r, u"ID_CNT").toLongLong(), AmountOf(purchase(r, u"PREZZO")));
    OpenTable(rows, connection, QStringLiteral("COSTI"),
              QStringLiteral("SELECT ID_CNT, IMPORTO, IVADETRATTA FROM %1 WHERE ID_CNT IN (%2)")
                  .arg(reference(connection, "COSTI"), vehicles),
              binds);
    const Columns cost{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        if (countedCost(cost(r, u"IVADETRATTA")))
            add(out.costs[cost(r, u"ID_CNT").toLongLong()], AmountOf(cost(r, u"IMPORTO")));
    return out;
}

// The margin-scheme sales, purchases and counted costs of every period of the kind up to and
// including period, oldest first, for the global method's carry.
QList<PeriodTotals> totalsUpTo(const DbConnection& connection, const Period& period)
{
    QList<std::pair<QDate, Amount>> sales;
    QList<std::pair<QDate, Amount>> purchases;
    DbRecordset rows;
    // Margin-scheme sales are read from the first stored day up to the end of the period, because
    // the global carry runs through every earlier period.
    OpenTable(rows, connection, QStringLiteral("FATTURE"),
              QStringLiteral("SELECT TIPO, DATA, TOTALE FROM %1 WHERE REGIMEIVA = ? AND DATA <= ?")
                  .arg(reference(connection, "FATTURE")),
              {MarginCode, period.to});
    const Columns sale{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        const Amount total = AmountOf(sale(r, u"TOTALE"));
        sales << std::pair{sale(r, u"DATA").toDate(),
                           sale(r, u"TIPO").toString() == QLatin1String(CreditNoteKind) ? negated(total) : total};
    }
    // Purchases and counted costs of vehicles not bought with deducted VAT go into one list, since
    // the global method treats them alike.
    OpenTable(rows, connection, QStringLiteral("ACQUISTI"),
              QStringLiteral("SELECT DATA, PREZZO FROM %1 WHERE TIPO <> ? AND DATA <= ?")
                  .arg(reference(connection, "ACQUISTI")),
              {VatPurchase, period.to});
    const Columns purchase{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        purchases << std::pair{purchase(r, u"DATA").toDate(), AmountOf(purchase(r, u"PREZZO"))};
    OpenTable(rows, connection, QStringLiteral("COSTI"),
              QStringLiteral("SELECT c.DATA, c.IMPORTO, c.IVADETRATTA FROM %1 c JOIN %2 a ON a.ID_CNT = c.ID_CNT "
                             "WHERE a.TIPO <> ? AND c.DATA <= ?")
                  .arg(reference(connection, "COSTI"), reference(connection, "ACQUISTI")),
              {VatPurchase, period.to});
    const Columns cost{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        if (countedCost(cost(r, u"IVADETRATTA")))
            purchases << std::pair{cost(r, u"DATA").toDate(), AmountOf(cost(r, u"IMPORTO"))};

    // The chain starts at the earliest dated record, or at the period itself when nothing is
    // older; invalid dates are skipped.
    QDate earliest = period.from;
    for (const auto* list : {&sales, &purchases})
        for (const auto& [date, amount] : *list)
            if (date.isValid() && date < earliest)
                earliest = date;
    QList<Period> periods;
    // Consecutive periods from the one holding the earliest record up to the requested one.
    // Example: earliest record in February, requested period the third quarter of that year: Q1,
    // Q2, Q3.
    for (Period p = PeriodContaining(period.kind, earliest); p.from <= period.from;
         p = PeriodContaining(period.kind, p.to.addDays(1)))
        periods << p;
    QList<PeriodTotals> totals(periods.size());
    // upper_bound finds the first period starting after the date, and one less is the period that
    // holds it. A date before the first period gives −1 and is skipped.
    const auto indexOf = [&](const QDate& date) {
        const auto found = std::upper_bound(periods.cbegin(), periods.cend(), date,
                                            [](const QDate& d, const Period& p) { return d < p.from; });
        return int(found - periods.cbegin()) - 1;
    };
    for (const auto& [date, amount] : sales)
        if (const int i = indexOf(date); i >= 0)
            add(totals[i].sales, amount);
    for (const auto& [date, amount] : purchases)
        if (const int i = indexOf(date); i >= 0)
            add(totals[i].purchases, amount);
    return totals;
}

} // namespace

QString Period::name() const
{
    switch (kind) {
    case PeriodKind::Month:
        // The month's standalone name in the default locale, in capitals, then the year.
        return QStringLiteral("%1 %2").arg(QLocale().standaloneMonthName(from.month()).toUpper()).arg(from.year());
    case PeriodKind::Quarter:
        // Example: a period from July gives (7 − 1) / 3 + 1 = 3, so "3° TRIMESTRE".
        return QStringLiteral("%1° TRIMESTRE %2").arg((from.month() - 1) / 3 + 1).arg(from.year());
    case PeriodKind::Year:
        break;
    }
    return QStringLiteral("ANNO %1").arg(from.year());
}

Period Period::previous() const
{
    // The period of the same kind that holds the day before this one starts.
    return PeriodContaining(kind, from.addDays(-1));
}

Period PeriodContaining(PeriodKind kind, const QDate& day)
{
    switch (kind) {
    case PeriodKind::Month: {
        const QDate from(day.year(), day.month(), 1);
        return {kind, from, from.addMonths(1).addDays(-1)};
    }
    case PeriodKind::Quarter: {
        // Example: a day in August gives (8 − 1) / 3 × 3 + 1 = 7. The quarter runs from the first
        // of July to the last day of September, found as three months on, less a day.
        const QDate from(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
        return {kind, from, from.addMonths(3).addDays(-1)};
    }
    case PeriodKind::Year:
        break;
    }
    return {kind, QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

PeriodReport ReadPeriodReport(const DbConnection& connection, const Period& period, MarginMethod method)
{
    PeriodReport report;
    report.period = period;
    report.method = method;
    const QVariantList range{period.from, period.to};

    // The vehicles sold under the margin scheme in the period: their purchase and costs.
    const VehicleCosts sold =
        readVehicleCosts(connection,
                         QStringLiteral("SELECT ID_CNT FROM %1 WHERE DATA >= ? AND DATA <= ? AND REGIMEIVA = ?")
                             .arg(reference(connection, "FATTURE")),
                         range + QVariantList{MarginCode});

    DbRecordset rows;
    // Every document of the period, in order of date and key. LEFT JOIN keeps a document whose
    // vehicle row is missing, with an empty plate.
    OpenTable(rows, connection, QStringLiteral("FATTURE"),
              QStringLiteral("SELECT f.ID, f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, f.ID_CNT, f.REGIMEIVA, f.IMPONIBILE, "
                             "f.IMPOSTA, f.TOTALE, v.TARGA, v.DESCRIZIONE FROM %1 f LEFT JOIN %2 v ON v.ID_CNT = "
                             "f.ID_CNT WHERE f.DATA >= ? AND f.DATA <= ? ORDER BY f.DATA, f.ID")
                  .arg(reference(connection, "FATTURE"), reference(connection, "VEICOLI")),
              range);
    const Columns document{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        const QString kind = document(r, u"TIPO").toString();
        const bool creditNote = kind == QLatin1String(CreditNoteKind);
        // Negates every amount of a credit note and leaves an invoice's amounts as they are.
        const auto sign = [creditNote](Amount a) { return creditNote ? negated(a) : a; };
        const QDate date = document(r, u"DATA").toDate();
        const QString number = documentText(kind, document(r, u"NUMERO").toLongLong());
        const QString vehicle = vehicleText(document(r, u"TARGA").toString(), document(r, u"DESCRIZIONE").toString());
        const QString buyer = document(r, u"CLIENTE").toString();
        const Amount total = AmountOf(document(r, u"TOTALE"));
        if (document(r, u"REGIMEIVA").toString() == MarginCode) {
            const qint64 id = document(r, u"ID_CNT").toLongLong();
            // The vehicle's counted costs go in as one cost marked not deducted, so CountedCosts
            // takes them whole. For a credit note the margin is worked on the positive total and
            // then negated, its VAT included.
            const VehicleMargin m = MarginOf(total, sold.purchase.value(id), {{date, sold.costs.value(id), false}});
            report.marginRows << MarginRegisterRow{date,         number,           vehicle,
                                                   buyer,        sign(m.purchase), sign(m.costs),
                                                   sign(m.sale), sign(m.margin),   sign(m.vat)};
            add(report.marginSales, sign(total));
            // The analytic VAT is the signed sum of each sale's own VAT, in which a negative
            // margin adds zero.
            add(report.analyticVat, sign(m.vat));
        } else {
            // Any treatment other than MarginCode, an empty one included, is listed among the
            // sales with VAT.
            VatSaleRow row{date,
                           number,
                           vehicle,
                           buyer,
                           sign(AmountOf(document(r, u"IMPONIBILE"))),
                           sign(AmountOf(document(r, u"IMPOSTA"))),
                           sign(total)};
            add(report.vatTaxable, row.taxable);
            add(report.vatTax, row.tax);
            report.vatSales << row;
        }
    }

    // The purchases of the period that the margin scheme takes.
    OpenTable(rows, connection, QStringLiteral("ACQUISTI"),
              QStringLiteral("SELECT a.ID, a.DATA, a.VENDITORE, a.TIPO, a.PREZZO, a.NUMERODOC, v.TARGA, v.DESCRIZIONE "
                             "FROM %1 a LEFT JOIN %2 v ON v.ID_CNT = a.ID_CNT WHERE a.DATA >= ? AND a.DATA <= ? AND "
                             "a.TIPO <> ? ORDER BY a.DATA, a.ID")
                  .arg(reference(connection, "ACQUISTI"), reference(connection, "VEICOLI")),
              range + QVariantList{VatPurchase});
    const Columns purchase{rows};
    QList<MarginRegisterRow> purchases;
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        const QString kind = purchase(r, u"TIPO").toString();
        const QString number = purchase(r, u"NUMERODOC").toString();
        // A trade-in is marked as such, and the document number follows when one was recorded.
        QString text = kind == PurchaseKindCode(PurchaseKind::TradeIn) ? QStringLiteral("ACQUISTO IN PERMUTA")
                                                                       : QStringLiteral("ACQUISTO");
        if (!number.isEmpty())
            text += QStringLiteral(" DOC. ") + number;
        const Amount price = AmountOf(purchase(r, u"PREZZO"));
        // A purchase row fills only the purchase column; the other four amounts stay empty and
        // print as blank cells.
        purchases << MarginRegisterRow{
            purchase(r, u"DATA").toDate(),
            text,
            vehicleText(purchase(r, u"TARGA").toString(), purchase(r, u"DESCRIZIONE").toString()),
            purchase(r, u"VENDITORE").toString(),
            price,
            {},
            {},
            {},
            {}};
        add(report.marginPurchases, price);
    }
    // Purchases and sales in one register by date, a day's purchases first.
    QList<MarginRegisterRow> merged;
    merged.reserve(purchases.size() + report.marginRows.size());
    // Both lists are already in date order. On equal dates std::merge takes the first range first,
    // so a day's purchases come before its sales.
    std::merge(purchases.cbegin(), purchases.cend(), report.marginRows.cbegin(), report.marginRows.cend(),
               std::back_inserter(merged),
               [](const MarginRegisterRow& a, const MarginRegisterRow& b) { return a.date < b.date; });
    report.marginRows = std::move(merged);

    // Counted costs dated in the period, of vehicles not bought with deducted VAT; they appear on
    // the VAT-due sheet.
    OpenTable(rows, connection, QStringLiteral("COSTI"),
              QStringLiteral("SELECT c.IMPORTO, c.IVADETRATTA FROM %1 c JOIN %2 a ON a.ID_CNT = c.ID_CNT WHERE "
                             "c.DATA >= ? AND c.DATA <= ? AND a.TIPO <> ?")
                  .arg(reference(connection, "COSTI"), reference(connection, "ACQUISTI")),
              range + QVariantList{VatPurchase});
    const Columns cost{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r)
        if (countedCost(cost(r, u"IVADETRATTA")))
            add(report.periodCosts, AmountOf(cost(r, u"IMPORTO")));

    if (method == MarginMethod::Global) {
        const QList<PeriodMargin> margins = GlobalMargins(totalsUpTo(connection, period));
        // The chain ends at the requested period and holds at least one period, so back() is this
        // period's margin.
        report.global = margins.back();
        report.marginVat = report.global.vat;
    } else {
        // Under the analytic method, the VAT due on margins is the sum worked out row by row
        // above.
        report.marginVat = report.analyticVat;
    }
    report.totalVat = Amount{report.marginVat.units + report.vatTax.units};
    return report;
}

QList<Sheet> PeriodReportSheets(const PeriodReport& report)
{
    const QString period = report.period.name();
    // An empty amount becomes an empty cell, not a zero.
    const auto cell = [](const std::optional<Amount>& a) { return a ? SheetCell{*a} : SheetCell{}; };

    Sheet margin;
    margin.name = QStringLiteral("REGIME DEL MARGINE");
    margin.title = QStringLiteral("REGISTRO DEGLI ACQUISTI E DELLE VENDITE IN REGIME DEL MARGINE (ART. 36 D.L. "
                                  "41/1995) - %1 - METODO %2")
                       .arg(period, MarginMethodCode(report.method));
    margin.headers = {QStringLiteral("DATA"),       QStringLiteral("DOCUMENTO"),
                      QStringLiteral("VEICOLO"),    QStringLiteral("VENDITORE / ACQUIRENTE"),
                      QStringLiteral("ACQUISTO"),   QStringLiteral("COSTI"),
                      QStringLiteral("VENDITA"),    QStringLiteral("MARGINE"),
                      QStringLiteral("IVA MARGINE")};
    margin.widths = {11, 24, 38, 30, 13, 12, 13, 13, 13};
    margin.rows.reserve(report.marginRows.size());
    Amount purchases;
    Amount costs;
    Amount sales;
    Amount margins;
    for (const MarginRegisterRow& row : report.marginRows) {
        margin.rows << SheetRow{row.date,        row.document,   row.vehicle,      row.party,    cell(row.purchase),
                                cell(row.costs), cell(row.sale), cell(row.margin), cell(row.vat)};
        add(purchases, row.purchase.value_or(Amount{}));
        add(costs, row.costs.value_or(Amount{}));
        add(sales, row.sale.value_or(Amount{}));
        add(margins, row.margin.value_or(Amount{}));
    }
    // The VAT total is analyticVat, which equals the column's sum because purchase rows carry no
    // VAT.
    margin.totals << SheetRow{
        QStringLiteral("TOTALI"), SheetCell{}, SheetCell{}, SheetCell{}, purchases, costs, sales, margins,
        report.analyticVat};

    Sheet vat;
    vat.name = QStringLiteral("VENDITE IVA 22%");
    vat.title = QStringLiteral("VENDITE CON IVA 22% - %1").arg(period);
    vat.headers = {QStringLiteral("DATA"),       QStringLiteral("DOCUMENTO"),  QStringLiteral("VEICOLO"),
                   QStringLiteral("ACQUIRENTE"), QStringLiteral("IMPONIBILE"), QStringLiteral("IVA 22%"),
                   QStringLiteral("TOTALE")};
    vat.widths = {11, 24, 40, 34, 15, 14, 15};
    Amount totals;
    for (const VatSaleRow& row : report.vatSales) {
        vat.rows << SheetRow{row.date, row.document, row.vehicle, row.buyer, row.taxable, row.tax, row.total};
        add(totals, row.total);
    }
    vat.totals << SheetRow{QStringLiteral("TOTALI"), SheetCell{},   SheetCell{}, SheetCell{},
                           report.vatTaxable,        report.vatTax, totals};

    Sheet due;
    due.name = QStringLiteral("IVA DOVUTA");
    due.title = QStringLiteral("IVA DOVUTA SULLE VENDITE - %1").arg(period);
    due.headers = {QStringLiteral("VOCE"), QStringLiteral("IMPORTO")};
    due.widths = {70, 20};
    due.rows << SheetRow{QStringLiteral("VENDITE IN REGIME DEL MARGINE"), report.marginSales}
             << SheetRow{QStringLiteral("ACQUISTI IN REGIME DEL MARGINE DEL PERIODO"), report.marginPurchases}
             << SheetRow{QStringLiteral("COSTI CONTATI DEL PERIODO (VEICOLI IN REGIME DEL MARGINE)"),
                         report.periodCosts};
    // Only the global method shows the carry-in, the margin and the carry-out.
    if (report.method == MarginMethod::Global)
        due.rows << SheetRow{QStringLiteral("MARGINE NEGATIVO RIPORTATO DAI PERIODI PRECEDENTI"),
                             report.global.carriedIn}
                 << SheetRow{QStringLiteral("MARGINE GLOBALE DEL PERIODO"), report.global.margin}
                 << SheetRow{QStringLiteral("MARGINE NEGATIVO DA RIPORTARE AL PERIODO SUCCESSIVO"),
                             report.global.carriedOut};
    // The label names the method that produced marginVat.
    due.rows << SheetRow{report.method == MarginMethod::Global
                             ? QStringLiteral("IVA SUL MARGINE (METODO GLOBALE: MARGINE × 22/122)")
                             : QStringLiteral(
                                   "IVA SUL MARGINE (METODO ANALITICO: SOMMA DEI MARGINI POSITIVI × 22/122)"),
                         report.marginVat}
             << SheetRow{QStringLiteral("IVA SULLE VENDITE AL 22%"), report.vatTax};
    due.totals << SheetRow{QStringLiteral("TOTALE IVA DOVUTA SULLE VENDITE DEL PERIODO"), report.totalVat};
    return {margin, vat, due};
}

QList<StockMovement> ReadStockBook(const DbConnection& connection, const QDate& from, const QDate& to)
{
    QList<StockMovement> movements;
    DbRecordset rows;
    // Loaded: the vehicle's load date, its seller and purchase document when recorded.
    QHash<qint64, std::tuple<QString, QString, Amount>> bought;
    // Purchases only of vehicles loaded in the range, keyed by vehicle for the load rows below.
    OpenTable(rows, connection, QStringLiteral("ACQUISTI"),
              QStringLiteral("SELECT a.ID_CNT, a.VENDITORE, a.NUMERODOC, a.PREZZO, a.TIPO, a.ID_FATTURA FROM %1 a JOIN "
                             "%2 v ON v.ID_CNT = a.ID_CNT WHERE v.DCARICO >= ? AND v.DCARICO <= ?")
                  .arg(reference(connection, "ACQUISTI"), reference(connection, "VEICOLI")),
              {from, to});
    const Columns purchase{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        QString document = purchase(r, u"NUMERODOC").toString();
        // A trade-in's document reads PERMUTA, followed by its number when one was recorded.
        if (purchase(r, u"TIPO").toString() == PurchaseKindCode(PurchaseKind::TradeIn))
            document = QStringLiteral("PERMUTA") + (document.isEmpty() ? QString() : u' ' + document);
        bought.insert(purchase(r, u"ID_CNT").toLongLong(),
                      {purchase(r, u"VENDITORE").toString(), document, AmountOf(purchase(r, u"PREZZO"))});
    }
    OpenTable(rows, connection, QStringLiteral("VEICOLI"),
              QStringLiteral("SELECT ID_CNT, TARGA, DESCRIZIONE, DCARICO FROM %1 WHERE DCARICO >= ? AND DCARICO <= ?")
                  .arg(reference(connection, "VEICOLI")),
              {from, to});
    const Columns vehicle{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        // A vehicle loaded with no purchase row gets an empty seller and document, and a default
        // amount.
        const auto [seller, document, price] = bought.value(vehicle(r, u"ID_CNT").toLongLong());
        movements << StockMovement{vehicle(r, u"DCARICO").toDate(),
                                   QStringLiteral("CARICO"),
                                   vehicle(r, u"TARGA").toString(),
                                   vehicle(r, u"DESCRIZIONE").toString(),
                                   seller,
                                   document,
                                   price};
    }
    // Out by an invoice, back by a credit note.
    OpenTable(rows, connection, QStringLiteral("FATTURE"),
              QStringLiteral("SELECT f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, f.TOTALE, v.TARGA, v.DESCRIZIONE FROM %1 f "
                             "LEFT JOIN %2 v ON v.ID_CNT = f.ID_CNT WHERE f.DATA >= ? AND f.DATA <= ?")
                  .arg(reference(connection, "FATTURE"), reference(connection, "VEICOLI")),
              {from, to});
    const Columns document{rows};
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        const QString kind = document(r, u"TIPO").toString();
        // Every document in the range: an invoice is a SCARICO, a credit note a RIENTRO back into
        // stock.
        movements << StockMovement{document(r, u"DATA").toDate(),
                                   kind == QLatin1String(CreditNoteKind) ? QStringLiteral("RIENTRO")
                                                                         : QStringLiteral("SCARICO"),
                                   document(r, u"TARGA").toString(),
                                   document(r, u"DESCRIZIONE").toString(),
                                   document(r, u"CLIENTE").toString(),
                                   documentText(kind, document(r, u"NUMERO").toLongLong()),
                                   AmountOf(document(r, u"TOTALE"))};
    }
    // stable_sort keeps the insertion order within a day, so loads stay before documents of the
    // same date.
    std::stable_sort(movements.begin(), movements.end(),
                     [](const StockMovement& a, const StockMovement& b) { return a.date < b.date; });
    return movements;
}

Sheet StockBookSheet(const QList<StockMovement>& movements, const QDate& from, const QDate& to)
{
    Sheet sheet;
    sheet.name = QStringLiteral("CARICO E SCARICO");
    sheet.title =
        QStringLiteral("REGISTRO DI CARICO E SCARICO DEI VEICOLI DAL %1 AL %2").arg(dateText(from), dateText(to));
    sheet.headers = {QStringLiteral("DATA"),
                     QStringLiteral("MOVIMENTO"),
                     QStringLiteral("TARGA"),
                     QStringLiteral("VEICOLO"),
                     QStringLiteral("VENDITORE / ACQUIRENTE"),
                     QStringLiteral("DOCUMENTO"),
                     QStringLiteral("VALORE IN ENTRATA"),
                     QStringLiteral("VALORE IN USCITA")};
    sheet.widths = {11, 11, 11, 40, 32, 26, 14, 14};
    sheet.rows.reserve(movements.size());
    qint64 in = 0;
    qint64 out = 0;
    Amount valueIn;
    Amount valueOut;
    for (const StockMovement& m : movements) {
        // Only SCARICO goes out. CARICO and RIENTRO both count in, so a credit note's total shows
        // in the incoming column.
        const bool leaves = m.movement == QLatin1String("SCARICO");
        sheet.rows << SheetRow{m.date,
                               m.movement,
                               m.plate,
                               m.description,
                               m.party,
                               m.document,
                               leaves ? SheetCell{} : SheetCell{m.amount},
                               leaves ? SheetCell{m.amount} : SheetCell{}};
        if (leaves) {
            ++out;
            add(valueOut, m.amount);
        } else {
            ++in;
            add(valueIn, m.amount);
        }
    }
    // The totals row counts movements in and out in the vehicle column, beside the two value
    // totals.
    sheet.totals << SheetRow{QStringLiteral("TOTALI"),
                             SheetCell{},
                             SheetCell{},
                             QStringLiteral("%1 ENTRATI, %2 USCITI").arg(in).arg(out),
                             SheetCell{},
                             SheetCell{},
                             valueIn,
                             valueOut};
    return sheet;
}
