/*
 * Checks the margin-scheme VAT rules: VatOnMargin on single margins, MarginOf for one vehicle with
 * its costs, GlobalMargins over successive periods that carry losses forward, and the km and
 * registration-age test for a used vehicle. It also stores and reads purchases, costs and the
 * margin method on every test backend, and checks SaleTreatmentFor per purchase kind. A further
 * test upgrades a version-4 dealer database while keeping its rows. Amounts are built from decimal
 * text and compared through toDecimal, so expectations read "220" or "180.33".
 */
#include "SaleFixture.h"
#include "core/purchases/Purchase.h"
#include "core/shell/DemoData.h"
#include "storage/DbAdmin.h"
#include "storage/DbTransaction.h"
#include "storage/SchemaUpgrade.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace SaleFixture;

namespace {

// A fixed reference date for costs, purchases and the six-month check; 2026-06-13 is exactly six
// months before it.
const QDate Today(2026, 12, 13);

// Euro and cents written "1234.56".
Amount eur(const char* text)
{
    // The optional is dereferenced unchecked, so only literals that parse as amounts may be
    // passed.
    return *Amount::fromDecimal(QString::fromLatin1(text));
}

// A cost as decimal text plus whether its VAT was deducted; MarginOf leaves deducted costs out of
// the margin.
struct CostCase {
    const char* amount;
    bool deducted;
};
// Every cost built here is dated Today; only the amount and the deducted flag vary.
QList<VehicleCost> costsOf(const QList<CostCase>& cases)
{
    QList<VehicleCost> costs;
    for (const CostCase& c : cases)
        costs << VehicleCost{Today, eur(c.amount), c.deducted};
    return costs;
}

} // namespace

using Cases = QList<CostCase>;
// The registration lets QList<CostCase> be used as a QTest data column.
Q_DECLARE_METATYPE(Cases)

class MarginTest final : public QObject {
    Q_OBJECT

private slots:
    // The VAT in a margin, computed by hand: margin × 22 / 122, half a cent up, none when the
    // margin is not positive.
    void vatOnMargin_data()
    {
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("vat");
        QTest::newRow("1220 holds 220 exactly") << QStringLiteral("1220") << QStringLiteral("220");
        // 1000 × 22 / 122 = 180.327…, which gives 180.33 at the nearest cent.
        QTest::newRow("1000: 180.327… down") << QStringLiteral("1000") << QStringLiteral("180.33");
        QTest::newRow("100: 18.032… down") << QStringLiteral("100") << QStringLiteral("18.03");
        // 0.305 × 22 / 122 is exactly 0.055, a half cent, which rounds up to 0.06.
        QTest::newRow("0.3050: 0.055 exactly, half up") << QStringLiteral("0.305") << QStringLiteral("0.06");
        // 0.01 × 22 / 122 ≈ 0.0018, under half a cent, so the VAT is 0.
        QTest::newRow("one cent: no VAT") << QStringLiteral("0.01") << QStringLiteral("0");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0");
        // A margin below zero gives 0 VAT, not negative VAT.
        QTest::newRow("negative") << QStringLiteral("-2500") << QStringLiteral("0");
        // 1000000 × 22 / 122 = 180327.868…, which rounds to 180327.87.
        QTest::newRow("a million") << QStringLiteral("1000000") << QStringLiteral("180327.87");
    }
    void vatOnMargin()
    {
        QFETCH(QString, margin);
        QFETCH(QString, vat);
        // The expected text has no trailing zeros, so toDecimal is expected to give "220", not
        // "220.00".
        QCOMPARE(VatOnMargin(*Amount::fromDecimal(margin)).toDecimal(), vat);
    }

