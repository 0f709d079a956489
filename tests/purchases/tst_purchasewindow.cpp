// The purchase window on real widgets: opened from the vehicle form, a purchase from a client
// of the register and two costs, the margin they make once the vehicle is sold, what it refuses;
// and the sale window's VAT treatment following the purchase.
#include "../printing/PdfReadBack.h"
#include "../shell/SessionFixture.h"
#include "SaleFixture.h"
#include "TestClock.h"
#include "core/purchases/Purchase.h"
#include "core/sales/Sale.h"
#include "gui/purchases/BusinessChartWindow.h"
#include "gui/purchases/PurchaseWindow.h"
#include "gui/purchases/RegistersWindow.h"
#include "gui/sales/SaleWindow.h"
#include "gui/shell/WindowPrinter.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>

using namespace SaleFixture;

namespace {

// The clock is set to noon of this day. Purchases are dated 100 days before it, which gives the
// "IN STOCK DA 100 GIORNI" status.
const QDate TheDay(2026, 12, 13);

// Waits until the window is active so that typed keys and clicks reach it. A failed wait is
// recorded, but it returns only from this helper, and the caller carries on.
void show(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Fills the cost boxes and presses the add button; the supplier is always OFFICINA SUD.
void typeCost(PurchaseWindow& w, const QString& description, const QString& amount, bool deducted)
{
    w.costDescriptionBox->setText(description);
    w.costSupplierBox->setText(QStringLiteral("OFFICINA SUD"));
    w.costAmountBox->setText(amount);
    w.costVatCheck->setChecked(deducted);
    QTest::mouseClick(w.addCostButton, Qt::LeftButton);
}

// Reads the display text through the model, so the view's formatting is what gets checked.
QString cell(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

class PurchaseWindowTest final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    // The clock starts at noon of TheDay, and open sets it again for each test.
    TestClock m_clock{QDateTime(TheDay, QTime(12, 0))};
    Dealer m_dealer;
    // The session folder where files are written; the registers test expects its .xlsx, .csv and
    // .pdf files here.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Records which PDF paths would have been opened.
    PdfReadBack::RecordingViewer m_viewer; // the courtesy copies, in place of the PDF viewer

    // The viewer is installed before the session starts so that every PDF opened goes to the
    // recorder. The clock is reset because the fixture members are shared by all tests.
    // StartSaleSession fills m_db, m_dealer and m_folder.
    void open(DbBackend backend)
    {
        Seam<PdfViewer>::install(&m_viewer);
        m_clock.set(QDateTime(TheDay, QTime(12, 0)));
        StartSaleSession(backend, TheDay, m_db, m_dealer, m_folder);
    }

    // Records a purchase of 6,000 dated 100 days before TheDay, which is 04/09/2026, from a seller
    // given only by name.
    void recordPurchase(const QVariant& vehicle, PurchaseKind kind)
    {
        Purchase p;
        p.vehicle = vehicle;
        p.date = TheDay.addDays(-100);
        p.sellerName = QStringLiteral("AUTO NORD S.P.A.");
        p.kind = kind;
        p.price = Amount{6000 * Amount::Scale};
        SavePurchase(m_db, p);
    }

private slots:
    void initTestCase() { Theme::apply(); }
    // After each test no recording viewer is left installed until the next open.
    void cleanup() { Seam<PdfViewer>::install(nullptr); }

    // "ACQUISTO..." of the vehicle form opens the window on the vehicle shown. A purchase from a
    // client found in the register, two costs (one whose VAT was deducted, not counted), the
    // margin the sale window shows before the sale and the purchase window after it.
    void purchaseCostsAndMargin_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }
    void purchaseCostsAndMargin()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // Messages the windows would show are collected in seam.messages instead of appearing.
        RecordingSeam seam;
        {
            VehicleForm form;
            show(form);
            form.searchBox->setFocus();
            // Typing the plate and pressing Return loads that vehicle into the form.
            QTest::keyClicks(form.searchBox, QStringLiteral("FG652NY"));
            QTest::keyClick(form.searchBox, Qt::Key_Return);
            QString opened;
            // ModalScript runs the lambda on the dialog the purchase button opens; done() confirms
            // it ran. The lambda records the plate shown and closes the window.
            ModalScript script({[&](QDialog* dialog) {
                auto* w = qobject_cast<PurchaseWindow*>(dialog);
                QVERIFY(w);
                opened = w->plateBox->text();
                QTest::mouseClick(w->closeButton, Qt::LeftButton);
            }});
            QTest::mouseClick(form.purchaseButton, Qt::LeftButton);
            QVERIFY(script.done());
            QCOMPARE(opened, QStringLiteral("FG652NY"));
        }

        PurchaseWindow w(m_dealer.usedCar);
        show(w);
        QCOMPARE(w.descriptionBox->text(), QStringLiteral("FIAT PANDA 1.2 EASY"));
        // The used car has no registration date, so the window says so instead of judging whether
        // the vehicle is used.
        QVERIFY2(w.usedLabel->text().contains(QLatin1String("MANCA LA DATA DI IMMATRICOLAZIONE")),
                 qPrintable(w.usedLabel->text()));
        QVERIFY(w.marginLabel->text().startsWith(QLatin1String("NESSUN ACQUISTO REGISTRATO")));
        w.dateBox->setValue(TheDay.addDays(-100));
        // The kind is chosen by its data code, not by its visible text.
        w.kindBox->setCurrentIndex(w.kindBox->findData(QStringLiteral("PRIVATO")));
        w.sellerBox->setFocus();
        QTest::keyClicks(w.sellerBox, QStringLiteral("rossi"));
        // The lowercase part "rossi" is resolved to the client in the register, whose key and
        // upper-case name fill the seller.
        QTest::mouseClick(w.sellerSearchButton, Qt::LeftButton);
        QCOMPARE(w.seller().toLongLong(), m_dealer.privateClient.toLongLong());
        QCOMPARE(w.sellerBox->text(), QStringLiteral("ROSSI MARIO"));
        // The price uses Italian separators, with a dot for thousands and a comma for decimals,
        // and is stored as 6200.
        w.priceBox->setText(QStringLiteral("6.200,00"));
        w.documentBox->setText(QStringLiteral("CONTRATTO 44"));
        QTest::mouseClick(w.saveButton, Qt::LeftButton);
        // No message means the save went through.
        QCOMPARE(seam.messages, QStringList());
        std::optional<Purchase> stored = ReadPurchase(m_db, m_dealer.usedCar);
        QVERIFY(stored);
        QCOMPARE(stored->seller.toLongLong(), m_dealer.privateClient.toLongLong());
        QCOMPARE(stored->sellerName, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(stored->kind, PurchaseKind::Private);
        QCOMPARE(stored->price, Amount{6200 * Amount::Scale});
        QCOMPARE(stored->date, TheDay.addDays(-100));
        QCOMPARE(stored->document, QStringLiteral("CONTRATTO 44"));

        typeCost(w, QStringLiteral("CARROZZERIA"), QStringLiteral("350"), false);
        // The amount is accepted both as "350" and as "480,00".
        typeCost(w, QStringLiteral("PNEUMATICI"), QStringLiteral("480,00"), true);
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(w.costGrid->model()->rowCount(), 2);
        QCOMPARE(cell(w.costGrid, 1, 1), QStringLiteral("PNEUMATICI"));
        QCOMPARE(cell(w.costGrid, 1, 3), QStringLiteral("480,00"));
        // Column 4 shows SI for a cost whose VAT was deducted.
        QCOMPARE(cell(w.costGrid, 1, 4), QStringLiteral("SI"));
        // The cost boxes are cleared after each add.
        QCOMPARE(w.costDescriptionBox->text(), QString());
        // 6200 + 350 = 6550; the deducted 480 is listed apart and not counted.
        QCOMPARE(w.marginLabel->text(), QStringLiteral("COSTO DEL VEICOLO € 6.550,00 (ACQUISTO € 6.200,00 + COSTI € "
                                                       "350,00; COSTI CON IVA DETRATTA € 480,00 NON CONTATI)"));

        // 8,500 − 6,200 − 350 = 1,950; 1,950 × 22 / 122 = 351.639…
        SaleWindow sale(m_dealer.usedCar);
        // The sale window is built without being shown; the status counts the 100 days since the
        // purchase date.
        QCOMPARE(sale.statusLabel->text(), QStringLiteral("IN STOCK DA 100 GIORNI"));
        // A purchase from a private person makes the margin scheme the default.
        QCOMPARE(sale.vatBox->currentData().toString(), QStringLiteral("MARGINE"));
        // 8500 − 6200 − 350 = 1950, and 1950 × 22 / 122 = 351.639…, giving 351.64.
        QCOMPARE(sale.amountsLabel->text(), QStringLiteral("TOTALE € 8.500,00 - IVA NON ESPOSTA (REGIME DEL MARGINE)\n"
                                                           "MARGINE € 1.950,00 - IVA SUL MARGINE € 351,64"));
        sale.searchBox->setText(QStringLiteral("trasporti"));
        // "trasporti" finds the buyer in the register before the sale button is pressed.
        QTest::mouseClick(sale.searchButton, Qt::LeftButton);
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        // On failure, the collected messages are printed.
        QVERIFY2(sale.statusLabel->text().startsWith(QLatin1String("VENDUTO")), qPrintable(seam.messages.join(u'\n')));

        PurchaseWindow after(m_dealer.usedCar);
        // A window opened after the sale appends the sale line to the margin text.
        QVERIFY2(after.marginLabel->text().endsWith(
                     QStringLiteral("\nVENDUTO IL 13/12/2026 A € 8.500,00 NEL REGIME DEL MARGINE: MARGINE € 1.950,00, "
                                    "IVA SUL MARGINE € 351,64")),
                 qPrintable(after.marginLabel->text()));
        // The price box is filled back from the stored purchase, in Italian format.
        QCOMPARE(after.priceBox->text(), QStringLiteral("6.200,00"));
    }

    // What the window refuses names the box and stores nothing.
    void refused_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("message");
        // Every refusal starts with this line, and each problem follows on its own line after a
        // \r.
        const QString prefix = QStringLiteral("L'ACQUISTO NON E' STATO REGISTRATO:\r");
        // English separators are refused, and the message quotes the text as typed.
        QTest::newRow("price not an amount")
            << QStringLiteral("6,200.00") << TheDay << QStringLiteral("X")
            << prefix + QStringLiteral("IL PREZZO PAGATO \"6,200.00\" NON E' UN IMPORTO: scrivere il punto tra le "
                                       "migliaia e la virgola prima dei decimali (es. 6.500,00).");
        QTest::newRow("no price") << QStringLiteral("") << TheDay << QStringLiteral("X")
                                  << prefix +
                                         QStringLiteral("IL PREZZO PAGATO \"\" NON E' UN IMPORTO: scrivere il punto "
                                                        "tra le migliaia e la virgola prima dei decimali (es. "
                                                        "6.500,00).");
        // Two problems found together are reported in one message.
        QTest::newRow("no date, no seller")
            << QStringLiteral("100") << QDate() << QStringLiteral("")
            << prefix + QStringLiteral("INDICARE LA DATA DELL'ACQUISTO\rINDICARE IL VENDITORE: UN CLIENTE "
                                       "DELL'ARCHIVIO O IL NOME");
        QTest::newRow("tomorrow") << QStringLiteral("100") << TheDay.addDays(1) << QStringLiteral("X")
                                  << prefix + QStringLiteral("LA DATA DELL'ACQUISTO NON PUO' ESSERE FUTURA");
        // A third decimal place is refused with its own message.
        QTest::newRow("fractions of a cent") << QStringLiteral("100,005") << TheDay << QStringLiteral("X")
                                             << prefix + QStringLiteral("IL PREZZO D'ACQUISTO VA IN EURO E CENTESIMI");
    }
    void refused()
    {
        QFETCH(QString, price);
        QFETCH(QDate, date);
        QFETCH(QString, seller);
        QFETCH(QString, message);
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        PurchaseWindow w(m_dealer.usedCar);
        w.dateBox->setValue(date);
        w.sellerBox->setText(seller);
        w.priceBox->setText(price);
        QTest::mouseClick(w.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{message});
        // After any refusal, ACQUISTI stays empty.
        QCOMPARE(count(m_db, "ACQUISTI"), 0);
    }

