// The sale window and what the other windows show of a sale, on real widgets: the vehicle form's
// sold mark and days in stock, the list's mark, the refused delete, the client register's
// invoice boxes, the company header's choices and the list of vehicles long in stock.
#include "../printing/PdfReadBack.h"
#include "../shell/SessionFixture.h"
#include "InvoiceSchema.h"
#include "SaleFixture.h"
#include "TestClock.h"
#include "core/company/CompanyHeader.h"
#include "core/printing/PrintLayer.h"
#include "core/sales/Sale.h"
#include "core/shell/TableChanges.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/sales/BuyerList.h"
#include "gui/sales/SaleWindow.h"
#include "gui/sales/StockAgeWindow.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"
#include "gui/vehicles/VehicleList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

using namespace SaleFixture;

namespace {

// Fixed sale day; the clock and the session both start from it, so the expected stock-day counts
// and every "13/12/2026" in the checked texts depend on this date.
const QDate SaleDay(2026, 12, 13);
// The warning of a vehicle whose purchase is not recorded.
const QString NoPurchase = QStringLiteral(" - NESSUN ACQUISTO REGISTRATO: CONTROLLARE IL TRATTAMENTO IVA");

// Waits until the window is active, so the key clicks and the focus checks that follow reach it; a
// failed QVERIFY here returns only from this helper, though the failure is still recorded.
void show(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Types the plate into the form's search box and presses Return, which is what starts the search;
// the tests then read the found vehicle's fields.
void search(VehicleForm& form, const QString& plate)
{
    form.searchBox->setFocus();
    QTest::keyClicks(form.searchBox, plate);
    QTest::keyClick(form.searchBox, Qt::Key_Return);
}

// Searches buyers with the typed text and requires exactly one row, so the tests can read the
// chosen client from sale.buyer() without ambiguity.
void chooseBuyer(SaleWindow& sale, const QString& text)
{
    sale.searchBox->setFocus();
    QTest::keyClicks(sale.searchBox, text);
    QTest::mouseClick(sale.searchButton, Qt::LeftButton);
    QCOMPARE(sale.buyers()->rowCount(), 1);
}

// Flattens the read-back PDF into its line texts, so a test can match whole lines with contains()
// or join them to match text that wraps across lines.
QStringList pdfLines(const QString& pdf)
{
    QStringList texts;
    for (const PdfReadBack::Line& line : PdfReadBack::ReadLines(pdf))
        texts << line.text;
    return texts;
}

// Linear scan of the form's vehicle list by plate; returns -1 when the plate is not listed.
int rowOfPlate(VehicleForm& form, const QString& plate)
{
    for (int row = 0; row < form.vehicleList()->rowCount(); ++row)
        if (form.vehicleList()->plateAt(row) == plate)
            return row;
    return -1;
}

} // namespace

// Each test calls open() first with the backend it needs, so every test starts from the fixture's
// dealer data at noon of SaleDay, with its own archive folder and an empty record of opened
// documents.
class SaleWindowTest final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    // Starts at noon on SaleDay; open() sets it back there, because clockCrossesTheNewYear moves
    // it.
    TestClock m_clock{QDateTime(SaleDay, QTime(12, 0))};
    // Filled by StartSaleSession with the keys of the fixture's records: usedCar, newCar,
    // privateClient and company are the ones these tests use.
    Dealer m_dealer;
    // Archive folder handed to StartSaleSession; the tests build the expected XML paths from it
    // and list its files.
    std::unique_ptr<QTemporaryDir> m_folder;
    PdfReadBack::RecordingViewer m_viewer; // the documents printed, in place of the PDF viewer

    // The recorder is emptied before it is installed, so each test counts only the documents it
    // opened itself.
    void open(DbBackend backend)
    {
        m_viewer.opened.clear();
        Seam<PdfViewer>::install(&m_viewer);
        m_clock.set(QDateTime(SaleDay, QTime(12, 0)));
        StartSaleSession(backend, SaleDay, m_db, m_dealer, m_folder);
    }

    // Shared data function: one row per test database, so a test using it runs once on each
    // backend.
    static void perBackend()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }

