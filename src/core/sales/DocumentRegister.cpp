/*
 * Builds the register of a year's documents from FATTURE, with the plate joined in from VEICOLI.
 * OpenDocumentRegister composes the filtered query. RegisterRows turns the open recordset into
 * RegisterRow values and expects exactly the column names selected there. RegisterTotals sums
 * those rows by VAT treatment, and RegisterSheet lays out both rows and totals for the accountant.
 * Through signedAmount every credit note counts negative, and a margin-scheme document contributes
 * only its total.
 */
#include "core/sales/DocumentRegister.h"

#include "core/sales/Invoice.h"
#include "core/sales/Receipts.h"
#include "core/shell/CommonRoutines.h"
#include "storage/OpenTable.h"

#include <map>

namespace {

QString reference(const DbConnection& connection, const char* table)
{
    return Schema::tableReference(connection.backend(), QLatin1String(table));
}

bool isCreditNote(const QString& kind)
{
    return kind == QLatin1String(CreditNoteKind);
}

// A credit note's amount is negated: a total of 1000 units becomes -1000. An invoice keeps its
// sign.
Amount signedAmount(const RegisterRow& row, Amount amount)
{
    return isCreditNote(row.kind) ? Amount{-amount.units} : amount;
}

} // namespace

void OpenDocumentRegister(DbRecordset& rows, const DbConnection& connection, const RegisterFilter& filter)
{
    // The LEFT JOIN keeps documents without a vehicle. Their TARGA is null and becomes an empty
    // plate in RegisterRows.
    QString statement = QStringLiteral("SELECT f.ID, f.TIPO, f.NUMERO, f.DATA, f.CLIENTE, v.TARGA, f.IMPONIBILE, "
                                       "f.IMPOSTA, f.TOTALE, f.REGIMEIVA, f.NOMEFILE, f.STATO, f.RILETTA FROM %1 f "
                                       "LEFT JOIN %2 v ON v.ID_CNT = f.ID_CNT WHERE f.ANNO = ?")
                            .arg(reference(connection, "FATTURE"), reference(connection, "VEICOLI"));
    // The binds follow the order of the ? marks: the year, then the kind, then the state.
    QVariantList binds{filter.year};
    if (!filter.kind.isEmpty()) {
        statement += QStringLiteral(" AND f.TIPO = ?");
        binds << filter.kind;
    }
    // AwaitingState is never stored; a document with no receipt has a null STATO. This test
    // becomes IS NULL here, and RegisterRows maps null back to AwaitingState.
    if (filter.state == QLatin1String(AwaitingState)) {
        statement += QStringLiteral(" AND f.STATO IS NULL");
    } else if (!filter.state.isEmpty()) {
        statement += QStringLiteral(" AND f.STATO = ?");
        binds << filter.state;
    }
    // ID DESC orders documents of the same date, newest first.
    statement += QStringLiteral(" ORDER BY f.DATA DESC, f.ID DESC");
    // Read as FATTURE's columns, so that amounts and dates arrive as such.
    OpenTable(rows, connection, QStringLiteral("FATTURE"), statement, binds);
}

std::vector<RegisterRow> RegisterRows(DbRecordset& rows)
{
    const int count = rows.rowCount();
    const int key = rows.columnIndex(u"ID");
    const int kind = rows.columnIndex(u"TIPO");
    const int number = rows.columnIndex(u"NUMERO");
    const int date = rows.columnIndex(u"DATA");
    const int buyer = rows.columnIndex(u"CLIENTE");
    const int plate = rows.columnIndex(u"TARGA");
    const int taxable = rows.columnIndex(u"IMPONIBILE");
    const int tax = rows.columnIndex(u"IMPOSTA");
    const int total = rows.columnIndex(u"TOTALE");
    const int treatment = rows.columnIndex(u"REGIMEIVA");
    const int fileName = rows.columnIndex(u"NOMEFILE");
    const int state = rows.columnIndex(u"STATO");
    const int readBack = rows.columnIndex(u"RILETTA");
    std::vector<RegisterRow> out;
    out.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        RegisterRow row;
        row.key = rows.valueAt(r, key);
        row.kind = rows.valueAt(r, kind).toString();
        // The stored NUMERO is a bare number. A credit note gets "/NC" back for display, so 2
        // shows as "2/NC".
        row.number = QString::number(rows.valueAt(r, number).toLongLong()) +
                     (isCreditNote(row.kind) ? QStringLiteral("/NC") : QString());
        row.date = rows.valueAt(r, date).toDate();
        row.buyer = rows.valueAt(r, buyer).toString();
        row.plate = rows.valueAt(r, plate).toString();
        row.taxable = AmountOf(rows.valueAt(r, taxable));
        row.tax = AmountOf(rows.valueAt(r, tax));
        row.total = AmountOf(rows.valueAt(r, total));
        row.treatment = rows.valueAt(r, treatment).toString();
        row.fileName = rows.valueAt(r, fileName).toString();
        const QVariant stored = rows.valueAt(r, state);
        row.state = stored.isNull() ? QLatin1String(AwaitingState) : stored.toString();
        row.readBack = rows.valueAt(r, readBack).toInt() != 0;
        out.push_back(std::move(row));
    }
    return out;
}