    // FINE with a purchase typed and not saved asks: ANNULLA keeps the window, SI saves and closes;
    // a window with nothing typed closes without a question.
    void closeAsks()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        {
            // A window with nothing typed closes on FINE without any message.
            PurchaseWindow w(m_dealer.newCar);
            show(w);
            QTest::mouseClick(w.closeButton, Qt::LeftButton);
            QCOMPARE(seam.messages, QStringList());
            QVERIFY(!w.isVisible());
        }
        PurchaseWindow w(m_dealer.usedCar);
        show(w);
        w.dateBox->setValue(TheDay);
        w.sellerBox->setText(QStringLiteral("GRECO MARIA"));
        w.priceBox->setText(QStringLiteral("5.000"));
        // Two answers are queued: the first close must leave the window open with nothing stored,
        // and the second must save and close.
        seam.replies = {3, 1};
        QTest::mouseClick(w.closeButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("L'ACQUISTO O IL COSTO SCRITTI NON SONO STATI SALVATI.\r"
                                                           "SALVARLI ORA?")});
        QVERIFY(w.isVisible());
        QCOMPARE(count(m_db, "ACQUISTI"), 0);
        QTest::mouseClick(w.closeButton, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // "5.000" is stored as 5,000 euros.
        QCOMPARE(ReadPurchase(m_db, m_dealer.usedCar)->price, Amount{5000 * Amount::Scale});
    }

    // A cost without description or amount is refused; one is removed only when confirmed.
    void costs()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        PurchaseWindow w(m_dealer.usedCar);
        show(w);
        // An empty description and a zero amount are both reported in one message.
        typeCost(w, QString(), QStringLiteral("0"), false);
        QCOMPARE(seam.messages,
                 QStringList{QStringLiteral("IL COSTO NON E' STATO REGISTRATO:\rINDICARE LA DESCRIZIONE DEL COSTO\r"
                                            "L'IMPORTO DEL COSTO DEVE ESSERE MAGGIORE DI ZERO")});
        QCOMPARE(count(m_db, "COSTI"), 0);
        seam.messages.clear();
        typeCost(w, QStringLiteral("TRASPORTO"), QStringLiteral("120"), false);
        // Deleting with no row selected only asks the user to choose a cost.
        QTest::mouseClick(w.deleteCostButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("SCEGLIERE NELL'ELENCO IL COSTO DA ELIMINARE.")});
        w.costGrid->selectRow(0);
        // Two answers are queued: the first delete is declined, keeping the cost, and the second
        // is confirmed.
        seam.replies = {2, 1};
        QTest::mouseClick(w.deleteCostButton, Qt::LeftButton);
        QCOMPARE(count(m_db, "COSTI"), 1);
        QTest::mouseClick(w.deleteCostButton, Qt::LeftButton);
        // The confirmation names the cost's description and amount.
        QCOMPARE(seam.messages.last(), QStringLiteral("ELIMINO IL COSTO \"TRASPORTO\" DI € 120,00?"));
        QCOMPARE(count(m_db, "COSTI"), 0);
        QCOMPARE(w.costGrid->model()->rowCount(), 0);
    }

    // A trade-in typed in the sale window: the rest to pay shown, the trade-in in stock after the
    // sale, bought from the buyer; its credit note asks before removing the trade-in still in
    // stock.
    void tradeInInTheSaleWindow()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        sale.searchBox->setText(QStringLiteral("rossi"));
        QTest::mouseClick(sale.searchButton, Qt::LeftButton);
        sale.tradeInPlateBox->setFocus();
        QTest::keyClicks(sale.tradeInPlateBox, QStringLiteral("ab123cd"));
        // The plate is turned to upper case as it is typed.
        QCOMPARE(sale.tradeInPlateBox->text(), QStringLiteral("AB123CD"));
        sale.tradeInDescriptionBox->setText(QStringLiteral("FIAT PUNTO 1.2"));
        sale.tradeInKmBox->setText(QStringLiteral("98.000"));
        sale.tradeInRegistrationBox->setValue(QDate(2015, 4, 1));
        sale.tradeInValueBox->setText(QStringLiteral("3.000,00"));
        // 8500 − 3000 = 5500 is left to pay.
        QVERIFY2(sale.amountsLabel->text().endsWith(QStringLiteral("\nPERMUTA € 3.000,00 - DA PAGARE € 5.500,00")),
                 qPrintable(sale.amountsLabel->text()));
        // A value that is no amount is named, and nothing is stored.
        sale.tradeInKmBox->setText(QStringLiteral("98,000.5"));
        // Km written with a comma for thousands are refused, and no invoice is stored.
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("LA FATTURA NON E' STATA EMESSA:\rI KM DELLA PERMUTA "
                                                           "\"98,000.5\" NON E' UN IMPORTO.")});
        QCOMPARE(count(m_db, "FATTURE"), 0);
        sale.tradeInKmBox->setText(QStringLiteral("98.000"));
        seam.messages.clear();
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        QVERIFY2(sale.statusLabel->text().startsWith(QLatin1String("VENDUTO")), qPrintable(seam.messages.join(u'\n')));
        // TradeInOf links the invoice to the vehicle taken in; the km are stored as an Amount of
        // 98000.
        const QVariant taken = TradeInOf(m_db, sale.invoice()->key)->vehicle;
        QCOMPARE(stored(m_db, "VEICOLI", taken, u"TARGA").toString(), QStringLiteral("AB123CD"));
        QCOMPARE(stored(m_db, "VEICOLI", taken, u"KM").value<Amount>(), Amount{98000 * Amount::Scale});
        // The trade-in's purchase is recorded with kind TradeIn, without the purchase window.
        QCOMPARE(ReadPurchase(m_db, taken)->kind, PurchaseKind::TradeIn);
        QCOMPARE(sale.tradeInValueBox->text(), QStringLiteral("3.000,00"));
        // After the sale, the trade-in value can no longer be edited.
        QVERIFY(!sale.tradeInValueBox->isEnabled());

        // The credit note: SI to the note, NO to removing the trade-in.
        seam.messages.clear();
        // The first answer accepts the credit note and the second declines removing the trade-in.
        // Of the three messages, [1] is the trade-in question and [2] the outcome.
        seam.replies = {1, 2};
        QTest::mouseClick(sale.creditNoteButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 3);
        QCOMPARE(seam.messages[1], QStringLiteral("IL VEICOLO RITIRATO IN PERMUTA, TARGA AB123CD, E' ANCORA IN STOCK.\r"
                                                  "Lo elimino dall'archivio insieme al suo acquisto e ai suoi costi?"));
        QVERIFY2(seam.messages[2].contains(QLatin1String("IL VEICOLO IN PERMUTA AB123CD RESTA IN STOCK")),
                 qPrintable(seam.messages[2]));
        // The trade-in vehicle and its purchase remain after the credit note.
        QCOMPARE(count(m_db, "VEICOLI"), 3);
        QCOMPARE(count(m_db, "ACQUISTI"), 1);
    }

    // "REGISTRI USATO...": the quarter of today, its figures at a glance; the register written as
    // .xlsx and CSV and printed, the stock book too; the margin method kept for the dealer.
    void registersWindow()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        recordPurchase(m_dealer.usedCar, PurchaseKind::Private); // 6,000 on 04/09/2026
        SaleRequest r;
        r.vehicle = m_dealer.usedCar;
        r.client = m_dealer.privateClient;
        r.date = TheDay;
        // 7220 − 6000 = 1220 margin, and 1220 × 22 / 122 = 220 VAT.
        r.price = Amount{7220 * Amount::Scale}; // margin 1,220, VAT 220
        r.treatment = VatTreatment::Margin;
        r.payment = QStringLiteral("MP05");
        // The sale is recorded directly. The PDFs it opens are then cleared so later checks see
        // only those from the registers window.
        QCOMPARE(RecordSale(m_db, r, Session().ArchivePath).kind, SaleOutcome::Done);
        m_viewer.opened.clear();

        RegistersWindow registers;
        show(registers);
        // The default period is the quarter containing TheDay, October to December.
        QCOMPARE(registers.period().from, QDate(2026, 10, 1));
        QCOMPARE(registers.period().to, QDate(2026, 12, 31));
        QVERIFY2(registers.summaryLabel->text().contains(QStringLiteral("IVA SUL MARGINE € 220,00")),
                 qPrintable(registers.summaryLabel->text()));
        QTest::mouseClick(registers.reportSheetButton, Qt::LeftButton);
        const QString base = m_folder->filePath(QStringLiteral("REGISTRO_USATO_20261001_20261231"));
        // One press writes both .xlsx and .csv, named after the period's dates, in the session
        // folder.
        QCOMPARE(registers.written(), (QStringList{base + QStringLiteral(".xlsx"), base + QStringLiteral(".csv")}));
        QVERIFY(QFileInfo::exists(base + QStringLiteral(".xlsx")));
        QVERIFY(seam.messages.last().startsWith(QLatin1String("IL REGISTRO E' STATO SCRITTO:")));
        QTest::mouseClick(registers.reportPdfButton, Qt::LeftButton);
        // The printed register goes to the recording viewer as a PDF with the same base name.
        QCOMPARE(m_viewer.opened, QStringList{base + QStringLiteral(".pdf")});
        QTest::mouseClick(registers.stockPdfButton, Qt::LeftButton);
        QCOMPARE(m_viewer.opened.last(), m_folder->filePath(QStringLiteral("CARICO_SCARICO_20261001_20261231.pdf")));

        // The year, by the global method: the purchase of September in the same year counts.
        registers.kindBox->setCurrentIndex(registers.kindBox->findData(int(PeriodKind::Year)));
        // Choosing the year disables the quarter picker.
        QVERIFY(!registers.periodBox->isEnabled());
        const int global = registers.methodBox->findData(QStringLiteral("GLOBALE"));
        registers.methodBox->setCurrentIndex(global);
        // setCurrentIndex does not emit activated, so it is emitted here as a user's choice would;
        // this stores the method.
        emit registers.methodBox->activated(global);
        QCOMPARE(ReadMarginMethod(m_db), MarginMethod::Global);
        // Over the year globally, sales of 7220 less the September purchase of 6000 give a margin
        // of 1220.
        QVERIFY2(registers.summaryLabel->text().contains(QStringLiteral("MARGINE GLOBALE € 1.220,00")),
                 qPrintable(registers.summaryLabel->text()));
        // The stock book's dates in the wrong order are refused.
        registers.fromBox->setValue(QDate(2026, 12, 31));
        registers.toBox->setValue(QDate(2026, 1, 1));
        seam.messages.clear();
        // With the from date after the to date, the stock book is refused with a message.
        QTest::mouseClick(registers.stockSheetButton, Qt::LeftButton);
        QCOMPARE(seam.messages,
                 QStringList{QStringLiteral("INDICARE LE DATE DAL E AL, LA PRIMA NON DOPO LA SECONDA.")});
    }

    // "ANDAMENTO...": the year's months in the table beside the chart, the stock's value today,
    // the window printed.
    void businessChart()
    {
        open(DbBackend::Sqlite);
        recordPurchase(m_dealer.usedCar, PurchaseKind::Private);      // 6,000
        recordPurchase(m_dealer.newCar, PurchaseKind::DeductibleVat); // 6,000
        // A 150 cost on the new car, which stays in stock.
        SaveCost(m_db,
                 Cost{{}, m_dealer.newCar, TheDay, QStringLiteral("PREPARAZIONE"), {}, Amount{150 * Amount::Scale}});
        SaleRequest r;
        r.vehicle = m_dealer.usedCar;
        r.client = m_dealer.privateClient;
        r.date = TheDay;
        r.price = Amount{7220 * Amount::Scale};
        r.treatment = VatTreatment::Margin;
        r.payment = QStringLiteral("MP05");
        QCOMPARE(RecordSale(m_db, r, Session().ArchivePath).kind, SaleOutcome::Done);

        // Stands in for printing by recording the window's objectName. It is installed in the
        // constructor and removed in the destructor, so it covers only this test.
        struct Printer final : WindowPrinter {
            Printer() { Seam<WindowPrinter>::install(this); }
            ~Printer() override { Seam<WindowPrinter>::install(nullptr); }
            Q_DISABLE_COPY_MOVE(Printer)
            void Print(QWidget& window) override { printed << window.objectName(); }
            QStringList printed;
        } printer;
        BusinessChartWindow chart;
        show(chart);
        // The year defaults to TheDay's year.
        QCOMPARE(chart.yearBox->value(), 2026);
        // Joins the first six columns of a month's row; the rows are 0-based, so month 1 is row 0.
        const auto row = [&](int month) {
            QStringList cells;
            for (int column = 0; column < 6; ++column)
                cells << chart.figuresGrid->item(month - 1, column)->text();
            return cells.join(u'|');
        };
        // The Panda loaded on 04/09, the Yaris on 03/12; the Panda sold on 13/12 after 100 days,
        // its margin 1,220 less its VAT 220.
        QCOMPARE(row(9), QStringLiteral("SET|1|0|0|0|-"));
        // December shows one loaded, one sold, 7.220 in sales, 1.000 (the margin 1220 less its VAT
        // 220) and 100 days.
        QCOMPARE(row(12), QStringLiteral("DIC|1|1|7.220|1.000|100"));
        // The row after the twelve months carries the year's sales, 7.220.
        QCOMPARE(chart.figuresGrid->item(12, 3)->text(), QStringLiteral("7.220"));
        // The car left in stock is valued at 6000 + 150 = 6150.
        QCOMPARE(chart.stockLabel->text(),
                 QStringLiteral("VALORE DELLO STOCK OGGI (ACQUISTO PIU' COSTI): € 6.150,00 - 1 VEICOLI IN STOCK"));
        QVERIFY(chart.chartView->chart()->series().size() == 3);
        // The vehicles' axis steps by whole vehicles: no tick at 0.5 labelled "0".
        const auto* vehicles = qobject_cast<QValueAxis*>(chart.chartView->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(vehicles);
        // The distance between ticks must be a whole number of vehicles.
        const double step = (vehicles->max() - vehicles->min()) / (vehicles->tickCount() - 1);
        QCOMPARE(step, std::round(step));
        QTest::mouseClick(chart.printButton, Qt::LeftButton);
        // The printed window is identified by its objectName, "Andamento".
        QCOMPARE(printer.printed, QStringList{QStringLiteral("Andamento")});
    }

    // The sale window offers the VAT treatment the purchase allows: a vehicle bought with
    // deductible VAT is offered 22% and the margin scheme chosen is refused with a message; one
    // with no purchase keeps the usual choice with a warning.
    void saleTreatment_data()
    {
        QTest::addColumn<int>("kind"); // -1: no purchase
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("marginRefused");
        QTest::newRow("no purchase") << -1 << QStringLiteral("MARGINE")
                                     << QStringLiteral(
                                            "IN STOCK DA 100 GIORNI - NESSUN ACQUISTO REGISTRATO: CONTROLLARE IL "
                                            "TRATTAMENTO IVA")
                                     << false;
        QTest::newRow("from a private person") << int(PurchaseKind::Private) << QStringLiteral("MARGINE")
                                               << QStringLiteral("IN STOCK DA 100 GIORNI") << false;
        QTest::newRow("from a margin dealer") << int(PurchaseKind::Margin) << QStringLiteral("MARGINE")
                                              << QStringLiteral("IN STOCK DA 100 GIORNI") << false;
        QTest::newRow("with deductible VAT")
            << int(PurchaseKind::DeductibleVat) << QStringLiteral("IVA22")
            << QStringLiteral("IN STOCK DA 100 GIORNI - ACQUISTATO CON IVA DETRAIBILE: VENDITA CON IVA 22%") << true;
    }
    void saleTreatment()
    {
        QFETCH(int, kind);
        QFETCH(QString, offered);
        QFETCH(QString, status);
        QFETCH(bool, marginRefused);
        open(DbBackend::Sqlite);
        // A purchase is recorded only for rows whose kind is not −1.
        if (kind >= 0)
            recordPurchase(m_dealer.usedCar, PurchaseKind(kind));
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        QCOMPARE(sale.vatBox->currentData().toString(), offered);
        QCOMPARE(sale.statusLabel->text(), status);
        // The user picks the margin scheme.
        sale.vatBox->setFocus();
        const int margin = sale.vatBox->findData(QStringLiteral("MARGINE"));
        sale.vatBox->setCurrentIndex(margin);
        // The margin scheme is picked and activated as a user would pick it.
        emit sale.vatBox->activated(margin);
        // After a deductible-VAT purchase, the box returns to IVA22 and shows MarginRefusedMessage
        // followed by a period.
        QCOMPARE(sale.vatBox->currentData().toString(),
                 marginRefused ? QStringLiteral("IVA22") : QStringLiteral("MARGINE"));
        QCOMPARE(seam.messages, marginRefused ? QStringList{MarginRefusedMessage() + u'.'} : QStringList());
    }
};

// A full application is created, since these tests show widgets.
QTEST_MAIN(PurchaseWindowTest)
#include "tst_purchasewindow.moc"