private slots:
    // Applied once for the whole run, so the exact sizes and geometries compared in
    // clientInvoiceBoxes are those of the themed layout.
    void initTestCase() { Theme::apply(); }
    // Removes the recording viewer after each test, so no document opened later lands in this
    // test's recorder.
    void cleanup() { Seam<PdfViewer>::install(nullptr); }

    // A used car sold to a private person under the margin scheme: the window finds the buyer,
    // records the sale, opens the courtesy copy and tells where the XML is; the vehicle form
    // that shows the car, told of the sale, marks it sold in its fields and in its list, and
    // will not delete it.
    void sellUsedCarToPrivatePerson_data() { perBackend(); }
    void sellUsedCarToPrivatePerson()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        RecordingSeam seam;
        VehicleForm form;
        show(form);
        search(form, QStringLiteral("FG652NY"));
        // Before the sale the form counts days in stock and its sold label is empty.
        QCOMPARE(form.stockDaysLabel->text(), QStringLiteral("IN STOCK DA 100 GIORNI"));
        QCOMPARE(form.soldLabel->text(), QString());

        // The form is the parent, which is how it hears of the sale once the window closes.
        SaleWindow sale(m_dealer.usedCar, &form);
        show(sale);
        QCOMPARE(sale.plateBox->text(), QStringLiteral("FG652NY"));
        QCOMPARE(sale.descriptionBox->text(), QStringLiteral("FIAT PANDA 1.2 EASY"));
        // The used car has no recorded purchase in the fixture, so the status carries the VAT
        // warning after the day count.
        QCOMPARE(sale.statusLabel->text(), QStringLiteral("IN STOCK DA 100 GIORNI") + NoPurchase);
        QCOMPARE(sale.dateBox->value(), SaleDay);
        QCOMPARE(sale.priceBox->text(), QStringLiteral("8500"));
        QCOMPARE(sale.vatBox->currentData().toString(), QStringLiteral("MARGINE"));
        // Under the margin scheme no VAT is split out: the total equals the typed price of 8500.
        QCOMPARE(sale.amountsLabel->text(), QStringLiteral("TOTALE € 8.500,00 - IVA NON ESPOSTA (REGIME DEL MARGINE)"));
        // Copy and credit note need an issued invoice, so both are off until the sale.
        QVERIFY(!sale.copyButton->isEnabled());
        QVERIFY(!sale.creditNoteButton->isEnabled());

        chooseBuyer(sale, QStringLiteral("rossi"));
        QCOMPARE(sale.buyer().toLongLong(), m_dealer.privateClient.toLongLong());
        QCOMPARE(sale.buyerLabel->text(),
                 QStringLiteral("ACQUIRENTE: ROSSI MARIO - C.F. RSSMRA70A01H501S - ROMA (RM)"));
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);

        // The first invoice's XML, progressive number 00001, written into the session folder.
        const QString file = m_folder->filePath(QStringLiteral("IT02456780713_00001.xml"));
        // One message only: the parts are joined with \r, and the path is shown with native
        // separators.
        QCOMPARE(seam.messages, QStringList{QStringLiteral("FATTURA N. 1 DEL 13/12/2026 REGISTRATA.\rIl file da "
                                                           "trasmettere al Sistema di Interscambio e'\r") +
                                            QDir::toNativeSeparators(file)});
        QFile xml(file);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        VERIFY_INVOICE_XML(xml.readAll());
        // Exactly one courtesy copy is opened, and it has a single page.
        QCOMPARE(m_viewer.opened.size(), 1);
        QCOMPARE(PdfReadBack::ReadInfo(m_viewer.opened.first()).value(QStringLiteral("Pages")), QStringLiteral("1"));
        const QStringList copy = pdfLines(m_viewer.opened.first());
        // These must each match a whole line of the copy.
        for (const QString& expected :
             {QStringLiteral("FATTURA N. 1 DEL 13/12/2026"), QStringLiteral("COPIA DI CORTESIA"),
              QStringLiteral("MARIO ROSSI"), QStringLiteral("C.F. RSSMRA70A01H501S"),
              QStringLiteral("Regime del margine – beni usati (art. 36 D.L. 41/1995)"), QStringLiteral("€ 8.500,00")})
            QVERIFY2(copy.contains(expected), qPrintable(expected + u'\n' + copy.join(u'\n')));
        // These may wrap or share a line with other text, so they are looked for in the joined
        // text.
        for (const QString& expected : {QStringLiteral("TARGA FG652NY"), QStringLiteral("IT02456780713_00001.xml"),
                                        QStringLiteral("art. 1, c. 3, D.Lgs. 127/2015")})
            QVERIFY2(copy.join(u' ').contains(expected), qPrintable(copy.join(u'\n')));
        // Printed before any sending, it does not say it was sent; the margin price is no taxable amount.
        for (const QString& absent : {QStringLiteral("trasmesso"), QStringLiteral("IMPONIBILE")})
            QVERIFY2(!copy.join(u' ').contains(absent), qPrintable(absent));
        // readAll already consumed the file, so it is rewound; the XML's reference uses a plain
        // hyphen where the PDF uses a dash.
        QVERIFY(xml.seek(0));
        QVERIFY(xml.readAll().contains(
            "<RiferimentoNormativo>Regime del margine - beni usati (art. 36 D.L. 41/1995)</RiferimentoNormativo>"));

        // Once sold, the price can no longer be issued again: sale off, copy and credit note on.
        QCOMPARE(sale.statusLabel->text(), QStringLiteral("VENDUTO: FATTURA N. 1 DEL 13/12/2026"));
        QVERIFY(!sale.saleButton->isEnabled());
        QVERIFY(sale.copyButton->isEnabled());
        QVERIFY(sale.creditNoteButton->isEnabled());
        // Closing with Accepted is what lets the parent form refresh its sold mark.
        sale.done(QDialog::Accepted);

        // The form's label carries the number with its year and the buyer's name.
        QCOMPARE(form.soldLabel->text(), QStringLiteral("FATTURA N. 1/2026 DEL 13/12/2026 - A ROSSI MARIO"));
        // The count is now fixed in the past tense: the stock time ended with the sale.
        QCOMPARE(form.stockDaysLabel->text(), QStringLiteral("RIMASTO IN STOCK 100 GIORNI"));
        const int row = rowOfPlate(form, QStringLiteral("FG652NY"));
        // The list keeps the sale date per row; the mark is a tooltip on column 1 rather than an
        // extra column, so the grid keeps its three columns.
        QCOMPARE(form.vehicleList()->soldAt(row), SaleDay);
        QCOMPARE(form.vehicleGrid->model()->index(row, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("VENDUTO IL 13/12/2026"));
        QCOMPARE(form.vehicleGrid->model()->columnCount(), 3);
        // The other fixture vehicle stays unsold: an invalid date means not sold.
        QVERIFY(!form.vehicleList()->soldAt(rowOfPlate(form, QStringLiteral("GA001AA"))).isValid());

        // An invoiced vehicle is kept: no question, nothing deleted.
        seam.messages.clear();
        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral(
                                    "IL VEICOLO NON PUO' ESSERE ELIMINATO: E' NOMINATO IN UNA FATTURA EMESSA, CHE VA "
                                    "CONSERVATA.")});
        // Both fixture vehicles remain.
        QCOMPARE(count(m_db, "VEICOLI"), 2);
        // A save of the form after the sale writes no row another workstation changed.
        seam.messages.clear();
        // Editing and saving the form must raise no conflict message and must not overwrite
        // DVENDITA, which the sale wrote outside the form.
        Controls::setTextOf(form.txtFields[6], QStringLiteral("CONSEGNATA"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.usedCar, u"NOTEE").toString(), QStringLiteral("CONSEGNATA"));
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.usedCar, u"DVENDITA").toDate(), SaleDay);
    }

    // A window opened on the last minute of the year and used two days later dates and numbers
    // its invoice on the day of the sale; a date typed then is not "after today".
    void clockCrossesTheNewYear()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        // Both windows are built at 23:59 on 31 December, so their date boxes default to that day.
        m_clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        SaleWindow first(m_dealer.usedCar);
        SaleWindow second(m_dealer.newCar);
        QCOMPARE(first.dateBox->value(), QDate(2026, 12, 31));
        // The clock moves to 2 January before either sale is made.
        m_clock.set(QDateTime(QDate(2027, 1, 2), QTime(9, 30)));

        chooseBuyer(first, QStringLiteral("rossi"));
        QTest::mouseClick(first.saleButton, Qt::LeftButton);
        // The invoice takes the clock's day at the moment of the sale, not the 31/12 still in the
        // box, so it is both dated and numbered in 2027.
        QCOMPARE(stored(m_db, "FATTURE", 1, u"DATA").toDate(), QDate(2027, 1, 2));
        QCOMPARE(stored(m_db, "FATTURE", 1, u"ANNO").toInt(), 2027);
        QCOMPARE(first.statusLabel->text(), QStringLiteral("VENDUTO: FATTURA N. 1 DEL 02/01/2027"));

        chooseBuyer(second, QStringLiteral("trasporti"));
        // Setting the box to the new today must not be refused as a future date; the second
        // invoice continues the 2027 sequence as number 2.
        second.dateBox->setValue(QDate(2027, 1, 2));
        seam.messages.clear();
        QTest::mouseClick(second.saleButton, Qt::LeftButton);
        QCOMPARE(second.statusLabel->text(), QStringLiteral("VENDUTO: FATTURA N. 2 DEL 02/01/2027"));
    }

    // A price typed the Italian way is the amount it says: "." between the thousands. What will
    // be invoiced shows before anything is stored; a text that is no amount is refused.
    void priceTypedTheItalianWay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A row with 0 expects the sale to be refused and no invoice stored.
        QTest::addColumn<qint64>("euros"); // 0: refused
        QTest::newRow("thousands") << QStringLiteral("16.800") << QStringLiteral("16.800,00") << qint64(16800);
        QTest::newRow("thousands and cents")
            << QStringLiteral("16.800,5") << QStringLiteral("16.800,50") << qint64(16800);
        QTest::newRow("plain") << QStringLiteral("9500") << QStringLiteral("9.500,00") << qint64(9500);
        // A point not followed by three digits is no grouping, so the text is left as typed and
        // the sale must refuse it.
        QTest::newRow("a point that groups nothing") << QStringLiteral("16.8") << QStringLiteral("16.8") << qint64(0);
    }
    void priceTypedTheItalianWay()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, euros);
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        chooseBuyer(sale, QStringLiteral("rossi"));
        sale.priceBox->setFocus();
        sale.priceBox->selectAll();
        QTest::keyClicks(sale.priceBox, typed);
        // Leaving the box with Tab is what reformats the typed text.
        QTest::keyClick(sale.priceBox, Qt::Key_Tab);
        QCOMPARE(sale.priceBox->text(), shown);
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        if (euros == 0) {
            QCOMPARE(seam.messages, QStringList{QStringLiteral(
                                        "LA FATTURA NON E' STATA EMESSA:\rIL PREZZO \"16.8\" NON E' UN IMPORTO: "
                                        "scrivere il punto tra le migliaia e la virgola prima dei decimali (es. "
                                        "16.800,00).")});
            QCOMPARE(count(m_db, "FATTURE"), 0);
            return;
        }
        // Integer division by Scale drops the cents, so 16.800,50 compares as 16800.
        QCOMPARE(stored(m_db, "FATTURE", 1, u"TOTALE").value<Amount>().units / Amount::Scale, euros);
    }

    // The vehicle form's price takes the thousands the same way.
    void vehiclePriceTypedTheItalianWay()
    {
        // The vehicle form's price parses the same way; what is stored is checked exactly, with no
        // cents.
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        VehicleForm form;
        show(form);
        search(form, QStringLiteral("FG652NY"));
        form.priceBox->setFocus();
        form.priceBox->selectAll();
        QTest::keyClicks(form.priceBox, QStringLiteral("16.800"));
        QTest::keyClick(form.priceBox, Qt::Key_Tab);
        QCOMPARE(form.priceBox->text(), QStringLiteral("16.800,00"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList());
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.usedCar, u"PREZZO").value<Amount>(), Amount{16800 * Amount::Scale});
    }

    // On a sold vehicle the keyboard rests on "FINE": a stray Enter prints nothing. The vehicle
    // form's sold label keeps the invoice number whole, also beside a long buyer name.
    void soldVehicleWindowAndLabel()
    {
        open(DbBackend::Sqlite);
        // A long company name, so the sold label must fit the label's width, while the full text
        // goes to the tooltip.
        m_db.exec(QStringLiteral("UPDATE CLIENTI SET RagioneSociale = 'AUTOTRASPORTI E LOGISTICA MERIDIONALE DAUNIA "
                                 "SRL' WHERE PIVA = '09876543217'"));
        RecordingSeam seam;
        SaleRequest request;
        request.vehicle = m_dealer.usedCar;
        request.client = m_dealer.company;
        request.date = SaleDay;
        request.price = Amount{8500 * Amount::Scale};
        request.treatment = VatTreatment::Margin;
        request.payment = QStringLiteral("MP05");
        // The sale is recorded directly, without a window, so the window below opens on an already
        // sold vehicle.
        QCOMPARE(RecordSale(m_db, request, Session().ArchivePath).kind, SaleOutcome::Done);
        {
            SaleWindow sale(m_dealer.usedCar);
            show(sale);
            // On a sold vehicle the initial focus is the close button, so Return closes the window
            // instead of printing a copy.
            QCOMPARE(QApplication::focusWidget(), sale.closeButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(m_viewer.opened, QStringList());
        }
        VehicleForm form;
        show(form);
        search(form, QStringLiteral("FG652NY"));
        const QString label = form.soldLabel->text();
        QVERIFY2(label.startsWith(QStringLiteral("FATTURA N. 1/2026 DEL 13/12/2026 - A AUTOTRASPORTI")),
                 qPrintable(label));
        // The shown text, however it is shortened, must fit inside the label's contents rectangle.
        QVERIFY(QFontMetrics(form.soldLabel->font()).horizontalAdvance(label) <=
                form.soldLabel->contentsRect().width());
        QCOMPARE(form.soldLabel->toolTip(), QStringLiteral("VENDUTO CON FATTURA N. 1/2026 DEL 13/12/2026 A "
                                                           "AUTOTRASPORTI E LOGISTICA MERIDIONALE DAUNIA SRL"));
    }

    // The file gone right after the sale (its name not given, a folder cleaned): the window says
    // one thing, that the invoice is stored; it claims no file was missing and rewritten.
    void oneMessageAfterTheSale()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        chooseBuyer(sale, QStringLiteral("rossi"));
        const QString file = m_folder->filePath(QStringLiteral("IT02456780713_00001.xml"));
        // Deletes the XML file as soon as the FATTURE table is announced as changed, that is
        // during the sale, after the invoice row is stored.
        const QMetaObject::Connection lost =
            connect(&Changes(), &TableChanges::changed, this, [&](const QString& table) {
                if (table == QLatin1String("FATTURE"))
                    QFile::remove(file);
            });
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        // Disconnected right after the click, so later changes in the test delete nothing.
        disconnect(lost);
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY(seam.messages.first().startsWith(QStringLiteral("FATTURA N. 1 DEL 13/12/2026 REGISTRATA.")));
    }

    // A buyer with a wide address and a name of another alphabet: every text of the courtesy copy
    // stays inside its box, and the name reads as the XML spells it.
    void courtesyCopyOfWideTexts()
    {
        open(DbBackend::Sqlite);
        // An address of "VIA " followed by 46 W characters, a Cyrillic first name and a Polish
        // surname for the private client.
        m_db.exec(QStringLiteral("UPDATE %1 SET Indirizzo = 'VIA %2', Nome = 'Жанна', Cognome = 'Łukasiewicz' "
                                 "WHERE Cognome = 'ROSSI'")
                      .arg(reference(m_db, "CLIENTI"), QString(46, u'W')));
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        // The buyer is found by fiscal code, since the surname no longer reads as before.
        chooseBuyer(sale, QStringLiteral("RSSMRA"));
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        QCOMPARE(m_viewer.opened.size(), 1);
        QFile xml(m_folder->filePath(QStringLiteral("IT02456780713_00001.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray bytes = xml.readAll();
        VERIFY_INVOICE_XML(bytes);
        // The XML spells the names in plain Latin letters, and the PDF must print the same
        // spellings.
        QVERIFY(bytes.contains("<Nome>Zhanna</Nome>"));
        QVERIFY(bytes.contains("<Cognome>Lukasiewicz</Cognome>"));
        const QList<PdfReadBack::Word> words = PdfReadBack::ReadWords(m_viewer.opened.first());
        QVERIFY(PdfReadBack::FindWord(words, QStringLiteral("Zhanna")));
        QVERIFY(PdfReadBack::FindWord(words, QStringLiteral("Lukasiewicz")));
        // The buyer's box ends 1 cm from the right edge of the sheet; its texts stay 0.2 cm inside.
        const auto address = PdfReadBack::FindWord(words, QStringLiteral("VIA"));
        // Ensures the address was printed at all; the loop then bounds each run of W's, which may
        // wrap into several words.
        QVERIFY(address);
        for (const PdfReadBack::Word& word : words)
            if (word.text.startsWith(QStringLiteral("WWW")))
                QVERIFY2(word.xMax <= 19.8 + PdfReadBack::kTolerance, qPrintable(QString::number(word.xMax)));
    }

    // FINE with a buyer chosen and no invoice issued asks: SI issues it and closes, NO closes
    // without it, ANNULLA stays. Without a buyer it closes without a word.
    void closeBeforeTheInvoice_data()
    {
        QTest::addColumn<bool>("buyer");
        // Reply fed to the question: 1 is SI, 2 is NO, 3 is ANNULLA; the row without a buyer never
        // asks, so its 0 is not used.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("invoices");
        QTest::newRow("no buyer") << false << 0 << true << 0;
        QTest::newRow("buyer, SI") << true << 1 << true << 1;
        QTest::newRow("buyer, NO") << true << 2 << true << 0;
        QTest::newRow("buyer, ANNULLA") << true << 3 << false << 0;
    }
    void closeBeforeTheInvoice()
    {
        QFETCH(bool, buyer);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, invoices);
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        // The reply is queued before the click that asks the question.
        seam.replies = {qint16(answer)};
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        if (buyer)
            chooseBuyer(sale, QStringLiteral("RSSMRA"));
        // Counts the finished signals, so that a close is seen whichever way it happened.
        QSignalSpy finished(&sale, &QDialog::finished);
        QTest::mouseClick(sale.closeButton, Qt::LeftButton);
        // value(0) gives an empty string when no message was shown, which is what the row without
        // a buyer expects.
        QCOMPARE(seam.messages.value(0), buyer ? QStringLiteral("LA FATTURA NON E' STATA EMESSA.\rEMETTERE LA "
                                                                "FATTURA ORA?")
                                               : QString());
        QCOMPARE(finished.count(), closed ? 1 : 0);
        QCOMPARE(count(m_db, "FATTURE"), invoices);
    }

    // A new car sold with VAT to a company: 22% split out of the price typed.
    void sellNewCarToCompany()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.newCar);
        show(sale);
        // A new car defaults to 22% VAT, and the price is taken as VAT-included: 21900 / 1.22 =
        // 17950.82 taxable, and 21900 - 17950.82 = 3949.18 VAT.
        QCOMPARE(sale.vatBox->currentData().toString(), QStringLiteral("IVA22"));
        QCOMPARE(sale.amountsLabel->text(),
                 QStringLiteral("IMPONIBILE € 17.950,82 - IVA 22% € 3.949,18 - TOTALE € 21.900,00"));
        chooseBuyer(sale, QStringLiteral("dauni"));
        // The payment method is chosen by its code, not by its row in the combo.
        sale.paymentBox->setCurrentIndex(sale.paymentBox->findData(QStringLiteral("MP08")));
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QFile xml(m_folder->filePath(QStringLiteral("IT02456780713_00001.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray bytes = xml.readAll();
        VERIFY_INVOICE_XML(bytes);
        QVERIFY(bytes.contains("<ImponibileImporto>17950.82</ImponibileImporto>"));
        QVERIFY(bytes.contains("<Imposta>3949.18</Imposta>"));
        QVERIFY(bytes.contains("<ModalitaPagamento>MP08</ModalitaPagamento>"));
        QVERIFY(bytes.contains("<Denominazione>TRASPORTI DAUNI S.R.L.</Denominazione>"));
    }

    // The checks speak before anything is stored; the window keeps what was typed.
    void refusedSale()
    {
        open(DbBackend::Sqlite);
        // No fiscal code and a province that is not two letters, so two checks fail together.
        m_db.exec(
            QStringLiteral("UPDATE CLIENTI SET CodiceFiscale = NULL, Provincia = 'ROMA' WHERE Cognome = 'ROSSI'"));
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        // The first click, with no buyer chosen, is refused on the buyer alone; takeFirst clears
        // it before the next check.
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        QCOMPARE(seam.messages.takeFirst(), QStringLiteral("LA FATTURA NON E' STATA EMESSA:\rSCEGLIERE L'ACQUIRENTE"));
        chooseBuyer(sale, QStringLiteral("MARIO"));
        sale.priceBox->setText(QStringLiteral("8.000,00"));
        QTest::mouseClick(sale.saleButton, Qt::LeftButton);
        // Both failures arrive in a single message, each on its own \r-separated line.
        QCOMPARE(seam.messages, QStringList{QStringLiteral(
                                    "LA FATTURA NON E' STATA EMESSA:\rMANCA IL CODICE FISCALE DELL'ACQUIRENTE (O "
                                    "LA PARTITA IVA, SE E' UN'AZIENDA)\rLA PROVINCIA DELL'ACQUIRENTE DEVE ESSERE "
                                    "DI 2 LETTERE (ES. RM)")});
        QCOMPARE(count(m_db, "FATTURE"), 0);
        // Refused before anything is stored: no invoice row and no file in the folder.
        QCOMPARE(documentFiles(), QStringList());
        // Typed price, chosen buyer and the enabled button all survive the refusal.
        QCOMPARE(sale.priceBox->text(), QStringLiteral("8.000,00"));
        QCOMPARE(sale.buyer().toLongLong(), m_dealer.privateClient.toLongLong());
        QVERIFY(sale.saleButton->isEnabled());
    }

    // The credit note from the window of a sold vehicle: asked first, then the vehicle is back
    // for sale.
    void creditNote()
    {
        open(DbBackend::Sqlite);
        SaleRequest request;
        request.vehicle = m_dealer.usedCar;
        request.client = m_dealer.company;
        request.date = SaleDay;
        request.price = Amount{8500 * Amount::Scale};
        request.treatment = VatTreatment::Margin;
        request.payment = QStringLiteral("MP05");
        // Sold to the company directly, so the window opens already showing the invoice.
        QCOMPARE(RecordSale(m_db, request, Session().ArchivePath).kind, SaleOutcome::Done);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        QCOMPARE(sale.statusLabel->text(), QStringLiteral("VENDUTO: FATTURA N. 1 DEL 13/12/2026"));
        QCOMPARE(sale.buyerLabel->text(),
                 QStringLiteral("ACQUIRENTE: TRASPORTI DAUNI S.R.L. - P.IVA 09876543217 - ROMA (RM)"));
        // The price of an invoiced vehicle cannot be edited.
        QVERIFY(!sale.priceBox->isEnabled());

        // Reprints the courtesy copy of the stored invoice.
        QTest::mouseClick(sale.copyButton, Qt::LeftButton);
        QCOMPARE(m_viewer.opened.size(), 1);

        // Reply 2 declines the credit note: the question is shown, and nothing new is stored.
        seam.replies = {2};
        QTest::mouseClick(sale.creditNoteButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral(
                                    "EMETTO LA NOTA DI CREDITO CHE STORNA LA FATTURA N. 1 DEL 13/12/2026?\rIl veicolo "
                                    "tornera' disponibile.")});
        QCOMPARE(count(m_db, "FATTURE"), 1);

        seam.messages.clear();
        // With no reply queued the second click goes through: the question and then the
        // confirmation make two messages.
        QTest::mouseClick(sale.creditNoteButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 2);
        QVERIFY2(seam.messages[1].startsWith(QStringLiteral(
                     "NOTA DI CREDITO N. 1/NC DEL 13/12/2026 REGISTRATA: IL VEICOLO E' DI NUOVO DISPONIBILE.")),
                 qPrintable(seam.messages[1]));
        // The credit note's copy is the second document opened.
        QCOMPARE(m_viewer.opened.size(), 2);
        QVERIFY(pdfLines(m_viewer.opened.last())
                    .contains(QStringLiteral("STORNO TOTALE DELLA FATTURA N. 1 DEL 13/12/2026")));
        // The credit note's XML continues the file numbering at 00002.
        QFile xml(m_folder->filePath(QStringLiteral("IT02456780713_00002.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        VERIFY_INVOICE_XML(xml.readAll());
        // The vehicle no longer points to an invoice, so it is back for sale, as the status and
        // buttons show.
        QVERIFY(stored(m_db, "VEICOLI", m_dealer.usedCar, u"ID_FATTURA").isNull());
        QCOMPARE(sale.statusLabel->text(), QStringLiteral("IN STOCK DA 100 GIORNI") + NoPurchase);
        QVERIFY(sale.saleButton->isEnabled());
        QVERIFY(!sale.creditNoteButton->isEnabled());
    }

    // A buyer not yet in the register is added there from the sale window and chosen.
    void newBuyerThroughTheRegister()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        SaleWindow sale(m_dealer.usedCar);
        show(sale);
        // ModalScript runs this on the modal dialog the next click opens; the register must be the
        // dialog that appears.
        ModalScript script({[](QDialog* dialog) {
            auto* clients = qobject_cast<ClientRegisterForm*>(dialog);
            QVERIFY(clients);
            QTest::mouseClick(clients->newButton, Qt::LeftButton);
            // Pairs of an index into the register's txtFields and the text put there, including
            // the fiscal code that the sale's checks need.
            const std::pair<int, const char*> typed[] = {
                {16, "GRECO"}, {2, "MARIA"}, {17, "VIA NAPOLI 3"},    {3, "BARI"},
                {0, "70121"},  {12, "BA"},   {22, "GRCMRA93B51A662X"}};
            for (const auto& [box, text] : typed)
                Controls::setTextOf(clients->txtFields[size_t(box)], QString::fromLatin1(text));
            QTest::mouseClick(clients->saveButton, Qt::LeftButton);
            QTest::mouseClick(clients->closeButton, Qt::LeftButton);
        }});
        QTest::mouseClick(sale.newClientButton, Qt::LeftButton);
        QVERIFY(script.done());
        // After the register closes, the sale window holds the new client as its buyer.
        QVERIFY(!sale.buyer().isNull());
        QCOMPARE(stored(m_db, "CLIENTI", sale.buyer(), u"Cognome").toString(), QStringLiteral("GRECO"));
        QVERIFY2(sale.buyerLabel->text().startsWith(QStringLiteral("ACQUIRENTE: GRECO MARIA")),
                 qPrintable(sale.buyerLabel->text()));
    }

    // "FATTURA ELETTRONICA" opens the sale of the vehicle shown, once it is stored as shown.
    void saleButtonOfTheVehicleForm()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        VehicleForm form;
        show(form);
        // With no vehicle shown the button only explains.
        QTest::mouseClick(form.invoiceButton, Qt::LeftButton);
        QCOMPARE(seam.messages.takeFirst(),
                 QStringLiteral("NESSUN VEICOLO E' MOSTRATO: CERCARE IL VEICOLO DA VENDERE."));
        search(form, QStringLiteral("GA001AA"));
        // An unsaved edit blocks the sale until it is saved.
        Controls::setTextOf(form.txtFields[6], QStringLiteral("NON ANCORA SALVATO"));
        QTest::mouseClick(form.invoiceButton, Qt::LeftButton);
        QCOMPARE(seam.messages.takeFirst(),
                 QStringLiteral("IL VEICOLO HA MODIFICHE NON SALVATE: PREMERE SALVA PRIMA DI VENDERLO."));
        // The field is emptied again, so the form no longer differs from the stored row and the
        // sale window may open.
        Controls::setTextOf(form.txtFields[6], QString());
        QString plate;
        ModalScript script({[&](QDialog* dialog) {
            auto* sale = qobject_cast<SaleWindow*>(dialog);
            QVERIFY(sale);
            plate = sale->plateBox->text();
            QTest::mouseClick(sale->closeButton, Qt::LeftButton);
        }});
        QTest::mouseClick(form.invoiceButton, Qt::LeftButton);
        QVERIFY(script.done());
        QCOMPARE(plate, QStringLiteral("GA001AA"));
        // A clean form opens the sale without any message.
        QCOMPARE(seam.messages, QStringList());
    }

    // The vehicles in stock over a number of days; a double click shows one in the form.
    void vehiclesLongInStock()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        VehicleForm form;
        show(form);
        ModalScript script({[](QDialog* dialog) {
            auto* stock = qobject_cast<StockAgeWindow*>(dialog);
            QVERIFY(stock);
            // Defaults to 90 days: only the vehicle in stock for 100 days is listed, its day count
            // in column 3.
            QCOMPARE(stock->daysBox->value(), 90);
            QCOMPARE(stock->stock()->rowCount(), 1);
            QCOMPARE(stock->stockGrid->model()->index(0, 0).data().toString(), QStringLiteral("FG652NY"));
            QCOMPARE(stock->stockGrid->model()->index(0, 3).data().toString(), QStringLiteral("100"));
            // Lowering the limit to 5 days and searching again adds the vehicle in stock for 10
            // days as row 1.
            stock->daysBox->setValue(5);
            QTest::mouseClick(stock->searchButton, Qt::LeftButton);
            QCOMPARE(stock->stock()->rowCount(), 2);
            QCOMPARE(stock->stockGrid->model()->index(1, 0).data().toString(), QStringLiteral("GA001AA"));
            // A double click on any cell of that row loads its vehicle into the form that opened
            // the list.
            emit stock->stockGrid->doubleClicked(stock->stockGrid->model()->index(1, 1));
        }});
        QTest::mouseClick(form.stockAgeButton, Qt::LeftButton);
        QVERIFY(script.done());
        QCOMPARE(Controls::textOf(form.txtFields[1]), QStringLiteral("GA001AA"));
        QCOMPARE(form.stockDaysLabel->text(), QStringLiteral("IN STOCK DA 10 GIORNI"));
    }

    // The client register's recipient code and certified e-mail, under its commands and after
    // them in the Tab order.
    void clientInvoiceBoxes()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        ClientRegisterForm form;
        show(form);
        // Exact size and geometry under the applied theme: the new boxes sit under the commands.
        QCOMPARE(form.size(), QSize(806, 462));
        QCOMPARE(form.txtFields[23]->geometry(), QRect(79, 428, 113, 24));
        form.privacyButton->setFocus();
        // Tab order goes from the privacy button to the recipient code, then to the certified
        // e-mail.
        QTest::keyClick(form.privacyButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.txtFields[23]);
        QTest::keyClick(form.txtFields[23], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.txtFields[24]);

        QTest::mouseClick(form.newButton, Qt::LeftButton);
        Controls::setTextOf(form.txtFields[16], QStringLiteral("NERI"));
        form.txtFields[23]->setFocus();
        // Eight lower-case characters are typed; what is stored is upper-cased and cut to seven,
        // as "ABC1234".
        QTest::keyClicks(form.txtFields[23], QStringLiteral("abc1234x"));
        Controls::setTextOf(form.txtFields[24], QStringLiteral("neri@pec.example.it"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QSqlQuery row = m_db.exec(QStringLiteral("SELECT CodiceDestinatario, PEC FROM %1 WHERE Cognome = 'NERI'")
                                      .arg(reference(m_db, "CLIENTI")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("ABC1234"));
        // The certified e-mail is stored as typed, in lower case.
        QCOMPARE(row.value(1).toString(), QStringLiteral("neri@pec.example.it"));
    }

    // The header's tax regime and privacy form: a new header starts with RF01 and the notice
    // under the Regulation; one stored before the choice existed keeps the earlier form.
    void headerChoices()
    {
        open(DbBackend::Sqlite);
        RecordingSeam seam;
        {
            // Opened on the fixture's existing header: with no regime stored it offers RF01, and
            // its privacy form stays unchecked.
            CompanyHeaderForm stored;
            QCOMPARE(stored.taxRegimeCombo->currentData().toString(), QStringLiteral("RF01"));
            QVERIFY(!stored.privacyNoticeCheck->isChecked());
            stored.taxRegimeCombo->setCurrentIndex(stored.taxRegimeCombo->findData(QStringLiteral("RF17")));
            QTest::mouseClick(stored.saveButton, Qt::LeftButton);
        }
        QSqlQuery header =
            m_db.exec(QStringLiteral("SELECT RegimeFiscale, PrivacyGDPR FROM ") + reference(m_db, "intesta"));
        QVERIFY(header.next());
        QCOMPARE(header.value(0).toString(), QStringLiteral("RF17"));
        // Saving the regime leaves the privacy column NULL: the earlier form is kept.
        QVERIFY(header.isNull(1));
        // Only the regimes the invoices are written right for are offered; a flat-rate regime
        // stored by an earlier version shows as it is.
        m_db.exec(QStringLiteral("UPDATE %1 SET RegimeFiscale = 'RF19'").arg(reference(m_db, "intesta")));
        {
            CompanyHeaderForm earlier;
            QStringList offered;
            for (int i = 0; i < earlier.taxRegimeCombo->count(); ++i)
                offered << earlier.taxRegimeCombo->itemData(i).toString();
            // Four codes are offered; the RF19 stored directly is among them and shows as not
            // handled.
            QCOMPARE(offered, (QStringList{QStringLiteral("RF01"), QStringLiteral("RF14"), QStringLiteral("RF17"),
                                           QStringLiteral("RF19")}));
            QCOMPARE(earlier.taxRegimeCombo->currentText(), QStringLiteral("RF19 - NON GESTITO PER LE FATTURE"));
        }

        // With no header row the form starts fresh: RF01, and the privacy box checked.
        m_db.exec(QStringLiteral("DELETE FROM ") + reference(m_db, "intesta"));
        {
            CompanyHeaderForm fresh;
            QCOMPARE(fresh.taxRegimeCombo->currentData().toString(), QStringLiteral("RF01"));
            QVERIFY(fresh.privacyNoticeCheck->isChecked());
            Controls::setTextOf(fresh.txtFields[1], QStringLiteral("NUOVA DITTA"));
            QTest::mouseClick(fresh.saveButton, Qt::LeftButton);
        }
        header = m_db.exec(QStringLiteral("SELECT RegimeFiscale, PrivacyGDPR FROM ") + reference(m_db, "intesta"));
        QVERIFY(header.next());
        QCOMPARE(header.value(0).toString(), QStringLiteral("RF01"));
        // Saving the new header stores the privacy choice as 1.
        QCOMPARE(header.value(1).toInt(), 1);
    }

private:
    // Files in the session's archive folder; an empty list shows that no XML was written.
    QStringList documentFiles() const { return QDir(m_folder->path()).entryList(QDir::Files); }
};

QTEST_MAIN(SaleWindowTest)
#include "tst_salewindow.moc"