    // One vehicle: sale − purchase − the costs whose VAT was not deducted.
    void vehicleMargin_data()
    {
        // counted is the sum of the costs not deducted, margin is sale − purchase − counted, and
        // vat is the margin's VAT.
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<Cases>("costs");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("vat");
        QTest::newRow("positive, no costs")
            << QStringLiteral("10000") << QStringLiteral("7000") << Cases{} << QStringLiteral("0")
            << QStringLiteral("3000") << QStringLiteral("540.98");
        // 500 + 250.5 = 750.5 is counted, so 10000 − 7000 − 750.5 = 2249.5 and 2249.5 × 22 / 122 =
        // 405.647…, giving 405.65.
        QTest::newRow("costs without deducted VAT counted")
            << QStringLiteral("10000") << QStringLiteral("7000") << Cases{{"500", false}, {"250.5", false}}
            << QStringLiteral("750.5") << QStringLiteral("2249.5") << QStringLiteral("405.65");
        // Only the 500 is counted, so 10000 − 7000 − 500 = 2500 and 2500 × 22 / 122 = 450.819…,
        // giving 450.82.
        QTest::newRow("a cost whose VAT was deducted is not counted")
            << QStringLiteral("10000") << QStringLiteral("7000") << Cases{{"500", false}, {"300", true}}
            << QStringLiteral("500") << QStringLiteral("2500") << QStringLiteral("450.82");
        // 8540 − 7320 = 1220, with the deducted 1000 ignored, so the VAT is exactly 220.
        QTest::newRow("only deducted costs")
            << QStringLiteral("8540") << QStringLiteral("7320") << Cases{{"1000", true}} << QStringLiteral("0")
            << QStringLiteral("1220") << QStringLiteral("220");
        QTest::newRow("zero margin") << QStringLiteral("8000") << QStringLiteral("7500") << Cases{{"500", false}}
                                     << QStringLiteral("500") << QStringLiteral("0") << QStringLiteral("0");
        // m.margin keeps the negative −1200 while the VAT is 0.
        QTest::newRow("negative margin") << QStringLiteral("6000") << QStringLiteral("7000") << Cases{{"200", false}}
                                         << QStringLiteral("200") << QStringLiteral("-1200") << QStringLiteral("0");
        // A purchase price of zero leaves the whole sale price as margin.
        QTest::newRow("nothing paid (a gift)")
            << QStringLiteral("1220") << QStringLiteral("0") << Cases{} << QStringLiteral("0") << QStringLiteral("1220")
            << QStringLiteral("220");
    }
    void vehicleMargin()
    {
        QFETCH(QString, sale);
        QFETCH(QString, purchase);
        QFETCH(Cases, costs);
        QFETCH(QString, counted);
        QFETCH(QString, margin);
        QFETCH(QString, vat);
        const VehicleMargin m = MarginOf(*Amount::fromDecimal(sale), *Amount::fromDecimal(purchase), costsOf(costs));
        QCOMPARE(m.costs.toDecimal(), counted);
        QCOMPARE(m.margin.toDecimal(), margin);
        QCOMPARE(m.vat.toDecimal(), vat);
    }

    // Both methods against figures worked out by hand. Analytic: a loss of 5,000 and a gain of
    // 1,220 in one quarter owe the gain's VAT, 220, the loss reducing nothing. Global: a quarter
    // whose sales are below its purchases owes nothing and carries the difference into the next.
    void methodsOverPeriods()
    {
        // Analytic: per vehicle.
        const VehicleMargin loss = MarginOf(eur("10000"), eur("15000"), {});
        const VehicleMargin gain = MarginOf(eur("8540"), eur("7320"), {});
        QCOMPARE(loss.vat.toDecimal(), QStringLiteral("0"));
        // The two VATs are added through their raw units.
        QCOMPARE(Amount{loss.vat.units + gain.vat.units}.toDecimal(), QStringLiteral("220"));
        // 16100 − 10000 = 6100, and 6100 × 22 / 122 = 1100 exactly.
        QCOMPARE(MarginOf(eur("16100"), eur("10000"), {}).vat.toDecimal(), QStringLiteral("1100"));

        // Global: Q1 sales 18,540, purchases and costs 25,000; Q2 sales 16,100, purchases 4,000;
        // Q3 sales 5,000, purchases 20,000; Q4 sales 30,000, purchases 3,000.
        const QList<PeriodMargin> periods = GlobalMargins({{eur("18540"), eur("25000")},
                                                           {eur("16100"), eur("4000")},
                                                           {eur("5000"), eur("20000")},
                                                           {eur("30000"), eur("3000")}});
        QCOMPARE(periods.size(), 4);
        // carried in, margin, VAT, carried out
        const char* const expected[][4] = {
            {"0", "-6460", "0", "6460"},
            {"6460", "5640", "1017.05", "0"},
            {"0", "-15000", "0", "15000"},
            {"15000", "12000", "2163.93", "0"},
        };
        // Each period's margin is sales − purchases − carried in. A negative margin owes 0 and
        // carries its size out; a positive one owes its VAT and carries 0. Q1: 18540 − 25000 =
        // −6460, carrying 6460. Q2: 16100 − 4000 − 6460 = 5640, VAT 1017.049… → 1017.05. Q3:
        // −15000, carrying 15000. Q4: 30000 − 3000 − 15000 = 12000, VAT 2163.934… → 2163.93. The
        // second argument of GlobalMargins is a carry into the first period: 1220 − 0 − 1220 = 0
        // owes nothing.
        for (int i = 0; i < 4; ++i) {
            const PeriodMargin& p = periods[i];
            QCOMPARE((QStringList{p.carriedIn.toDecimal(), p.margin.toDecimal(), p.vat.toDecimal(),
                                  p.carriedOut.toDecimal()}),
                     (QStringList{QLatin1String(expected[i][0]), QLatin1String(expected[i][1]),
                                  QLatin1String(expected[i][2]), QLatin1String(expected[i][3])}));
        }
        // A carry from before the first period reduces it.
        QCOMPARE(GlobalMargins({{eur("1220"), eur("0")}}, eur("1220")).front().vat.toDecimal(), QStringLiteral("0"));
    }

