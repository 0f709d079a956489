/*
 * Stores where a vehicle came from and what it cost. ACQUISTI holds one row per vehicle, found by
 * ID_CNT. COSTI holds any number of rows, keyed by ID. The kinds table is the only map between
 * PurchaseKind, its stored code and its caption, and every conversion below walks it. Each Save
 * opens the row, adds a new one when none exists, sets every field and calls Update. Before
 * saving, PurchaseProblems and CostProblems give the Italian refusals. A purchase's kind decides
 * the VAT treatment that SaleTreatmentFor offers the sale window. The intesta row holds the
 * dealer's margin method.
 */
#include "core/purchases/Purchase.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/ShownRow.h"
#include "storage/OpenTable.h"
#include "storage/Schema.h"

namespace {

const QString Purchases = QStringLiteral("ACQUISTI");
const QString Costs = QStringLiteral("COSTI");

// PurchaseKinds returns the rows in this order. The codes are what ACQUISTI.TIPO stores, and the
// margin registers leave out the purchases coded "IVA".
constexpr PurchaseKindText kinds[] = {
    {PurchaseKind::Private, "PRIVATO", "DA PRIVATO O DA CHI NON HA DETRATTO L'IVA (REGIME DEL MARGINE)"},
    {PurchaseKind::Margin, "MARGINE", "DA RIVENDITORE IN REGIME DEL MARGINE"},
    {PurchaseKind::DeductibleVat, "IVA", "CON FATTURA E IVA DETRAIBILE (VENDITA CON IVA 22%)"},
    {PurchaseKind::TradeIn, "PERMUTA", "PERMUTA (RITIRATO IN PAGAMENTO DI UNA VENDITA)"},
};

QString reference(const DbConnection& connection, const QString& table)
{
    return Schema::tableReference(connection.backend(), table);
}

void openPurchaseOf(DbRecordset& row, const DbConnection& connection, const QVariant& vehicle)
{
    OpenTable(row, connection, Purchases,
              QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ?").arg(reference(connection, Purchases)), {vehicle});
}

QVariant amount(Amount a)
{
    return QVariant::fromValue(a);
}

QVariant dateOrNull(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant textOrNull(const QString& text)
{
    // A blank text is stored as Null; any other text is stored trimmed.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

std::span<const PurchaseKindText> PurchaseKinds()
{
    return kinds;
}

QString PurchaseKindCode(PurchaseKind kind)
{
    for (const PurchaseKindText& k : kinds)
        if (k.kind == kind)
            return QLatin1String(k.code);
    // Returns an empty string for a kind that has no row in the table.
    return {};
}

std::optional<PurchaseKind> PurchaseKindOf(const QString& code)
{
    for (const PurchaseKindText& k : kinds)
        if (code.trimmed() == QLatin1String(k.code))
            return k.kind;
    return std::nullopt;
}

bool AllowsMarginScheme(PurchaseKind kind)
{
    // Only a purchase with deducted VAT bars the margin scheme; a trade-in allows it.
    return kind != PurchaseKind::DeductibleVat;
}

std::optional<Purchase> ReadPurchase(const DbConnection& connection, const QVariant& vehicle)
{
    if (vehicle.isNull())
        return std::nullopt;
    DbRecordset row;
    openPurchaseOf(row, connection, vehicle);
    if (row.Eof())
        return std::nullopt;
    Purchase p;
    p.key = row.Fields(u"ID").Value();
    p.vehicle = vehicle;
    p.date = row.Fields(u"DATA").Value().toDate();
    p.seller = row.Fields(u"ID_CLIENTE").Value();
    p.sellerName = TextOf(row.Fields(u"VENDITORE"));
    // A TIPO that is empty or unknown reads back as a private purchase.
    p.kind = PurchaseKindOf(TextOf(row.Fields(u"TIPO"))).value_or(PurchaseKind::Private);
    p.price = AmountOf(row.Fields(u"PREZZO").Value());
    p.document = TextOf(row.Fields(u"NUMERODOC"));
    p.documentDate = row.Fields(u"DATADOC").Value().toDate();
    p.invoice = row.Fields(u"ID_FATTURA").Value();
    return p;
}

QVariant SavePurchase(const DbConnection& connection, const Purchase& purchase)
{
    DbRecordset row;
    openPurchaseOf(row, connection, purchase.vehicle);
    // One purchase per vehicle: an existing row is written over, otherwise a new row is tied to
    // the vehicle through ID_CNT.
    if (row.Eof()) {
        OpenTable(row, connection, Purchases);
        row.AddNew();
        row.Fields(u"ID_CNT").setValue(purchase.vehicle);
    }
    const QVariant key = row.Fields(u"ID").Value();
    row.Fields(u"DATA").setValue(dateOrNull(purchase.date));
    row.Fields(u"ID_CLIENTE").setValue(purchase.seller);
    row.Fields(u"VENDITORE").setValue(textOrNull(purchase.sellerName));
    // The kind is stored by its code from the kinds table.
    row.Fields(u"TIPO").setValue(PurchaseKindCode(purchase.kind));
    row.Fields(u"PREZZO").setValue(amount(purchase.price));
    row.Fields(u"NUMERODOC").setValue(textOrNull(purchase.document));
    row.Fields(u"DATADOC").setValue(dateOrNull(purchase.documentDate));
    row.Fields(u"ID_FATTURA").setValue(purchase.invoice);
    row.Update();
    return key;
}

void DeletePurchase(const DbConnection& connection, const QVariant& vehicle)
{
    // The purchase and all of the vehicle's costs are removed by two separate statements, purchase
    // first.
    for (const QString& table : {Purchases, Costs})
        connection.exec(QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(reference(connection, table)), {vehicle});
}

QList<Cost> ReadCosts(const DbConnection& connection, const QVariant& vehicle)
{
    QList<Cost> costs;
    if (vehicle.isNull())
        return costs;
    DbRecordset rows;
    OpenTable(rows, connection, Costs,
              QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ? ORDER BY DATA, ID").arg(reference(connection, Costs)),
              {vehicle});
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        Cost c;
        c.key = rows.Fields(u"ID").Value();
        c.vehicle = vehicle;
        c.date = rows.Fields(u"DATA").Value().toDate();
        c.description = TextOf(rows.Fields(u"DESCRIZIONE"));
        c.supplier = TextOf(rows.Fields(u"FORNITORE"));
        c.amount = AmountOf(rows.Fields(u"IMPORTO").Value());
        // Any non-zero IVADETRATTA reads as deducted.
        c.vatDeducted = rows.Fields(u"IVADETRATTA").Value().toInt() != 0;
        costs << c;
    }
    return costs;
}

QVariant SaveCost(const DbConnection& connection, const Cost& cost)
{
    DbRecordset row;
    // A Null key adds a row. Any other key must still find its row, or DbError NoCurrentRow is
    // thrown before anything is written.
    if (cost.key.isNull()) {
        OpenTable(row, connection, Costs);
        row.AddNew();
        row.Fields(u"ID_CNT").setValue(cost.vehicle);
    } else {
        OpenRowByKey(row, connection, Costs, QStringLiteral("ID"), cost.key);
        if (row.Eof())
            throw DbError(DbCode::NoCurrentRow, QStringLiteral("the cost is no longer stored"));
    }
    const QVariant key = row.Fields(u"ID").Value();
    row.Fields(u"DATA").setValue(dateOrNull(cost.date));
    row.Fields(u"DESCRIZIONE").setValue(textOrNull(cost.description));
    row.Fields(u"FORNITORE").setValue(textOrNull(cost.supplier));
    row.Fields(u"IMPORTO").setValue(amount(cost.amount));
    // Stored as a 16-bit 0 or 1.
    row.Fields(u"IVADETRATTA").setValue(qint16(cost.vatDeducted ? 1 : 0));
    row.Update();
    return key;
}

void DeleteCost(const DbConnection& connection, const QVariant& key)
{
    connection.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(reference(connection, Costs)), {key});
}

QStringList PurchaseProblems(const Purchase& purchase, const QDate& today)
{
    QStringList problems;
    // A missing date is reported alone; the future-date test runs only on a valid date.
    if (!purchase.date.isValid())
        problems << QStringLiteral("INDICARE LA DATA DELL'ACQUISTO");
    else if (purchase.date > today)
        problems << QStringLiteral("LA DATA DELL'ACQUISTO NON PUO' ESSERE FUTURA");
    // A seller is either a client key or a typed name; one of the two is enough.
    if (purchase.seller.isNull() && purchase.sellerName.trimmed().isEmpty())
        problems << QStringLiteral("INDICARE IL VENDITORE: UN CLIENTE DELL'ARCHIVIO O IL NOME");
    // A price of zero is accepted. The cents test runs only when the price is not negative, so one
    // message is given at most.
    if (purchase.price.units < 0)
        problems << QStringLiteral("IL PREZZO D'ACQUISTO NON PUO' ESSERE NEGATIVO");
    else if (!IsCents(purchase.price))
        problems << QStringLiteral("IL PREZZO D'ACQUISTO VA IN EURO E CENTESIMI");
    // An empty document date is allowed; only a future one is refused.
    if (purchase.documentDate.isValid() && purchase.documentDate > today)
        problems << QStringLiteral("LA DATA DEL DOCUMENTO D'ACQUISTO NON PUO' ESSERE FUTURA");
    return problems;
}

QStringList CostProblems(const Cost& cost, const QDate& today)
{
    QStringList problems;
    if (!cost.date.isValid())
        problems << QStringLiteral("INDICARE LA DATA DEL COSTO");
    else if (cost.date > today)
        problems << QStringLiteral("LA DATA DEL COSTO NON PUO' ESSERE FUTURA");
    if (cost.description.trimmed().isEmpty())
        problems << QStringLiteral("INDICARE LA DESCRIZIONE DEL COSTO");
    // Unlike the purchase price, a cost of zero is refused.
    if (cost.amount.units <= 0)
        problems << QStringLiteral("L'IMPORTO DEL COSTO DEVE ESSERE MAGGIORE DI ZERO");
    else if (!IsCents(cost.amount))
        problems << QStringLiteral("L'IMPORTO DEL COSTO VA IN EURO E CENTESIMI");
    return problems;
}

QString MarginRefusedMessage()
{
    return QStringLiteral("IL VEICOLO E' STATO ACQUISTATO CON IVA DETRAIBILE: IL REGIME DEL MARGINE NON SI APPLICA, "
                          "LA VENDITA VA FATTURATA CON IVA 22%");
}

SaleTreatmentRule SaleTreatmentFor(const std::optional<Purchase>& purchase)
{
    // With no purchase recorded, no treatment is offered and the margin scheme stays open, but the
    // sale window shows a warning.
    if (!purchase)
        return {std::nullopt, true, QStringLiteral("NESSUN ACQUISTO REGISTRATO: CONTROLLARE IL TRATTAMENTO IVA")};
    // A purchase with deducted VAT offers 22% and bars the margin scheme. Every other kind offers
    // the margin scheme with no warning.
    if (!AllowsMarginScheme(purchase->kind))
        return {VatTreatment::Ordinary22, false, QStringLiteral("ACQUISTATO CON IVA DETRAIBILE: VENDITA CON IVA 22%")};
    return {VatTreatment::Margin, true, QString()};
}

MarginMethod ReadMarginMethod(const DbConnection& connection)
{
    DbRecordset header;
    OpenTable(header, connection, QStringLiteral("intesta"), QString::fromLatin1(Schema::HiddenKeyColumn));
    // With no intesta row the method is analytic; a stored code goes through MarginMethodOf, so an
    // unknown code is analytic too.
    return header.Eof() ? MarginMethod::Analytic : MarginMethodOf(TextOf(header.Fields(u"MetodoMargine")));
}

void SaveMarginMethod(const DbConnection& connection, MarginMethod method)
{
    DbRecordset header;
    OpenTable(header, connection, QStringLiteral("intesta"), QString::fromLatin1(Schema::HiddenKeyColumn));
    // The first save creates the intesta row.
    if (header.Eof())
        header.AddNew();
    header.Fields(u"MetodoMargine").setValue(MarginMethodCode(method));
    header.Update();
}

std::optional<VehicleSale> ReadVehicleSale(const DbConnection& connection, const QVariant& vehicle)
{
    DbRecordset vehicleRow;
    OpenRowByKey(vehicleRow, connection, QStringLiteral("VEICOLI"), QStringLiteral("ID_CNT"), vehicle);
    // A vehicle that is not found, or has no invoice key, is in stock: nothing is returned.
    if (vehicleRow.Eof() || vehicleRow.Fields(u"ID_FATTURA").Value().isNull())
        return std::nullopt;
    DbRecordset invoice;
    OpenRowByKey(invoice, connection, QStringLiteral("FATTURE"), QStringLiteral("ID"),
                 vehicleRow.Fields(u"ID_FATTURA").Value());
    // An invoice key that no longer finds its invoice also returns nothing.
    if (invoice.Eof())
        return std::nullopt;
    // An unknown or empty REGIMEIVA is read as the margin scheme.
    return VehicleSale{invoice.Fields(u"DATA").Value().toDate(), AmountOf(invoice.Fields(u"TOTALE").Value()),
                       AmountOf(invoice.Fields(u"IMPONIBILE").Value()),
                       VatTreatmentOf(TextOf(invoice.Fields(u"REGIMEIVA"))).value_or(VatTreatment::Margin)};
}
