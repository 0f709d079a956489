// The register of documents on real widgets: the year's documents newest first, the filters,
// receipts imported through the open-file dialog, a rejected invoice sent again, a lost file
// written again, and the register exported and read back by openpyxl.
#include "../printing/SheetReadBack.h"
#include "../shell/SessionFixture.h"
#include "InvoiceSchema.h"
#include "SaleFixture.h"
#include "TestClock.h"
#include "core/printing/PrintLayer.h"
#include "core/sales/Receipts.h"
#include "core/sales/Sale.h"
#include "gui/photos/OpenFileDialog.h"
#include "gui/sales/DocumentRegisterWindow.h"
#include "gui/ui/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

using namespace SaleFixture;

namespace {

// The one day that every sale, the credit note and the clock use, so document numbers, the dates
// in messages and the exported year all follow from it.
const QDate SaleDay(2026, 12, 13);

// Stands in for the open-file dialog while it lives. The constructor installs it through the seam
// and the destructor puts nullptr back. Copying and moving are disabled because the seam holds
// this very address.
class ChosenFiles final : public OpenFileDialog {
public:
    ChosenFiles() { Seam<OpenFileDialog>::install(this); }
    ~ChosenFiles() override { Seam<OpenFileDialog>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(ChosenFiles)

    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    // Every multi-file request gets the preset list, whatever it asks for; the single-file form
    // always gets an empty name.
    QStringList GetOpenFileNames(QWidget*, const QString&, const QString&, const QString&) override { return files; }

    QStringList files;
};

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the shown text of one column from the grid's model as it stands, so the window's order and
// filters are part of what is compared.
QStringList column(const DocumentRegisterWindow& window, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = window.documentGrid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

class DocumentRegisterTest final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    Dealer m_dealer;
    std::unique_ptr<QTemporaryDir> m_folder;
    TestClock m_clock{QDateTime(SaleDay, QTime(12, 0))};

    QString folder() const { return m_folder->path() + u'/'; }

    // Every sale is dated on the sale day and uses the same payment code. Prices are whole euros,
    // so 8500 becomes 8500 * Amount::Scale units.
    SaleOutcome sell(const QVariant& vehicle, const QVariant& client, VatTreatment treatment, qint64 euros)
    {
        SaleRequest r;
        r.vehicle = vehicle;
        r.client = client;
        r.date = SaleDay;
        r.price = Amount{euros * Amount::Scale};
        r.treatment = treatment;
        r.payment = QStringLiteral("MP05");
        return RecordSale(m_db, r, folder());
    }

private slots:
    void initTestCase() { Theme::apply(); }

    void registerOfTheYear_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }
    void registerOfTheYear()
    {
        QFETCH(DbBackend, backend);
        // Each backend row starts on a fresh database seeded with the fixture's clients and two
        // vehicles; a third vehicle, with only its plate, follows.
        StartSaleSession(backend, SaleDay, m_db, m_dealer, m_folder);
        const QVariant third = addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("GB123CD")}});
        const SaleOutcome used = sell(m_dealer.usedCar, m_dealer.privateClient, VatTreatment::Margin, 8500);
        const SaleOutcome fresh = sell(m_dealer.newCar, m_dealer.company, VatTreatment::Ordinary22, 21900);
        const SaleOutcome note = RecordCreditNote(m_db, used.key, SaleDay, folder());
        const SaleOutcome other = sell(third, m_dealer.soleTrader, VatTreatment::Ordinary22, 12200);
        // Numbers follow the order of the calls: the used car is invoice 1, the new car invoice 2,
        // the note against invoice 1 is 1/NC and the third vehicle invoice 3. Their files take
        // progressives 00001 to 00004.
        for (const SaleOutcome* done : {&used, &fresh, &note, &other})
            QCOMPARE(done->kind, SaleOutcome::Done);

        RecordingSeam seam;
        DocumentRegisterWindow window;
        window.show();
        // Newest first gives 3, 1/NC, 2, 1; the note shows the plate of the invoice it cancels.
        QCOMPARE(column(window, 1),
                 (QStringList{QStringLiteral("3"), QStringLiteral("1/NC"), QStringLiteral("2"), QStringLiteral("1")}));
        QCOMPARE(column(window, 4), (QStringList{QStringLiteral("GB123CD"), QStringLiteral("FG652NY"),
                                                 QStringLiteral("GA001AA"), QStringLiteral("FG652NY")}));
        QCOMPARE(column(window, 10), QStringList(4, QLatin1String(AwaitingState)));
        // The two 22% sales make 21.900 + 12.200 = 34.100, split as 27.950,82 taxable and 6.149,18
        // tax. Under the margin scheme, 8.500 sold less 8.500 credited leaves 0. The grand total
        // adds both.
        QCOMPARE(window.totalsLabel->text(),
                 QStringLiteral("TOTALE IVA 22%: IMPONIBILE € 27.950,82 - IMPOSTA € 6.149,18 - TOTALE € 34.100,00\n"
                                "TOTALE REGIME DEL MARGINE (ART. 36 D.L. 41/1995): TOTALE € 0,00\nTOTALE: "
                                "IMPONIBILE € 27.950,82 - IMPOSTA € 6.149,18 - TOTALE € 34.100,00"));
        window.kindBox->setCurrentIndex(window.kindBox->findData(QLatin1String(CreditNoteKind)));
        QCOMPARE(column(window, 1), QStringList{QStringLiteral("1/NC")});

        // The credit note's file lost: written again from the database.
        QVERIFY(QFile::remove(note.file));
        window.documentGrid->selectRow(0);
        QTest::mouseClick(window.writeButton, Qt::LeftButton);
        // Writing again reproduces, byte for byte, the XML the database keeps for the note; row 0
        // is the only row the credit-note filter leaves.
        QCOMPARE(fileBytes(note.file), ReadStoredDocument(m_db, note.key)->xml);
        QVERIFY(seam.messages.takeLast().startsWith(
            QStringLiteral("IL FILE XML DI NOTA DI CREDITO N. 1/NC DEL 13/12/2026 E' STATO SCRITTO DI NUOVO")));
        window.kindBox->setCurrentIndex(0);

        // A rejection imported, the invoice corrected and sent again.
        QTemporaryDir inbox;
        // The receipt carries the dealer's VAT number and progressive 00002 and names that file,
        // which is invoice 2, the new car.
        QFile rejection(inbox.filePath(QStringLiteral("IT02456780713_00002_NS_001.xml")));
        QVERIFY(rejection.open(QIODevice::WriteOnly));
        rejection.write(
            "<?xml version=\"1.0\"?><ns3:NotificaScarto xmlns:ns3=\"http://ivaservizi.agenziaentrate.gov.it/"
            "docs/xsd/fatture/messaggi/v1.0\" versione=\"1.0\"><IdentificativoSdI>9</IdentificativoSdI>"
            "<NomeFile>IT02456780713_00002.xml</NomeFile><DataOraRicezione>2026-12-13T11:00:00"
            "</DataOraRicezione><ListaErrori><Errore><Codice>00311</Codice><Descrizione>CodiceDestinatario "
            "non valido</Descrizione></Errore></ListaErrori><MessageId>1</MessageId></ns3:NotificaScarto>");
        rejection.close();
        ChosenFiles chosen;
        chosen.files = {rejection.fileName()};
        QTest::mouseClick(window.receiptsButton, Qt::LeftButton);
        QVERIFY(seam.messages.takeLast().startsWith(QStringLiteral("RICEVUTE IMPORTATE: 1 SU 1")));
        // After the import, only invoice 2 stands rejected.
        window.stateBox->setCurrentIndex(window.stateBox->findData(QLatin1String(RejectedState)));
        QCOMPARE(column(window, 1), QStringList{QStringLiteral("2")});
        window.documentGrid->selectRow(0);
        seam.replies = {1};
        QTest::mouseClick(window.resendButton, Qt::LeftButton);
        QVERIFY2(seam.messages.last().startsWith(QStringLiteral("FATTURA N. 2 DEL 13/12/2026 E' PRONTA PER UN NUOVO "
                                                                "INVIO.")),
                 qPrintable(seam.messages.last()));
        // Once it is sent again the invoice is no longer rejected, so the rejected filter shows
        // nothing.
        QCOMPARE(window.documents()->rowCount(), 0);
        window.stateBox->setCurrentIndex(0);
        // With the filters cleared, invoice 2 sits at index 2. Its new file takes progressive
        // 00005, the one after the four already used.
        QCOMPARE(column(window, 9)[2], QStringLiteral("IT02456780713_00005.xml"));
        VERIFY_INVOICE_XML(fileBytes(m_folder->filePath(QStringLiteral("IT02456780713_00005.xml"))));

        // The register for the accountant, read back by a reader of .xlsx.
        const QStringList written = window.ExportRegister();
        QCOMPARE(written.size(), 2);
        const QJsonObject sheet = SheetReadBack::Read(written[0]);
        QVERIFY2(!sheet.contains(QStringLiteral("error")), qPrintable(sheet.value(QStringLiteral("error")).toString()));
        const QJsonArray rows = sheet.value(QStringLiteral("rows")).toArray();
        // The sheet holds two heading rows, the four documents newest first and three total rows.
        // So row 3 is the note, row 4 is invoice 2, and rows 6 to 8 hold the 22% total, the margin
        // total and the grand total.
        QCOMPARE(rows.size(), 2 + 4 + 3);
        QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("REGISTRO DEI DOCUMENTI 2026"));
        QCOMPARE(rows[3].toArray()[0].toString(), QStringLiteral("NOTA DI CREDITO"));
        QCOMPARE(rows[3].toArray()[7].toDouble(), -8500.0);
        QCOMPARE(rows[3].toArray()[2].toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(rows[4].toArray()[9].toString(), QStringLiteral("IT02456780713_00005.xml"));
        QCOMPARE(rows[6].toArray()[0].toString(), QStringLiteral("TOTALE IVA 22%"));
        QCOMPARE(rows[6].toArray()[7].toDouble(), 34100.0);
        QCOMPARE(rows[7].toArray()[0].toString(), QStringLiteral("TOTALE REGIME DEL MARGINE (ART. 36 D.L. 41/1995)"));
        QCOMPARE(rows[7].toArray()[7].toDouble(), 0.0);
        // Under the margin scheme the price is no taxable amount.
        QVERIFY(rows[7].toArray()[5].isNull());
        QVERIFY(rows[3].toArray()[5].isNull());
        QCOMPARE(rows[8].toArray()[7].toDouble(), 34100.0);
        // The bold flags are indexed by row, then by column; the grand total figure is bold.
        QVERIFY(sheet.value(QStringLiteral("bold")).toArray()[8].toArray()[7].toBool());
        // The second file is text: a UTF-8 byte-order mark, then the title ending in CR LF.
        QVERIFY(fileBytes(written[1]).startsWith("\xEF\xBB\xBFREGISTRO DEI DOCUMENTI 2026\r\n"));
    }
};

QTEST_MAIN(DocumentRegisterTest)
#include "tst_documentregister.moc"