    // More than 6,000 km and more than six months after the first registration, both.
    void usedForIntraEuSale_data()
    {
        QTest::addColumn<int>("km");
        QTest::addColumn<QDate>("registration");
        // The optional result is mapped to an int: true, false, or none.
        QTest::addColumn<int>("expected"); // 1 used, 0 new, -1 unknown
        QTest::newRow("old and driven") << 45000 << QDate(2020, 3, 1) << 1;
        // Exactly 6,000 km does not pass; the km must be strictly more.
        QTest::newRow("6,000 km exactly") << 6000 << QDate(2020, 3, 1) << 0;
        QTest::newRow("6,001 km") << 6001 << QDate(2020, 3, 1) << 1;
        // 2026-06-13 is six months to the day before Today, which does not count; a day earlier
        // does.
        QTest::newRow("six months to the day") << 9000 << QDate(2026, 6, 13) << 0;
        QTest::newRow("six months and a day") << 9000 << QDate(2026, 6, 12) << 1;
        QTest::newRow("registration unknown") << 9000 << QDate() << -1;
    }
    void usedForIntraEuSale()
    {
        QFETCH(int, km);
        QFETCH(QDate, registration);
        QFETCH(int, expected);
        // The km go in as an Amount of km × Scale units.
        const std::optional<bool> used = UsedForIntraEuSale(Amount{km * Amount::Scale}, registration, Today);
        QCOMPARE(used ? int(*used) : -1, expected);
    }

    // A purchase and its costs stored and read back; a vehicle has one purchase, saved again in
    // its place; a cost is changed and removed; the dealer's method kept.
    void storage_data()
    {
        // One data row for each backend TestDatabases offers.
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }
    void storage()
    {
        QFETCH(DbBackend, backend);
        const DbConnection db = connectTo(TestDatabases::server(backend), TestDatabases::createFresh(backend));
        // seed fills the fresh database and returns the dealer's keys, such as the used car and
        // the private client.
        const Dealer dealer = seed(db, Today);
        QVERIFY(!ReadPurchase(db, dealer.usedCar));
        // With nothing saved, the method read is Analytic.
        QCOMPARE(ReadMarginMethod(db), MarginMethod::Analytic);

        Purchase p;
        p.vehicle = dealer.usedCar;
        p.date = Today.addDays(-100);
        p.seller = dealer.privateClient;
        p.sellerName = QStringLiteral("ROSSI MARIO");
        p.kind = PurchaseKind::Private;
        p.price = eur("6200.5");
        const QVariant key = SavePurchase(db, p);
        p.kind = PurchaseKind::DeductibleVat;
        p.document = QStringLiteral("FT 12/A");
        p.documentDate = Today.addDays(-101);
        // Saving a second time for the same vehicle returns the same key and leaves one row in
        // ACQUISTI. The kind and document change while the price stays.
        QCOMPARE(SavePurchase(db, p), key);
        QCOMPARE(count(db, "ACQUISTI"), 1);
        const std::optional<Purchase> read = ReadPurchase(db, dealer.usedCar);
        QVERIFY(read);
        QCOMPARE(read->kind, PurchaseKind::DeductibleVat);
        QCOMPARE(read->price, eur("6200.5"));
        QCOMPARE(read->seller.toLongLong(), dealer.privateClient.toLongLong());
        QCOMPARE(read->document, QStringLiteral("FT 12/A"));
        QCOMPARE(read->documentDate, Today.addDays(-101));

        // An empty key, so SaveCost inserts the cost and returns its new key, which is kept for
        // the update and the delete.
        Cost tyres{{},
                   dealer.usedCar,
                   Today.addDays(-50),
                   QStringLiteral("PNEUMATICI"),
                   QStringLiteral("GOMME SUD"),
                   eur("480"),
                   true};
        Cost bodywork{{},         dealer.usedCar, Today.addDays(-60), QStringLiteral("CARROZZERIA"), QString(),
                      eur("350"), false};
        tyres.key = SaveCost(db, tyres);
        bodywork.key = SaveCost(db, bodywork);
        bodywork.amount = eur("370");
        // Saving with the key set updates the row: there are still two costs, and the amount is
        // now 370.
        SaveCost(db, bodywork);
        QList<Cost> costs = ReadCosts(db, dealer.usedCar);
        QCOMPARE(costs.size(), 2);
        // Costs come back by date, so bodywork at −60 days comes before tyres at −50.
        QCOMPARE(costs[0].description, QStringLiteral("CARROZZERIA")); // by date
        QCOMPARE(costs[0].amount, eur("370"));
        QVERIFY(costs[1].vatDeducted);
        // Costs belong to one vehicle; the other car has none.
        QVERIFY(ReadCosts(db, dealer.newCar).isEmpty());
        DeleteCost(db, tyres.key);
        QCOMPARE(ReadCosts(db, dealer.usedCar).size(), 1);
        // Removing the purchase also removes the remaining cost, leaving COSTI empty.
        DeletePurchase(db, dealer.usedCar);
        QVERIFY(!ReadPurchase(db, dealer.usedCar));
        QCOMPARE(count(db, "COSTI"), 0);

        SaveMarginMethod(db, MarginMethod::Global);
        QCOMPARE(ReadMarginMethod(db), MarginMethod::Global);
    }