bool IsMarginScheme(const RegisterRow& row)
{
    return VatTreatmentOf(row.treatment) == VatTreatment::Margin;
}

QString TreatmentCaption(const QString& code)
{
    // A code VatTreatmentOf does not know is shown as it is.
    const std::optional<VatTreatment> treatment = VatTreatmentOf(code);
    if (!treatment)
        return code;
    // Every known treatment other than the margin scheme is captioned "IVA 22%".
    return *treatment == VatTreatment::Margin ? QStringLiteral("REGIME DEL MARGINE (ART. 36 D.L. 41/1995)")
                                              : QStringLiteral("IVA 22%");
}

std::vector<RegisterTotal> RegisterTotals(const std::vector<RegisterRow>& rows)
{
    // The map orders the per-treatment totals by code. The grand total is appended last.
    std::map<QString, RegisterTotal> byTreatment;
    RegisterTotal all{QStringLiteral("TOTALE"), {}, {}, {}};
    for (const RegisterRow& row : rows) {
        // operator[] creates the entry on first use. Its caption and margin flag are rewritten for
        // every row, with the same values for a given code.
        RegisterTotal& sum = byTreatment[row.treatment];
        sum.caption = QStringLiteral("TOTALE ") + TreatmentCaption(row.treatment);
        sum.margin = IsMarginScheme(row);
        for (RegisterTotal* t : {&sum, &all}) {
            // Both the treatment's sum and the grand total test sum.margin, so margin documents
            // add only to total. For example, a VAT invoice with taxable 1000, tax 220 and total
            // 1220, a margin invoice of total 5000, and a VAT credit note of 1220 give a grand
            // total of taxable 0, tax 0 and total 5000.
            if (!sum.margin) {
                t->taxable.units += signedAmount(row, row.taxable).units;
                t->tax.units += signedAmount(row, row.tax).units;
            }
            t->total.units += signedAmount(row, row.total).units;
        }
    }
    std::vector<RegisterTotal> totals;
    for (auto& [code, sum] : byTreatment)
        totals.push_back(sum);
    totals.push_back(all);
    return totals;
}

Sheet RegisterSheet(const std::vector<RegisterRow>& rows, const RegisterFilter& filter)
{
    Sheet sheet;
    // The title adds a kind suffix when a kind is set, then the state as chosen, so AwaitingState
    // is shown by its own text.
    sheet.title = QStringLiteral("REGISTRO DEI DOCUMENTI %1").arg(filter.year) +
                  (filter.kind.isEmpty()       ? QString()
                   : isCreditNote(filter.kind) ? QStringLiteral(" - NOTE DI CREDITO")
                                               : QStringLiteral(" - FATTURE")) +
                  (filter.state.isEmpty() ? QString() : QStringLiteral(" - ") + filter.state);
    sheet.headers = {QStringLiteral("DOCUMENTO"), QStringLiteral("NUMERO"),  QStringLiteral("DATA"),
                     QStringLiteral("CLIENTE"),   QStringLiteral("VEICOLO"), QStringLiteral("IMPONIBILE"),
                     QStringLiteral("IMPOSTA"),   QStringLiteral("TOTALE"),  QStringLiteral("TRATTAMENTO IVA"),
                     QStringLiteral("FILE"),      QStringLiteral("STATO")};
    // One width for each of the 11 headers, in the same order.
    sheet.widths = {16, 9, 11, 36, 11, 14, 12, 14, 40, 28, 18};
    sheet.rows.reserve(qsizetype(rows.size()));
    for (const RegisterRow& row : rows)
        sheet.rows.append(
            SheetRow{isCreditNote(row.kind) ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA"), row.number,
                     row.date, row.buyer, row.plate,
                     IsMarginScheme(row) ? SheetCell{} : SheetCell{signedAmount(row, row.taxable)},
                     IsMarginScheme(row) ? SheetCell{} : SheetCell{signedAmount(row, row.tax)},
                     signedAmount(row, row.total), TreatmentCaption(row.treatment), row.fileName, row.state});
    for (const RegisterTotal& total : RegisterTotals(rows))
        sheet.totals.append(SheetRow{total.caption, SheetCell{}, SheetCell{}, SheetCell{}, SheetCell{},
                                     total.margin ? SheetCell{} : SheetCell{total.taxable},
                                     total.margin ? SheetCell{} : SheetCell{total.tax}, total.total});
    return sheet;
}