    // What may be sold how, by the purchase.
    void saleTreatment_data()
    {
        // A kind of −1 means no purchase is recorded; an offered value of −1 means the rule offers
        // no treatment.
        QTest::addColumn<int>("kind");    // -1: no purchase
        QTest::addColumn<int>("offered"); // -1: the window's own choice
        QTest::addColumn<bool>("marginAllowed");
        QTest::addColumn<bool>("warned");
        // With no purchase, the margin scheme stays allowed but a warning is set.
        QTest::newRow("none recorded") << -1 << -1 << true << true;
        QTest::newRow("private") << int(PurchaseKind::Private) << int(VatTreatment::Margin) << true << false;
        QTest::newRow("margin dealer") << int(PurchaseKind::Margin) << int(VatTreatment::Margin) << true << false;
        QTest::newRow("trade-in") << int(PurchaseKind::TradeIn) << int(VatTreatment::Margin) << true << false;
        // A purchase with deductible VAT is offered 22%, refuses the margin scheme and also
        // carries a warning.
        QTest::newRow("deductible VAT") << int(PurchaseKind::DeductibleVat) << int(VatTreatment::Ordinary22) << false
                                        << true;
    }
    void saleTreatment()
    {
        QFETCH(int, kind);
        QFETCH(int, offered);
        QFETCH(bool, marginAllowed);
        QFETCH(bool, warned);
        std::optional<Purchase> purchase;
        if (kind >= 0) {
            purchase.emplace();
            purchase->kind = PurchaseKind(kind);
        }
        const SaleTreatmentRule rule = SaleTreatmentFor(purchase);
        QCOMPARE(rule.offered ? int(*rule.offered) : -1, offered);
        QCOMPARE(rule.marginAllowed, marginAllowed);
        QCOMPARE(!rule.warning.isEmpty(), warned);
    }

    // A dealer database of the previous version, with the demo data: the upgrade keeps every
    // row, adds the empty purchases and costs and no margin method (the analytic).
    void upgradeKeepsEveryRow_data() { storage_data(); }
    // Demo data is committed under the current schema, then the downgrade statements take the
    // database back to version 4. Its contents are recorded, and reconnecting must raise the
    // stored schema to Schema::Version with every row intact.
    void upgradeKeepsEveryRow()
    {
        QFETCH(DbBackend, backend);
        const DbServer server = TestDatabases::server(backend);
        const QString name = TestDatabases::createFresh(backend);
        {
            const DbConnection current = connectTo(server, name);
            // The demo data is committed before this connection closes at the end of the block.
            DbTransaction transaction(current);
            SeedDemoData(current, Today);
            transaction.Commit();
        }
        QStringList before;
        {
            const DbConnection old = connectTo(server, name, false);
            for (const QString& statement : TestDatabases::downgradeStatements(backend, DatabaseKind::Dealer, 4))
                old.exec(statement);
            // This snapshot is what the upgraded database must still hold.
            before = contentsAt(old, 4);
        }
        // The snapshot must hold enough rows that the later equality checks real data.
        QVERIFY(before.size() > 100);
        const DbConnection upgraded = connectTo(server, name);
        QCOMPARE(readStoredSchema(upgraded).version, Schema::Version);
        // The upgraded schema must match the current dealer schema exactly.
        QCOMPARE(schemaDifferences(readStoredSchema(upgraded), DatabaseKind::Dealer), QStringList());
        QCOMPARE(contentsAt(upgraded, 4), before);
        QCOMPARE(count(upgraded, "ACQUISTI"), 0);
        QCOMPARE(count(upgraded, "COSTI"), 0);
        // No method is stored by the upgrade, so the default Analytic is read.
        QCOMPARE(ReadMarginMethod(upgraded), MarginMethod::Analytic);
        // The new tables take rows.
        Purchase p;
        p.vehicle = 1;
        p.date = Today;
        p.sellerName = QStringLiteral("X");
        // A minimal purchase must receive a key in the new table.
        QVERIFY(!SavePurchase(upgraded, p).isNull());
    }
};

// Runs with a core application only; no widget is shown.
QTEST_GUILESS_MAIN(MarginTest)
#include "tst_margin.moc"
