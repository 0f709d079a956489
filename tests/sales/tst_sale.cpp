/*
 * Runs the sale workflow end to end against each configured database backend: invoices and credit
 * notes, their yearly numbering and the progressive in each XML file name, the document folder on
 * disk, receipts from the exchange system, trade-ins, stock queries and the schema upgrade. Most
 * slots start with open(), which creates a fresh database, seeds a dealer, resets the test clock
 * and makes an empty temporary folder, so no data passes from one slot to the next. Data-driven
 * slots get their backend column from perBackend() or from their own _data function. request() and
 * sell() build a standard 8500.00 margin-scheme sale. Slots that need a separate server process, a
 * connection proxy or child programs skip unless PostgreSQL is configured.
 */
#include "InvoiceSchema.h"
#include "PgFaultProxy.h"
#include "SaleFixture.h"
#include "TestClock.h"
#include "core/purchases/Purchase.h"
#include "core/sales/DocumentFiles.h"
#include "core/sales/DocumentYear.h"
#include "core/sales/Receipts.h"
#include "core/sales/Sale.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/DemoData.h"
#include "storage/DbAdmin.h"
#include "storage/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace SaleFixture;
using Cut = PgFaultProxy::Cut;
// Registering these types with the meta-type system lets the _data functions declare columns of
// them and QFETCH read them back; addColumn of a Cut, Kind or VatTreatment depends on it.
Q_DECLARE_METATYPE(PgFaultProxy::Cut)
Q_DECLARE_METATYPE(SaleOutcome::Kind)
Q_DECLARE_METATYPE(VatTreatment)

namespace {

// The default date of every sale and the day the clock starts on; expected strings such as
// 13/12/2026 and the year 2026 in the checks follow from it.
const QDate SaleDay(2026, 12, 13);

// Lists regular files, hidden ones included, sorted by name, so any leftover temporary or dot file
// beside the documents also appears and makes an empty-folder comparison fail.
QStringList documentFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one instead of stopping the slot.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Holds one dealer database and one document folder per slot; open() replaces every field below,
// so nothing from the previous slot survives into the next.
class SaleTest final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    // Name of the database created for this slot; twoWorkstationsAtTheSameMoment passes it to the
    // child programs so they connect to the same database.
    QString m_name;
    // Keys of the seeded vehicles and buyers returned by seed(); slots refer to seeded rows only
    // through these.
    Dealer m_dealer;
    // Held by pointer so open() can swap in a fresh empty directory; reassigning the pointer
    // destroys the previous QTemporaryDir, which removes its directory.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Starts at noon of SaleDay; sell() and documentYears move it to change which calendar year
    // counts as the current one.
    TestClock m_clock{QDateTime(SaleDay, QTime(12, 0))};

    // The folder string is passed with a trailing slash, the same form documentFolder uses for its
    // missing subfolder.
    QString folder() const { return m_folder->path() + u'/'; }

    // Order matters: the database must exist before connecting, seed() needs that connection, and
    // the clock is reset here because earlier slots move it.
    void open(DbBackend backend)
    {
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(TestDatabases::server(backend), m_name);
        m_dealer = seed(m_db, SaleDay);
        m_clock.set(QDateTime(SaleDay, QTime(12, 0)));
        // A new temporary directory each time, so documentFiles() starts from an empty list.
        m_folder = std::make_unique<QTemporaryDir>();
    }

    // Standard request used by most slots: margin scheme unless a treatment is given, fixed
    // payment code and a price of 8500.00.
    SaleRequest request(const QVariant& vehicle, const QVariant& client, const QDate& date = SaleDay,
                        VatTreatment treatment = VatTreatment::Margin) const
    {
        SaleRequest r;
        r.vehicle = vehicle;
        r.client = client;
        r.date = date;
        // 850000 hundredths times Scale/100 equals 8500 * Scale, the same amount tradeInRefused
        // compares through EuroText(8500 * Scale).
        r.price = Amount{850000 * (Amount::Scale / 100)};
        r.treatment = treatment;
        r.payment = QStringLiteral("MP05");
        return r;
    }

    // Sets the clock to noon of today and sets otherYear exactly when the document date falls in
    // another calendar year. For example, date 31/12/2026 with today 05/01/2027 gives otherYear
    // true; documentYears shows that without the flag such a date is refused pending confirmation.
    SaleOutcome sell(const QVariant& vehicle, const QVariant& client, const QDate& date = SaleDay,
                     const QDate& today = SaleDay)
    {
        m_clock.set(QDateTime(today, QTime(12, 0)));
        SaleRequest r = request(vehicle, client, date);
        r.otherYear = date.year() != today.year();
        return RecordSale(m_db, r, folder());
    }

    // Nothing of a sale is stored: no document, the vehicle in stock, no file.
    void verifyNothingStored(const QVariant& vehicle)
    {
        // Counts every invoice row, so it holds only while the slot has stored none; each caller
        // runs it before any successful sale of its own.
        QCOMPARE(count(m_db, "FATTURE"), 0);
        QVERIFY(stored(m_db, "VEICOLI", vehicle, u"ID_FATTURA").isNull());
        QVERIFY(stored(m_db, "VEICOLI", vehicle, u"DVENDITA").isNull());
        // The whole folder must be empty, hidden files included, so a half-written or temporary
        // file left by a failed write would show here.
        QCOMPARE(documentFiles(m_folder->path()), QStringList());
    }

    // Trade-in with 98000 km, registered on 01/04/2015 and valued at 3000.00 (3000 * Scale); the
    // plate is a parameter because tradeIn passes it in lower case and tradeInRefused passes
    // refused plates.
    TradeIn aTradeIn(const QString& plate = QStringLiteral("AB123CD")) const
    {
        TradeIn t;
        t.plate = plate;
        t.description = QStringLiteral("FIAT PUNTO 1.2");
        t.km = Amount{98000 * Amount::Scale};
        t.registration = QDate(2015, 4, 1);
        t.value = Amount{3000 * Amount::Scale};
        return t;
    }

    // Nothing of a sale with its trade-in is stored.
    void verifyNoTradeIn(const QVariant& vehicle)
    {
        verifyNothingStored(vehicle);
        // Two is the vehicle count seed() leaves; a stored trade-in would make three, as tradeIn
        // expects.
        QCOMPARE(count(m_db, "VEICOLI"), 2);
        // No purchase row either, because a trade-in is recorded as a purchase from the buyer.
        QCOMPARE(count(m_db, "ACQUISTI"), 0);
    }

    // One row per configured backend and no other column, for slots whose only parameter is the
    // backend; the extra row name is left empty.
    static void perBackend()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "");
    }

private slots:
    // A used car to a private person under the margin scheme, a new one to a company with VAT:
    // numbered from 1, the vehicle marked sold, the XML in the document folder under the name
    // the exchange system wants, the same as stored, valid.
    void sale_data() { perBackend(); }
    void sale()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // Used car to the private client under the default margin scheme; QVERIFY2 prints the
        // collected problems whenever the outcome is not Done.
        const SaleOutcome first = sell(m_dealer.usedCar, m_dealer.privateClient);
        QVERIFY2(first.kind == SaleOutcome::Done, qPrintable(first.problems.join(u'\n')));
        // Second sale, to the company, with ordinary 22% VAT at 21900.00, calling RecordSale
        // directly so the treatment and price can differ from the defaults.
        SaleRequest withVat = request(m_dealer.newCar, m_dealer.company, SaleDay, VatTreatment::Ordinary22);
        withVat.price = Amount{2190000 * (Amount::Scale / 100)};
        const SaleOutcome second = RecordSale(m_db, withVat, folder());
        QVERIFY2(second.kind == SaleOutcome::Done, qPrintable(second.problems.join(u'\n')));

        // Numbers are per year, start from 1 and are returned as text.
        QCOMPARE(first.document.number, QStringLiteral("1"));
        QCOMPARE(second.document.number, QStringLiteral("2"));
        // File names carry the five-digit progressive; sorted by name, 00001 comes before 00002.
        QCOMPARE(documentFiles(m_folder->path()),
                 (QStringList{QStringLiteral("IT02456780713_00001.xml"), QStringLiteral("IT02456780713_00002.xml")}));
        for (const SaleOutcome* sale : {&first, &second}) {
            const QByteArray xml = fileBytes(sale->file);
            // Each file must pass the invoice schema and match byte for byte the XML kept in
            // FATTURE, so the disk copy and the stored copy cannot differ.
            VERIFY_INVOICE_XML(xml);
            QCOMPARE(stored(m_db, "FATTURE", sale->key, u"XML").toString().toUtf8(), xml);
            QCOMPARE(stored(m_db, "FATTURE", sale->key, u"TIPO").toString(), QStringLiteral("TD01"));
            QCOMPARE(stored(m_db, "FATTURE", sale->key, u"ANNO").toInt(), 2026);
        }
        // The 22% price is taken as VAT-inclusive: 21900.00 / 1.22 ≈ 17950.82 taxable, and the
        // rest, 21900.00 - 17950.82 = 3949.18, is the tax.
        QCOMPARE(stored(m_db, "FATTURE", second.key, u"IMPONIBILE").value<Amount>(),
                 Amount{1795082 * (Amount::Scale / 100)});
        QCOMPARE(stored(m_db, "FATTURE", second.key, u"IMPOSTA").value<Amount>(),
                 Amount{394918 * (Amount::Scale / 100)});
        QCOMPARE(stored(m_db, "FATTURE", first.key, u"CLIENTE").toString(), QStringLiteral("ROSSI MARIO"));
        QCOMPARE(stored(m_db, "FATTURE", second.key, u"REGIMEIVA").toString(), QStringLiteral("IVA22"));
        // A sale marks the vehicle sold with both the sale date and the invoice key; the credit
        // note slots check that both are cleared again.
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.usedCar, u"DVENDITA").toDate(), SaleDay);
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.usedCar, u"ID_FATTURA").toLongLong(), first.key.toLongLong());
        QVERIFY(fileBytes(first.file).contains("<Natura>N5</Natura>"));
        QVERIFY(fileBytes(second.file).contains("<CodiceDestinatario>M5UXCR1</CodiceDestinatario>"));

        // Sold once: the same vehicle again is refused.
        const SaleOutcome again = sell(m_dealer.usedCar, m_dealer.soleTrader);
        // The second buyer does not matter: the vehicle's earlier sale is enough for a refusal.
        QCOMPARE(again.kind, SaleOutcome::Refused);
        // The message names the buyer and the invoice.
        QCOMPARE(again.problems, QStringList{QStringLiteral("IL VEICOLO E' GIA' STATO VENDUTO A ROSSI MARIO CON LA "
                                                            "FATTURA N. %1/2026 DEL %2")
                                                 .arg(stored(m_db, "FATTURE", first.key, u"NUMERO").toInt())
                                                 .arg(SaleDay.toString(QStringLiteral("dd/MM/yyyy")))});
        // Still two invoice rows, so the refusal stored nothing. The expected message above takes
        // the number from the stored NUMERO column and formats SaleDay as dd/MM/yyyy.
        QCOMPARE(count(m_db, "FATTURE"), 2);
    }

    // Numbers start from 1 each calendar year and follow the dates.
    void numberingByYear_data() { perBackend(); }
    void numberingByYear()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // Today is in 2027, so sell() flags the 2026-dated sale as otherYear.
        const QDate today(2027, 1, 5);
        QVariantList cars;
        // Three extra vehicles with only a plate, so the seeded stock stays untouched.
        for (int i = 0; i < 3; ++i)
            cars << addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("ZZ%1").arg(i)}});
        const SaleOutcome lastYear = sell(cars[0], m_dealer.privateClient, QDate(2026, 12, 31), today);
        const SaleOutcome thisYear = sell(cars[1], m_dealer.company, QDate(2027, 1, 2), today);
        // Each document is number 1 in its own year, while the progressive in the file name keeps
        // counting across the change of year and reaches 00002.
        QCOMPARE(lastYear.document.number, QStringLiteral("1"));
        QCOMPARE(thisYear.document.number, QStringLiteral("1"));
        QCOMPARE(thisYear.document.progressive, QStringLiteral("00002"));

        // Dated 30/12/2026, before 31/12/2026, the date of the last 2026 document. Within a year
        // numbers must follow the dates, so this sale is refused.
        const SaleOutcome earlier = sell(cars[2], m_dealer.company, QDate(2026, 12, 30), today);
        QCOMPARE(earlier.kind, SaleOutcome::Refused);
        QCOMPARE(
            earlier.problems,
            QStringList{QStringLiteral(
                "LA DATA NON PUO' ESSERE PRECEDENTE A QUELLA DEL DOCUMENTO N. 1 DEL 31/12/2026, L'ULTIMO DELL'ANNO")});
        // The same date as the last document is accepted and takes 2026's next number, 2, which
        // shows the refused attempt used no number.
        QCOMPARE(sell(cars[2], m_dealer.company, QDate(2026, 12, 31), today).document.number, QStringLiteral("2"));
    }

    // A sale the checks refuse stores nothing and writes no file.
    void refusedSaleStoresNothing_data()
    {
        // Besides the backend, each row pairs an SQL change that breaks one required item with the
        // exact message the checks must list.
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        for (DbBackend b : TestDatabases::backends()) {
            // The statements name tables plainly; the slot rewrites them per backend before
            // running them.
            TestDatabases::newRow(b, "private person without fiscal code")
                << QStringLiteral("UPDATE CLIENTI SET CodiceFiscale = NULL WHERE Cognome = 'ROSSI'")
                << QStringLiteral("MANCA IL CODICE FISCALE DELL'ACQUIRENTE (O LA PARTITA IVA, SE E' UN'AZIENDA)");
            TestDatabases::newRow(b, "dealer without VAT number")
                << QStringLiteral("UPDATE intesta SET Piva = ' '")
                << QStringLiteral("MANCA LA PARTITA IVA DELL'AZIENDA");
            // A postal code of 0 is not five digits long.
            TestDatabases::newRow(b, "postal code of the buyer missing")
                << QStringLiteral("UPDATE CLIENTI SET Cap = 0")
                << QStringLiteral("IL CAP DELL'ACQUIRENTE DEVE ESSERE DI 5 CIFRE");
            // With the header row gone, the slot requires the company-name message to be among the
            // problems, not to be the only one.
            TestDatabases::newRow(b, "no company header")
                << QStringLiteral("DELETE FROM intesta") << QStringLiteral("MANCA LA RAGIONE SOCIALE DELL'AZIENDA");
        }
    }
    void refusedSaleStoresNothing()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, change);
        QFETCH(QString, message);
        open(backend);
        // reference() gives each backend's own way of addressing a table, so the same statement
        // text runs on every backend. replace changes the fetched copy of the string in place.
        m_db.exec(change.replace(QStringLiteral("intesta"), reference(m_db, "intesta"))
                      .replace(QStringLiteral("CLIENTI"), reference(m_db, "CLIENTI")));
        const SaleOutcome outcome = sell(m_dealer.usedCar, m_dealer.privateClient);
        QCOMPARE(outcome.kind, SaleOutcome::Refused);
        // contains rather than equality, because one broken row may raise more than one problem.
        QVERIFY2(outcome.problems.contains(message), qPrintable(outcome.problems.join(u'\n')));
        verifyNothingStored(m_dealer.usedCar);
    }

    // A file of the dealer's in the folder that is no document keeps its progressive from being
    // used, and is never written over; a folder that cannot be written stops the sale before
    // anything is stored.
    void documentFolder()
    {
        // SQLite only: the folder behaviour does not depend on the backend.
        open(DbBackend::Sqlite);
        // A file that is not a readable document already holds the name progressive 00001 would
        // take.
        QFile taken(m_folder->filePath(QStringLiteral("IT02456780713_00001.xml")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("già emessa");
        taken.close();
        SaleOutcome outcome = sell(m_dealer.usedCar, m_dealer.privateClient);
        QCOMPARE(outcome.kind, SaleOutcome::Done);
        // The sale still goes through, skips to 00002 and warns once about the unreadable file.
        QCOMPARE(outcome.document.progressive, QStringLiteral("00002"));
        QCOMPARE(outcome.problems, QStringList{QStringLiteral("IT02456780713_00001.xml: NON E' UN DOCUMENTO LEGGIBILE; "
                                                              "IL SUO PROGRESSIVO NON SARA' USATO")});
        // The foreign file keeps its exact bytes.
        QCOMPARE(fileBytes(taken.fileName()), QByteArray("già emessa"));

        // A subfolder that does not exist: the sale is refused before anything is stored, so
        // FATTURE keeps only the first sale.
        outcome = RecordSale(m_db, request(m_dealer.newCar, m_dealer.privateClient),
                             m_folder->filePath(QStringLiteral("manca/")));
        QCOMPARE(outcome.kind, SaleOutcome::Refused);
        QVERIFY(
            outcome.problems.first().startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL DOCUMENTO NELLA CARTELLA")));
        QCOMPARE(count(m_db, "FATTURE"), 1);
    }

    // The XML reaches the disk whole before the sale is stored: a disk that takes no more (the
    // file size limit stands in for a full disk) stores nothing and leaves no file. The server
    // is PostgreSQL, whose files the limit does not touch.
    void fullDiskStoresNothing()
    {
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        open(DbBackend::Postgres);
        const SaleOutcome outcome = [&] {
            // While SIGXFSZ keeps its default action, going past the file size limit ends the
            // process. Ignored, the write fails with an error instead, and the sale has to handle
            // that error.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit before{};
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit small = before;
            // Only the soft limit drops, to 1000 bytes; as the expected message shows, the XML is
            // larger than that, so its write fails.
            small.rlim_cur = 1000;
            setrlimit(RLIMIT_FSIZE, &small);
            const SaleOutcome sale = sell(m_dealer.usedCar, m_dealer.privateClient);
            // Limit and handler are restored before any check runs, so a failing QCOMPARE cannot
            // leave the limit in force for later slots.
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previous);
            return sale;
        }();
        QCOMPARE(outcome.kind, SaleOutcome::Refused);
        // The message begins with the full path of the file progressive 00001 would have used and
        // ends stating that nothing was recorded.
        QVERIFY2(outcome.problems.first().startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE \"") +
                                                     m_folder->filePath(QStringLiteral("IT02456780713_00001.xml"))),
                 qPrintable(outcome.problems.join(u'\n')));
        QVERIFY(outcome.problems.first().endsWith(
            QStringLiteral("NULLA E' STATO REGISTRATO, IL DOCUMENTO NON E' STATO EMESSO")));
        verifyNothingStored(m_dealer.usedCar);
        QCOMPARE(documentFiles(m_folder->path()), QStringList());
    }

    // A credit note reverses the invoice once, refers to it, and the vehicle returns to stock;
    // the invoice itself stays as it was stored.
    void creditNote_data() { perBackend(); }
    void creditNote()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // Sold two days before SaleDay, on 11/12/2026, so that a note dated one day earlier still
        // falls before SaleDay.
        const SaleOutcome sale = sell(m_dealer.usedCar, m_dealer.soleTrader, SaleDay.addDays(-2));
        QCOMPARE(sale.kind, SaleOutcome::Done);
        const QVariant invoiceXml = stored(m_db, "FATTURE", sale.key, u"XML");

        // Dated 10/12/2026, before the invoice: refused, with the invoice's date in the message.
        const SaleOutcome early = RecordCreditNote(m_db, sale.key, SaleDay.addDays(-3), folder());
        QCOMPARE(early.kind, SaleOutcome::Refused);
        QCOMPARE(early.problems,
                 QStringList{QStringLiteral(
                     "LA NOTA DI CREDITO NON PUO' AVERE UNA DATA PRECEDENTE ALLA FATTURA (11/12/2026)")});

        const SaleOutcome note = RecordCreditNote(m_db, sale.key, SaleDay, folder());
        QVERIFY2(note.kind == SaleOutcome::Done, qPrintable(note.problems.join(u'\n')));
        // TD04 kind, numbered in its own series with the /NC suffix, while its file takes the next
        // shared progressive, 00002.
        QCOMPARE(note.document.kind, QStringLiteral("TD04"));
        QCOMPARE(note.document.number, QStringLiteral("1/NC"));
        QCOMPARE(QFileInfo(note.file).fileName(), QStringLiteral("IT02456780713_00002.xml"));
        const QByteArray xml = fileBytes(note.file);
        VERIFY_INVOICE_XML(xml);
        // The note's XML links to the invoice it reverses by its number, 1, and names the same
        // buyer.
        QVERIFY(xml.contains("<DatiFattureCollegate>"));
        QVERIFY(xml.contains("<IdDocumento>1</IdDocumento>"));
        QVERIFY(xml.contains("<Cognome>VERDI</Cognome>"));
        QCOMPARE(stored(m_db, "FATTURE", note.key, u"ID_RIF").toLongLong(), sale.key.toLongLong());
        // Both parts of the sold mark are cleared, returning the vehicle to stock.
        QVERIFY(stored(m_db, "VEICOLI", m_dealer.usedCar, u"ID_FATTURA").isNull());
        QVERIFY(stored(m_db, "VEICOLI", m_dealer.usedCar, u"DVENDITA").isNull());
        // The invoice row is not rewritten: same XML, and its row version is still 0.
        QCOMPARE(stored(m_db, "FATTURE", sale.key, u"XML"), invoiceXml);
        QCOMPARE(stored(m_db, "FATTURE", sale.key, u"VER_RIGA").toInt(), 0);

        const std::optional<StoredDocument> invoice = ReadStoredDocument(m_db, sale.key);
        QVERIFY(invoice);
        // The invoice records the note that reversed it, and a second note on it is refused.
        QCOMPARE(invoice->reversedBy.toLongLong(), note.key.toLongLong());
        const SaleOutcome twice = RecordCreditNote(m_db, sale.key, SaleDay, folder());
        QCOMPARE(twice.kind, SaleOutcome::Refused);
        QCOMPARE(twice.problems, QStringList{QStringLiteral("LA FATTURA N. 1 E' GIA' STATA STORNATA")});
        QCOMPARE(count(m_db, "FATTURE"), 2);

        // Back in stock, it can be sold again: the next invoice number.
        QCOMPARE(sell(m_dealer.usedCar, m_dealer.company).document.number, QStringLiteral("2"));
    }

    // The check at start: an invoice and its credit note whose files were lost (a crash before
    // their names, a folder cleaned) and a file cut short are written again from the database;
    // a different file under a document's name is reported and left as it is.
    void documentFilesCheckedAtStart_data() { perBackend(); }
    void documentFilesCheckedAtStart()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // An invoice, its credit note and a second invoice, in files 00001, 00002 and 00003.
        const SaleOutcome sale = sell(m_dealer.usedCar, m_dealer.privateClient);
        const SaleOutcome note = RecordCreditNote(m_db, sale.key, SaleDay, folder());
        const SaleOutcome other = sell(m_dealer.newCar, m_dealer.company);
        const QByteArray saleXml = fileBytes(sale.file);
        const QByteArray noteXml = fileBytes(note.file);
        // With every file intact the check reports nothing.
        QCOMPARE(CheckDocumentFiles(m_db, folder()), QStringList());

        QVERIFY(QFile::remove(sale.file));
        QVERIFY(QFile::remove(note.file));
        // A zero-length file is the case of a file cut short.
        QFile::resize(other.file, 0);
        QStringList said = CheckDocumentFiles(m_db, folder());
        // A heading and one line per document written again: the two removed files and the
        // truncated one.
        QCOMPARE(said.size(), 4);
        QVERIFY(said[0].startsWith(QStringLiteral("I FILE XML DI QUESTI DOCUMENTI MANCAVANO O ERANO INCOMPLETI")));
        QCOMPARE(said[1], QStringLiteral("FATTURA N. 1 DEL 13/12/2026 (IT02456780713_00001.xml)"));
        QCOMPARE(said[2], QStringLiteral("NOTA DI CREDITO N. 1/NC DEL 13/12/2026 (IT02456780713_00002.xml)"));
        // The rewritten files equal the ones first written, since both come from the stored XML.
        QCOMPARE(fileBytes(sale.file), saleXml);
        QCOMPARE(fileBytes(note.file), noteXml);
        QCOMPARE(fileBytes(other.file), ReadStoredDocument(m_db, other.key)->xml);

        // A complete file with other content under the second invoice's name is reported, and its
        // content is left as it is.
        QFile foreign(other.file);
        QVERIFY(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
        foreign.write("<altro/>");
        foreign.close();
        said = CheckDocumentFiles(m_db, folder());
        // Only that report, because the files restored earlier are now intact.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(
                     QStringLiteral("IL FILE \"%1\" NON E' IL DOCUMENTO REGISTRATO FATTURA N. 2").arg(other.file)),
                 qPrintable(said[0]));
        QCOMPARE(fileBytes(other.file), QByteArray("<altro/>"));
    }

    // An older backup restored over the database: the documents issued since are still in the
    // folder. They are read back and listed before the next sale, their vehicle is sold again,
    // and no number, progressive or file is used twice.
    void restoredBackupThenSale_data() { perBackend(); }
    void restoredBackupThenSale()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // A third vehicle, to sell after the restore.
        const QVariant third = addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("GB123CD")}});
        const SaleOutcome first = sell(m_dealer.usedCar, m_dealer.privateClient);
        const SaleOutcome second = sell(m_dealer.newCar, m_dealer.company);
        const QByteArray secondXml = fileBytes(second.file);
        // What the backup taken after the first sale holds.
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(reference(m_db, "FATTURE")), {second.key});
        m_db.exec(QStringLiteral("UPDATE %1 SET ID_FATTURA = NULL, DVENDITA = NULL WHERE ID_CNT = ?")
                      .arg(reference(m_db, "VEICOLI")),
                  {m_dealer.newCar});

        // Before numbering, the sale reads the unknown file 00002 back into FATTURE. This sale
        // therefore takes number 3 and progressive 00003 instead of reusing 2.
        const SaleOutcome next = sell(third, m_dealer.soleTrader);
        QCOMPARE(next.kind, SaleOutcome::Done);
        QCOMPARE(next.document.number, QStringLiteral("3"));
        QCOMPARE(next.document.progressive, QStringLiteral("00003"));
        QCOMPARE(next.problems, (QStringList{QStringLiteral("NELLA CARTELLA DEI DOCUMENTI C'ERANO DOCUMENTI CHE IL "
                                                            "DATABASE NON CONOSCEVA (UN BACKUP RIPRISTINATO?): SONO "
                                                            "STATI LETTI E REGISTRATI, I LORO NUMERI E PROGRESSIVI NON "
                                                            "SARANNO USATI DI NUOVO:"),
                                             QStringLiteral("FATTURA N. 2 DEL 13/12/2026 (IT02456780713_00002.xml)")}));
        QCOMPARE(fileBytes(second.file), secondXml);
        // The first sale's file still matches its stored XML.
        QCOMPARE(fileBytes(first.file), ReadStoredDocument(m_db, first.key)->xml);
        QCOMPARE(count(m_db, "FATTURE"), 3);
        // The read-back row carries number 2, RILETTA set to 1, and ID_CNT pointing to the new car
        // again.
        QSqlQuery readBack = m_db.exec(QStringLiteral("SELECT NUMERO, RILETTA, ID_CNT FROM %1 WHERE PROGRESSIVO = 2")
                                           .arg(reference(m_db, "FATTURE")));
        QVERIFY(readBack.next());
        QCOMPARE(readBack.value(0).toInt(), 2);
        QCOMPARE(readBack.value(1).toInt(), 1);
        QCOMPARE(readBack.value(2).toLongLong(), m_dealer.newCar.toLongLong());
        // The vehicle it sold cannot be sold a second time.
        QVERIFY(!stored(m_db, "VEICOLI", m_dealer.newCar, u"ID_FATTURA").isNull());
        // Only the start and end of the refusal are compared; the buyer's name between them is not
        // checked.
        const QStringList problems = sell(m_dealer.newCar, m_dealer.company).problems;
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(QStringLiteral("IL VEICOLO E' GIA' STATO VENDUTO A ")) &&
                     problems.first().endsWith(QStringLiteral(" CON LA FATTURA N. 2/2026 DEL 13/12/2026")),
                 qPrintable(problems.first()));
    }

    // A date outside the current year is confirmed first; a year whose VAT is closed takes no
    // document; the first numbers of a year are set once, before its first document.
    void documentYears()
    {
        open(DbBackend::Sqlite);
        // Today is 14/12/2026, so 15/03/2025 lies in another year.
        m_clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        SaleRequest earlier = request(m_dealer.usedCar, m_dealer.privateClient, QDate(2025, 3, 15));
        // Without otherYear the answer is a request to confirm numbering in 2025, not a sale.
        QCOMPARE(RecordSale(m_db, earlier, folder()).problems,
                 QStringList{QStringLiteral("LA DATA 15/03/2025 NON E' DELL'ANNO IN CORSO: CONFERMARE CHE IL "
                                            "DOCUMENTO VA NUMERATO NELL'ANNO 2025")});
        // Once 2025 is closed for VAT, even the confirmed request is refused, and FATTURE stays
        // empty.
        SetClosedVatYear(m_db, 2025);
        earlier.otherYear = true;
        QCOMPARE(RecordSale(m_db, earlier, folder()).problems,
                 QStringList{QStringLiteral("L'ANNO 2025 E' CHIUSO PER L'IVA (ANNO IVA CHIUSO: 2025): NESSUN "
                                            "DOCUMENTO PUO' ESSERE DATATO IN QUELL'ANNO")});
        QCOMPARE(count(m_db, "FATTURE"), 0);

        // The 2026 start can be set once; a second setting for the same year is refused.
        QCOMPARE(SetYearStart(m_db, {2026, 120, 1371}), QStringList());
        QCOMPARE(SetYearStart(m_db, {2026, 1, 2000}),
                 QStringList{QStringLiteral("I PRIMI NUMERI DEL 2026 SONO GIA' STATI IMPOSTATI: SI IMPOSTANO UNA "
                                            "VOLTA SOLA")});
        const SaleOutcome sale =
            sell(m_dealer.usedCar, m_dealer.privateClient, QDate(2026, 12, 14), QDate(2026, 12, 14));
        // The first 2026 document takes the first number set, 120, and progressive 00123, which
        // also names its file.
        QCOMPARE(sale.document.number, QStringLiteral("120"));
        QCOMPARE(sale.document.progressive, QStringLiteral("00123"));
        QCOMPARE(QFileInfo(sale.file).fileName(), QStringLiteral("IT02456780713_00123.xml"));
        VERIFY_INVOICE_XML(fileBytes(sale.file));
        // Progressives are shared across years: a 2027 start naming progressive 00005 is refused,
        // the last one used being 00123.
        QCOMPARE(SetYearStart(m_db, {2027, 1, 5}),
                 QStringList{QStringLiteral("IL PROGRESSIVO 00005 E' GIA' STATO USATO: L'ULTIMO USATO E' 00123")});
        m_clock.set(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
        QCOMPARE(sell(m_dealer.newCar, m_dealer.company, QDate(2027, 1, 4), QDate(2027, 1, 4)).document.number,
                 QStringLiteral("1"));
        // Once 2027 has a document, its start can no longer be set.
        QCOMPARE(SetYearStart(m_db, {2027, 7, 2000}),
                 QStringList{QStringLiteral("ESISTE GIA' UN DOCUMENTO DEL 2027: I PRIMI NUMERI SI IMPOSTANO PRIMA "
                                            "DEL PRIMO DOCUMENTO DELL'ANNO")});
    }

    // The sale uses what the window showed: a vehicle or buyer changed by another workstation
    // since stops it, and nothing is stored.
    void changedSinceShown()
    {
        open(DbBackend::Sqlite);
        // The versions a sale window would have read: the buyer's from ReadBuyer and the vehicle's
        // VER_RIGA.
        SaleRequest r = request(m_dealer.usedCar, m_dealer.privateClient);
        QVariant buyerVersion;
        QVERIFY(ReadBuyer(m_db, m_dealer.privateClient, &buyerVersion));
        r.buyerVersion = buyerVersion;
        r.vehicleVersion = stored(m_db, "VEICOLI", m_dealer.usedCar, u"VER_RIGA");
        // Another workstation's edit made through a recordset: walk to the seeded private client
        // and rename it, which changes its version.
        DbRecordset client;
        OpenTable(client, m_db, QStringLiteral("CLIENTI"));
        client.MoveFirst();
        while (client.Fields(u"ID_RIGA").Value().toLongLong() != m_dealer.privateClient.toLongLong())
            client.MoveNext();
        client.Fields(u"Cognome").setValue(QStringLiteral("ROSSINI"));
        client.Update();
        const SaleOutcome outcome = RecordSale(m_db, r, folder());
        // The stale buyer version gives Changed, an outcome distinct from Refused, and nothing is
        // stored.
        QCOMPARE(outcome.kind, SaleOutcome::Changed);
        verifyNothingStored(m_dealer.usedCar);
        // Reading the buyer again, as the window would after the warning, gives the current
        // version, and the same request then goes through.
        QVERIFY(ReadBuyer(m_db, m_dealer.privateClient, &buyerVersion));
        r.buyerVersion = buyerVersion;
        const SaleOutcome again = RecordSale(m_db, r, folder());
        QVERIFY2(again.kind == SaleOutcome::Done, qPrintable(again.problems.join(u'\n')));
    }

    // The exchange system's receipts, made by hand from the published message formats: a
    // delivery, a rejection with its codes, a failed delivery; a receipt that names no document,
    // a file that is none, one imported twice. The rejected invoice is sent again with its
    // number and date, a new file with the buyer's corrected data, valid; the rejected file
    // stays, the vehicle stays sold.
    void receiptsAndSendingAgain_data() { perBackend(); }
    void receiptsAndSendingAgain()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // A third vehicle so that three invoices, files 00001 to 00003, can each receive a
        // different kind of receipt.
        const QVariant third = addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("GB123CD")}});
        const SaleOutcome delivered = sell(m_dealer.usedCar, m_dealer.privateClient);
        const SaleOutcome rejected = sell(m_dealer.newCar, m_dealer.company);
        const SaleOutcome undelivered = sell(third, m_dealer.soleTrader);
        const QByteArray rejectedXml = fileBytes(rejected.file);
        QTemporaryDir inbox;
        // Writes a receipt into a separate inbox folder and returns its path, so the import reads
        // files from outside the document folder.
        const auto receipt = [&](const QString& name, const QByteArray& xml) {
            QFile file(inbox.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(xml);
            return file.fileName();
        };
        // Header and namespace shared by every receipt built below.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        const QByteArray ns = "xmlns:ns3=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/messaggi/v1.0\" "
                              "versione=\"1.0\"";
        // Five files: a delivery for 00001, a rejection with two errors for 00002, a failed
        // delivery for 00003, a delivery for 00099 that names no stored document, and a plain XML
        // file that is no receipt.
        const QStringList files{
            receipt(QStringLiteral("IT02456780713_00001_RC_001.xml"),
                    head + "<ns3:RicevutaConsegna " + ns +
                        "><IdentificativoSdI>7001</IdentificativoSdI><NomeFile>IT02456780713_00001.xml</NomeFile>"
                        "<Hash>ab12</Hash><DataOraRicezione>2026-12-13T10:00:00.000+01:00</DataOraRicezione>"
                        "<DataOraConsegna>2026-12-14T09:30:00.000+01:00</DataOraConsegna><Destinatario><Codice>"
                        "0000000</Codice><Descrizione>ROSSI MARIO</Descrizione></Destinatario><MessageId>11"
                        "</MessageId></ns3:RicevutaConsegna>"),
            receipt(QStringLiteral("IT02456780713_00002_NS_001.xml"),
                    head + "<ns3:NotificaScarto " + ns +
                        "><IdentificativoSdI>7002</IdentificativoSdI><NomeFile>IT02456780713_00002.xml</NomeFile>"
                        "<Hash>cd34</Hash><DataOraRicezione>2026-12-13T10:01:00.000+01:00</DataOraRicezione>"
                        "<ListaErrori><Errore><Codice>00305</Codice><Descrizione>1.4.1.1.2 IdCodice non valido"
                        "</Descrizione></Errore><Errore><Codice>00311</Codice><Descrizione>1.1.4 CodiceDestinatario "
                        "non valido</Descrizione><Suggerimento>Verificare il codice</Suggerimento></Errore>"
                        "</ListaErrori><MessageId>12</MessageId></ns3:NotificaScarto>"),
            receipt(QStringLiteral("IT02456780713_00003_MC_001.xml"),
                    head + "<ns3:NotificaMancataConsegna " + ns +
                        "><IdentificativoSdI>7003</IdentificativoSdI><NomeFile>IT02456780713_00003.xml</NomeFile>"
                        "<DataOraRicezione>2026-12-13T10:02:00.000+01:00</DataOraRicezione><Descrizione>Casella "
                        "piena</Descrizione><MessageId>13</MessageId></ns3:NotificaMancataConsegna>"),
            receipt(QStringLiteral("IT02456780713_00099_RC_001.xml"),
                    head + "<ns3:RicevutaConsegna " + ns +
                        "><IdentificativoSdI>7099</IdentificativoSdI><NomeFile>IT02456780713_00099.xml</NomeFile>"
                        "<DataOraRicezione>2026-12-13T10:00:00.000+01:00</DataOraRicezione></ns3:RicevutaConsegna>"),
            receipt(QStringLiteral("appunti.xml"), "<appunti/>"),
        };
        // Three imported; the receipt for an unknown document and the file that is no receipt are
        // reported but not counted.
        ReceiptImport import = ImportReceipts(m_db, files);
        QCOMPARE(import.imported, 3);
        // One line per file in the order given, each led by the file name; the rejection line
        // joins code and description of each error and adds the suggestion in brackets.
        QCOMPARE(import.lines,
                 (QStringList{
                     QStringLiteral("IT02456780713_00001_RC_001.xml: FATTURA N. 1 DEL 13/12/2026 CONSEGNATA"),
                     QStringLiteral("IT02456780713_00002_NS_001.xml: FATTURA N. 2 DEL 13/12/2026 SCARTATA DAL SISTEMA "
                                    "DI INTERSCAMBIO: 00305 - 1.4.1.1.2 IdCodice non valido; 00311 - 1.1.4 "
                                    "CodiceDestinatario non valido (Verificare il codice). Correggere i dati e usare "
                                    "INVIA DI NUOVO."),
                     QStringLiteral("IT02456780713_00003_MC_001.xml: FATTURA N. 3 DEL 13/12/2026 NON CONSEGNATA AL "
                                    "DESTINATARIO: E' EMESSA, IL CLIENTE LA TROVA NELLA SUA AREA RISERVATA "
                                    "DELL'AGENZIA DELLE ENTRATE"),
                     QStringLiteral("IT02456780713_00099_RC_001.xml: NON RIGUARDA NESSUN DOCUMENTO REGISTRATO (PARLA "
                                    "DEL FILE IT02456780713_00099.xml): NON IMPORTATA"),
                     QStringLiteral("appunti.xml: NON E' UNA RICEVUTA DEL SISTEMA DI INTERSCAMBIO")}));
        // Each receipt sets its own invoice's STATO.
        QCOMPARE(stored(m_db, "FATTURE", delivered.key, u"STATO").toString(), QLatin1String(DeliveredState));
        QCOMPARE(stored(m_db, "FATTURE", rejected.key, u"STATO").toString(), QLatin1String(RejectedState));
        QCOMPARE(stored(m_db, "FATTURE", undelivered.key, u"STATO").toString(), QLatin1String(UndeliveredState));
        // The delivery receipt is recognised on a second import and reported, not imported twice.
        QCOMPARE(ImportReceipts(m_db, {files[0]}).lines,
                 QStringList{QStringLiteral("IT02456780713_00001_RC_001.xml: GIA' IMPORTATA")});

        // Only a rejected document is sent again.
        QCOMPARE(ResendDocument(m_db, delivered.key, folder()).problems,
                 QStringList{QStringLiteral("SI INVIA DI NUOVO SOLO UN DOCUMENTO SCARTATO DAL SISTEMA DI "
                                            "INTERSCAMBIO: QUESTO NON LO E'")});
        // Corrects the company buyer's address, selected by its VAT number, so the new file can
        // show the change.
        m_db.exec(QStringLiteral("UPDATE %1 SET Indirizzo = 'VIA APPIA 1' WHERE PIVA = '09876543217'")
                      .arg(reference(m_db, "CLIENTI")));
        // Resending keeps the same row, number 2 and date, and writes a new file under the next
        // progressive, 00004, since three were already used.
        const SaleOutcome again = ResendDocument(m_db, rejected.key, folder());
        QVERIFY2(again.kind == SaleOutcome::Done, qPrintable(again.problems.join(u'\n')));
        QCOMPARE(again.key.toLongLong(), rejected.key.toLongLong());
        QCOMPARE(again.document.number, QStringLiteral("2"));
        QCOMPARE(again.document.date, SaleDay);
        QCOMPARE(again.document.progressive, QStringLiteral("00004"));
        const QByteArray xml = fileBytes(again.file);
        VERIFY_INVOICE_XML(xml);
        QVERIFY(xml.contains("<Indirizzo>VIA APPIA 1</Indirizzo>"));
        QVERIFY(xml.contains("<Numero>2</Numero>"));
        // The rejected file stays unchanged beside the new one, the rejection is kept as one
        // SCARTI row, and STATO is cleared on the resent invoice.
        QCOMPARE(fileBytes(rejected.file), rejectedXml);
        QCOMPARE(count(m_db, "FATTURE"), 3);
        QCOMPARE(count(m_db, "SCARTI"), 1);
        QVERIFY(stored(m_db, "FATTURE", rejected.key, u"STATO").isNull());
        // The vehicle stays linked to the same invoice key.
        QCOMPARE(stored(m_db, "VEICOLI", m_dealer.newCar, u"ID_FATTURA").toLongLong(), rejected.key.toLongLong());
        // A receipt of the rejected file that comes late is kept, and changes nothing.
        const QString late = receipt(QStringLiteral("IT02456780713_00002_NS_002.xml"),
                                     head + "<ns3:NotificaScarto " + ns +
                                         "><IdentificativoSdI>7004</IdentificativoSdI><NomeFile>"
                                         "IT02456780713_00002.xml</NomeFile><DataOraRicezione>2026-12-13"
                                         "</DataOraRicezione></ns3:NotificaScarto>");
        import = ImportReceipts(m_db, {late});
        // The late rejection counts as imported, yet STATO stays empty for the invoice that was
        // sent again.
        QCOMPARE(import.imported, 1);
        QVERIFY(stored(m_db, "FATTURE", rejected.key, u"STATO").isNull());
    }

    // Two workstations selling at the same moment: both read the same highest number before
    // either stores; the unique index makes the later one take the next number. Each is a
    // program of its own, as on two computers.
    void twoWorkstationsAtTheSameMoment()
    {
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        open(DbBackend::Postgres);
        // A separate program in this test's directory, one per workstation, given the database
        // name, vehicle, client and folder.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sale_workstation");
        {
            // Held until both have read the numbers and wait to store theirs.
            DbTransaction hold(m_db);
            // EXCLUSIVE mode still lets other sessions read the table but blocks their inserts, so
            // both children can read the highest number and then wait to store theirs.
            m_db.exec(QStringLiteral("LOCK TABLE \"fatture\" IN EXCLUSIVE MODE"));
            QProcess first, second;
            first.start(program,
                        {m_name, m_dealer.usedCar.toString(), m_dealer.privateClient.toString(), m_folder->path()});
            second.start(program, {m_name, m_dealer.newCar.toString(), m_dealer.company.toString(), m_folder->path()});
            // A second connection watches, because m_db is holding the lock inside its open
            // transaction.
            const DbConnection watcher = connectTo(TestDatabases::server(DbBackend::Postgres), m_name);
            QElapsedTimer waited;
            waited.start();
            int waiting = 0;
            // Polls every 20 ms, for up to 60 s, until two sessions of this database wait on a
            // lock; qWait keeps the event loop running meanwhile.
            while (waiting < 2 && waited.elapsed() < 60000) {
                QSqlQuery query = watcher.exec(
                    QStringLiteral(
                        "SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND wait_event_type = 'Lock'"),
                    {m_name});
                waiting = query.next() ? query.value(0).toInt() : 0;
                QTest::qWait(20);
            }
            // Both children must be blocked before the lock is released, or the two sales would
            // not really collide.
            QCOMPARE(waiting, 2);
            // Committing releases the lock; the children then store in turn, and the unique index
            // sends the later one to the next number.
            hold.Commit();
            for (QProcess* p : {&first, &second}) {
                QVERIFY(p->waitForFinished(60000));
                // A child reports failure through its exit code, and its standard output carries
                // the reason.
                QVERIFY2(p->exitCode() == 0, p->readAllStandardOutput().constData());
            }
        }
        // Once both are done: numbers 1 and 2, progressives 1 and 2, two files and both vehicles
        // sold, with no duplicate and no gap.
        QSqlQuery numbers = m_db.exec(QStringLiteral("SELECT NUMERO, PROGRESSIVO FROM \"fatture\" ORDER BY NUMERO"));
        QList<int> got, progressives;
        while (numbers.next()) {
            got << numbers.value(0).toInt();
            progressives << numbers.value(1).toInt();
        }
        QCOMPARE(got, (QList<int>{1, 2}));
        QCOMPARE(progressives, (QList<int>{1, 2}));
        QCOMPARE(documentFiles(m_folder->path()),
                 (QStringList{QStringLiteral("IT02456780713_00001.xml"), QStringLiteral("IT02456780713_00002.xml")}));
        for (const QVariant& car : {m_dealer.usedCar, m_dealer.newCar})
            QVERIFY(!stored(m_db, "VEICOLI", car, u"ID_FATTURA").isNull());
    }

    // How the vehicle was bought decides whether it may be sold under the margin scheme: bought
    // with deductible VAT it may not, and nothing is stored; with VAT it sells. A vehicle with no
    // purchase recorded still sells either way.
    void treatmentByPurchase_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<int>("kind"); // -1: no purchase
        QTest::addColumn<VatTreatment>("treatment");
        QTest::addColumn<bool>("sold");
        for (DbBackend b : TestDatabases::backends()) {
            // Without a purchase record either treatment sells; only a vehicle bought with
            // deductible VAT is refused the margin scheme.
            TestDatabases::newRow(b, "no purchase, margin") << -1 << VatTreatment::Margin << true;
            TestDatabases::newRow(b, "no purchase, 22%") << -1 << VatTreatment::Ordinary22 << true;
            TestDatabases::newRow(b, "private, margin") << int(PurchaseKind::Private) << VatTreatment::Margin << true;
            TestDatabases::newRow(b, "trade-in, margin") << int(PurchaseKind::TradeIn) << VatTreatment::Margin << true;
            TestDatabases::newRow(b, "deductible VAT, margin")
                << int(PurchaseKind::DeductibleVat) << VatTreatment::Margin << false;
            TestDatabases::newRow(b, "deductible VAT, 22%")
                << int(PurchaseKind::DeductibleVat) << VatTreatment::Ordinary22 << true;
        }
    }
    void treatmentByPurchase()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, kind);
        QFETCH(VatTreatment, treatment);
        QFETCH(bool, sold);
        open(backend);
        // Records a purchase 100 days before the sale, of the row's kind.
        if (kind >= 0) {
            Purchase p;
            p.vehicle = m_dealer.usedCar;
            p.date = SaleDay.addDays(-100);
            p.sellerName = QStringLiteral("NOLEGGI ITALIA S.P.A.");
            p.kind = PurchaseKind(kind);
            p.price = Amount{5000 * Amount::Scale};
            SavePurchase(m_db, p);
        }
        // Sold to the company under the row's treatment.
        const SaleOutcome outcome =
            RecordSale(m_db, request(m_dealer.usedCar, m_dealer.company, SaleDay, treatment), folder());
        if (sold) {
            QVERIFY2(outcome.kind == SaleOutcome::Done, qPrintable(outcome.problems.join(u'\n')));
            return;
        }
        QCOMPARE(outcome.kind, SaleOutcome::Refused);
        // The refusal must be exactly the single message MarginRefusedMessage() returns.
        QCOMPARE(outcome.problems, QStringList{MarginRefusedMessage()});
        verifyNothingStored(m_dealer.usedCar);
    }

    // The buyer hands in a vehicle: it is stored in stock, bought from the buyer on the day of
    // the sale at the value agreed (a private person's as a trade-in, a business's with VAT), the
    // invoice's payment is the rest and its reason names the trade-in; read back as written.
    void tradeIn_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("company");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "from a private person") << false;
            TestDatabases::newRow(b, "from a company") << true;
        }
    }
    void tradeIn()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, company);
        open(backend);
        const QVariant buyer = company ? m_dealer.company : m_dealer.privateClient;
        SaleRequest r = request(m_dealer.usedCar, buyer);
        // Plate in lower case; it is read back in upper case.
        r.tradeIn = aTradeIn(QStringLiteral("ab123cd"));
        const SaleOutcome outcome = RecordSale(m_db, r, folder());
        QVERIFY2(outcome.kind == SaleOutcome::Done, qPrintable(outcome.problems.join(u'\n')));
        // Three vehicles: the two seeded ones and the trade-in.
        QCOMPARE(count(m_db, "VEICOLI"), 3);
        const std::optional<TradeInVehicle> taken = TradeInOf(m_db, outcome.key);
        QVERIFY(taken);
        QCOMPARE(taken->plate, QStringLiteral("AB123CD"));
        QVERIFY(taken->inStock);
        // Loaded into stock on the sale day, with registration read back as dd/MM/yyyy text and km
        // as an Amount.
        QCOMPARE(stored(m_db, "VEICOLI", taken->vehicle, u"DCARICO").toDate(), SaleDay);
        QCOMPARE(stored(m_db, "VEICOLI", taken->vehicle, u"IMMATRICOLAZIONE").toString(), QStringLiteral("01/04/2015"));
        QCOMPARE(stored(m_db, "VEICOLI", taken->vehicle, u"KM").value<Amount>(), Amount{98000 * Amount::Scale});
        const std::optional<Purchase> purchase = ReadPurchase(m_db, taken->vehicle);
        QVERIFY(purchase);
        // A company's trade-in becomes a deductible-VAT purchase and a private person's a trade-in
        // purchase, both at 3000.00 on the sale day, from the buyer, linked to the invoice.
        QCOMPARE(purchase->kind, company ? PurchaseKind::DeductibleVat : PurchaseKind::TradeIn);
        QCOMPARE(purchase->price, Amount{3000 * Amount::Scale});
        QCOMPARE(purchase->date, SaleDay);
        QCOMPARE(purchase->seller.toLongLong(), buyer.toLongLong());
        QCOMPARE(purchase->invoice.toLongLong(), outcome.key.toLongLong());

        const QByteArray xml = fileBytes(outcome.file);
        VERIFY_INVOICE_XML(xml);
        // The reason names plate, value in Italian format and description. The payment is 8500.00
        // - 3000.00 = 5500.00, while the document total stays 8500.00.
        QVERIFY(xml.contains("<Causale>PERMUTA: RITIRATO IN PAGAMENTO IL VEICOLO TARGA AB123CD PER EURO 3.000,00 - "
                             "FIAT PUNTO 1.2</Causale>"));
        QVERIFY(xml.contains("<ImportoPagamento>5500.00</ImportoPagamento>"));
        QVERIFY(xml.contains("<ImportoTotaleDocumento>8500.00</ImportoTotaleDocumento>"));
        const std::optional<StoredDocument> read = ReadStoredDocument(m_db, outcome.key);
        QVERIFY(read);
        // The stored document keeps both the trade-in value and its text.
        QCOMPARE(read->document.tradeInValue, Amount{3000 * Amount::Scale});
        QVERIFY(read->document.tradeIn.startsWith(QLatin1String("PERMUTA: ")));
    }

    // A trade-in the sale cannot take refuses the whole sale, naming why.
    void tradeInRefused_data()
    {
        // SQLite only, so there is no backend column.
        QTest::addColumn<QString>("plate");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QDate>("registration");
        QTest::addColumn<QString>("problem");
        // A plate already in the archive still matches when typed in lower case.
        QTest::newRow("plate in stock, any case")
            << QStringLiteral("ga001aa") << qint64(3000) << QDate(2015, 4, 1)
            << QStringLiteral("LA TARGA DEL VEICOLO IN PERMUTA GA001AA E' GIA' IN ARCHIVIO");
        // A blank plate counts as no plate.
        QTest::newRow("no plate") << QStringLiteral(" ") << qint64(3000) << QDate(2015, 4, 1)
                                  << QStringLiteral("INDICARE LA TARGA DEL VEICOLO IN PERMUTA");
        QTest::newRow("no value") << QStringLiteral("AB123CD") << qint64(0) << QDate(2015, 4, 1)
                                  << QStringLiteral("INDICARE IL VALORE DELLA PERMUTA");
        // 9000.00 exceeds the 8500.00 price; the message formats both amounts with EuroText.
        QTest::newRow("worth more than the sale")
            << QStringLiteral("AB123CD") << qint64(9000) << QDate(2015, 4, 1)
            << QStringLiteral("IL VALORE DELLA PERMUTA (€ %1) SUPERA IL PREZZO DI VENDITA (€ %2)")
                   .arg(EuroText(Amount{9000 * Amount::Scale}), EuroText(Amount{8500 * Amount::Scale}));
        // Registered the day after the sale.
        QTest::newRow("registered after the sale")
            << QStringLiteral("AB123CD") << qint64(3000) << SaleDay.addDays(1)
            << QStringLiteral("LA DATA DI IMMATRICOLAZIONE DEL VEICOLO IN PERMUTA E' SUCCESSIVA ALLA VENDITA");
    }
    void tradeInRefused()
    {
        QFETCH(QString, plate);
        QFETCH(qint64, value);
        QFETCH(QDate, registration);
        QFETCH(QString, problem);
        open(DbBackend::Sqlite);
        SaleRequest r = request(m_dealer.usedCar, m_dealer.privateClient);
        r.tradeIn = aTradeIn(plate);
        // Whole euros scaled to Amount units, e.g. 3000 becomes 3000 * Scale.
        r.tradeIn->value = Amount{value * Amount::Scale};
        r.tradeIn->registration = registration;
        const SaleOutcome outcome = RecordSale(m_db, r, folder());
        QCOMPARE(outcome.kind, SaleOutcome::Refused);
        // Exactly one problem per row.
        QCOMPARE(outcome.problems, QStringList{problem});
        // Neither the sale nor the trade-in vehicle or its purchase is stored.
        verifyNoTradeIn(m_dealer.usedCar);
    }

    // The trade-in is written after the invoice and the sold mark, in the same transaction: when
    // its write fails (a description longer than its column), nothing of the sale stays.
    void tradeInFailsWithTheSale_data() { perBackend(); }
    void tradeInFailsWithTheSale()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        SaleRequest r = request(m_dealer.usedCar, m_dealer.privateClient);
        r.tradeIn = aTradeIn();
        // 151 characters, longer than the description column, so the trade-in write fails after
        // the invoice and the sold mark were written.
        r.tradeIn->description = QString(151, u'X');
        const SaleOutcome outcome = RecordSale(m_db, r, folder());
        // NotStored carries the database error, here ValueTooLong.
        QCOMPARE(outcome.kind, SaleOutcome::NotStored);
        QCOMPARE(outcome.error->number(), DbCode::ValueTooLong);
        verifyNoTradeIn(m_dealer.usedCar);
        // The next attempt takes number 1 and the trade-in.
        r.tradeIn = aTradeIn();
        // The retry gets number 1, so the failed transaction used no number.
        const SaleOutcome again = RecordSale(m_db, r, folder());
        QCOMPARE(again.kind, SaleOutcome::Done);
        QCOMPARE(again.document.number, QStringLiteral("1"));
        // The retry stores the trade-in's purchase as well.
        QCOMPARE(count(m_db, "ACQUISTI"), 1);
    }

    // A credit note of a sale with a trade-in: the trade-in still in stock goes only when the
    // dealer says so; one sold meanwhile stays whatever the answer.
    void creditNoteOfATradeIn_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("soldMeanwhile");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("kept");
        for (DbBackend b : TestDatabases::backends()) {
            // Columns soldMeanwhile, remove, kept: a trade-in still in stock goes only when remove
            // is true; once sold it is kept even with remove true.
            TestDatabases::newRow(b, "in stock, removed") << false << true << false;
            TestDatabases::newRow(b, "in stock, kept") << false << false << true;
            TestDatabases::newRow(b, "sold meanwhile") << true << true << true;
        }
    }
    void creditNoteOfATradeIn()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, soldMeanwhile);
        QFETCH(bool, remove);
        QFETCH(bool, kept);
        open(backend);
        SaleRequest r = request(m_dealer.usedCar, m_dealer.privateClient);
        r.tradeIn = aTradeIn();
        const SaleOutcome sale = RecordSale(m_db, r, folder());
        QCOMPARE(sale.kind, SaleOutcome::Done);
        // Key of the trade-in vehicle the sale created.
        const QVariant taken = TradeInOf(m_db, sale.key)->vehicle;
        // A 50.00 cost on the trade-in, which must go with it when it is removed.
        SaveCost(m_db, Cost{{}, taken, SaleDay, QStringLiteral("LAVAGGIO"), QString(), Amount{50 * Amount::Scale}});
        if (soldMeanwhile) {
            // Selling the trade-in to the company takes it out of stock.
            QCOMPARE(RecordSale(m_db, request(taken, m_dealer.company), folder()).kind, SaleOutcome::Done);
            QVERIFY(!TradeInOf(m_db, sale.key)->inStock);
        }
        // The last argument is the dealer's answer on removing the trade-in.
        const SaleOutcome note = RecordCreditNote(m_db, sale.key, SaleDay, folder(), remove);
        QVERIFY2(note.kind == SaleOutcome::Done, qPrintable(note.problems.join(u'\n')));
        // The note itself carries no trade-in value.
        QVERIFY(!note.document.tradeInValue.units);
        QVERIFY(stored(m_db, "VEICOLI", m_dealer.usedCar, u"ID_FATTURA").isNull());
        QCOMPARE(TradeInOf(m_db, sale.key).has_value(), kept);
        // Kept: three vehicles, one purchase and one cost. Removed: back to the two seeded
        // vehicles, with no purchase and no cost.
        QCOMPARE(count(m_db, "VEICOLI"), kept ? 3 : 2);
        QCOMPARE(count(m_db, "ACQUISTI"), kept ? 1 : 0);
        QCOMPARE(count(m_db, "COSTI"), kept ? 1 : 0);
    }

    // The line to the server is cut during the sale: nothing of it stays (nor its trade-in), no
    // number is used and the vehicle stays in stock, so that the next sale takes number 1. A
    // COMMIT carried out whose answer was lost is found to have been made, with its trade-in.
    void cutConnection_data()
    {
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<bool>("tradeIn");
        QTest::addColumn<SaleOutcome::Kind>("expected");
        // Each cut point twice, without and with a trade-in. A cut at BEGIN still ends Done, and
        // so does a lost COMMIT answer, which is found to have been committed; cuts between
        // statements end NotStored.
        for (bool tradeIn : {false, true}) {
            // The trade-in variant gets a suffix on its row name.
            const auto row = [tradeIn](const char* name) {
                return &QTest::addRow("%s%s", name, tradeIn ? ", with a trade-in" : "");
            };
            *row("at BEGIN") << Cut::BeforeBegin << tradeIn << SaleOutcome::Done;
            *row("after the first statement") << Cut::AfterFirstStatement << tradeIn << SaleOutcome::NotStored;
            *row("before COMMIT") << Cut::BeforeCommit << tradeIn << SaleOutcome::NotStored;
            *row("answer to COMMIT lost") << Cut::DuringCommit << tradeIn << SaleOutcome::Done;
        }
    }
    void cutConnection()
    {
        QFETCH(Cut, cut);
        QFETCH(bool, tradeIn);
        QFETCH(SaleOutcome::Kind, expected);
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        open(DbBackend::Postgres);
        const DbServer server = TestDatabases::server(DbBackend::Postgres);
        // The workstation connection runs through a proxy that cuts the line at the armed point;
        // m_db still talks to the server directly, so the checks see the real state.
        PgFaultProxy proxy(server.host, quint16(server.port));
        DbServer proxied = server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = proxy.port();
        const DbConnection workstation = connectTo(proxied, m_name);
        SaleRequest r = request(m_dealer.usedCar, m_dealer.privateClient);
        if (tradeIn)
            r.tradeIn = aTradeIn();
        // Armed only after the workstation has connected, so the cut falls within the sale.
        proxy.arm(cut);
        const SaleOutcome outcome = RecordSale(workstation, r, folder());
        // The cut must really have happened, or the outcome proves nothing.
        QVERIFY(proxy.hasCut());
        QVERIFY2(outcome.kind == expected, qPrintable(outcome.problems.join(u'\n')));
        if (expected == SaleOutcome::Done) {
            QCOMPARE(outcome.document.number, QStringLiteral("1"));
            // Done: one invoice, its file at 00001, and the trade-in exactly when it was
            // requested.
            QCOMPARE(count(m_db, "FATTURE"), 1);
            QCOMPARE(documentFiles(m_folder->path()), QStringList{QStringLiteral("IT02456780713_00001.xml")});
            // The trade-in is there exactly when the sale is.
            QCOMPARE(count(m_db, "VEICOLI"), tradeIn ? 3 : 2);
            QCOMPARE(count(m_db, "ACQUISTI"), tradeIn ? 1 : 0);
            return;
        }
        // Not stored: nothing remains, trade-in included.
        verifyNoTradeIn(m_dealer.usedCar);
        // Retrying on the same proxied connection takes number 1 and progressive 00001, since the
        // cut sale used neither.
        const SaleOutcome again = RecordSale(workstation, r, folder());
        QCOMPARE(again.kind, SaleOutcome::Done);
        QCOMPARE(again.document.number, QStringLiteral("1"));
        QCOMPARE(again.document.progressive, QStringLiteral("00001"));
        QCOMPARE(count(m_db, "FATTURE"), 1);
    }

    // The file cannot take its name once the sale is stored (here a folder takes that name
    // between COMMIT and its answer): the sale stands and says once that the file will be
    // written again, the check at start writes it, and the next sale leaves no gap.
    void nameRefusedAfterCommit()
    {
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        open(DbBackend::Postgres);
        const DbServer server = TestDatabases::server(DbBackend::Postgres);
        PgFaultProxy proxy(server.host, quint16(server.port));
        DbServer proxied = server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = proxy.port();
        const DbConnection workstation = connectTo(proxied, m_name);
        // The path the first document's file would take.
        const QString name = m_folder->filePath(QStringLiteral("IT02456780713_00001.xml"));
        std::atomic<bool> taken = false;
        proxy.onCommit([&] {
            // The flag is exchanged atomically, so the directory is made on the first COMMIT only;
            // the directory holds the file's name and keeps the file from being created there.
            if (!taken.exchange(true))
                QDir().mkpath(name + QStringLiteral("/occupato"));
        });
        const SaleOutcome outcome =
            RecordSale(workstation, request(m_dealer.usedCar, m_dealer.privateClient), folder());
        // The callback is cleared before the later sale, which must not be disturbed.
        proxy.onCommit({});
        QVERIFY(taken);
        QVERIFY2(outcome.kind == SaleOutcome::Done, qPrintable(outcome.problems.join(u'\n')));
        // Done, with exactly one problem, which says the file will be written later.
        QCOMPARE(outcome.problems.size(), 1);
        QVERIFY2(outcome.problems[0].startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE")) &&
                     outcome.problems[0].endsWith(QStringLiteral("il file sara' scritto di nuovo dal registro "
                                                                 "DOCUMENTI o al prossimo avvio.")),
                 qPrintable(outcome.problems[0]));
        QCOMPARE(count(m_db, "FATTURE"), 1);

        // Freeing the name lets the check at start write the file: a heading plus a line for the
        // invoice.
        QVERIFY(QDir(name).removeRecursively());
        const QStringList said = CheckDocumentFiles(m_db, folder());
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[1], QStringLiteral("FATTURA N. 1 DEL 13/12/2026 (IT02456780713_00001.xml)"));
        QCOMPARE(fileBytes(name), ReadStoredDocument(m_db, outcome.key)->xml);
        const SaleOutcome next = RecordSale(workstation, request(m_dealer.newCar, m_dealer.company), folder());
        // The next sale takes 00002, leaving no gap after the recovered 00001.
        QCOMPARE(next.document.progressive, QStringLiteral("00002"));
        QCOMPARE(documentFiles(m_folder->path()),
                 (QStringList{QStringLiteral("IT02456780713_00001.xml"), QStringLiteral("IT02456780713_00002.xml")}));
    }

    // Days in stock run from the load date to the sale, or to today; the vehicles in stock
    // over a number of days leave out the sold ones.
    void stock_data() { perBackend(); }
    void stock()
    {
        QFETCH(DbBackend, backend);
        open(backend);
        // Unsold, 100 days from load to today; sold 40 days ago, 60 days from load to sale; with
        // no load date there are no days.
        QCOMPARE(DaysInStock(SaleDay.addDays(-100), QDate(), SaleDay), 100);
        QCOMPARE(DaysInStock(SaleDay.addDays(-100), SaleDay.addDays(-40), SaleDay), 60);
        QVERIFY(!DaysInStock(QDate(), QDate(), SaleDay));
        // OLD01 was loaded 300 days ago and is sold below; EXACT90 has been in stock exactly 90
        // days.
        const QVariant old =
            addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("OLD01")}, {u"DCARICO", SaleDay.addDays(-300)}});
        addRow(m_db, "VEICOLI", {{u"TARGA", QStringLiteral("EXACT90")}, {u"DCARICO", SaleDay.addDays(-90)}});
        QCOMPARE(sell(old, m_dealer.company).kind, SaleOutcome::Done);
        DbRecordset rows;
        // The sold vehicle is left out, and so is the one at exactly 90 days, so the bound is
        // strict. Only one vehicle from the seed remains.
        OpenVehiclesInStockOver(rows, m_db, 90, SaleDay);
        QStringList plates;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            plates << rows.Fields(u"TARGA").Value().toString();
        QCOMPARE(plates, QStringList{QStringLiteral("FG652NY")});
    }

    // Matches surname in any case, name with surname, company name, fiscal code prefix and digits
    // of a VAT number; a percent sign is taken literally and matches no one.
    void buyerSearch_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "surname, any case")
                << QStringLiteral("ross") << QStringList{QStringLiteral("ROSSI")};
            TestDatabases::newRow(b, "name and surname")
                << QStringLiteral("lucia verdi") << QStringList{QStringLiteral("VERDI")};
            TestDatabases::newRow(b, "company") << QStringLiteral("DAUNI") << QStringList{QStringLiteral("BIANCHI")};
            TestDatabases::newRow(b, "fiscal code")
                << QStringLiteral("rssmra70") << QStringList{QStringLiteral("ROSSI")};
            TestDatabases::newRow(b, "VAT number") << QStringLiteral("0112233") << QStringList{QStringLiteral("VERDI")};
            TestDatabases::newRow(b, "a % is a %") << QStringLiteral("%") << QStringList();
        }
    }
    void buyerSearch()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        open(backend);
        DbRecordset rows;
        // Surnames are collected in the order the query returns them, so the expected lists also
        // fix that order.
        OpenBuyerSearch(rows, m_db, text);
        QStringList surnames;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            surnames << rows.Fields(u"Cognome").Value().toString();
        QCOMPARE(surnames, found);
    }

    // The demo data of a dealer database made by the previous version: the upgrade keeps every
    // row as it was, adds the new columns empty and the table of invoices, and the dealer keeps
    // the privacy form it printed.
    void upgradeKeepsTheDemoData_data() { perBackend(); }
    void upgradeKeepsTheDemoData()
    {
        QFETCH(DbBackend, backend);
        const DbServer server = TestDatabases::server(backend);
        // A fresh database made here rather than through open(), because this slot builds its own
        // data.
        const QString name = TestDatabases::createFresh(backend);
        QStringList before;
        {
            // The previous version's demo data are today's in the columns that version had.
            const DbConnection current = connectTo(server, name);
            DbTransaction transaction(current);
            // Demo data at the current schema, in one transaction.
            const DemoCounts counts = SeedDemoData(current, SaleDay);
            transaction.Commit();
            QVERIFY(counts.vehicles > 0 && counts.clients > 0);
        }
        {
            // Reconnects with the last argument false and runs the backend's downgrade statements
            // down to schema 2; contentsAt then lists the rows in the columns version 2 had.
            const DbConnection old = connectTo(server, name, false);
            for (const QString& statement : TestDatabases::downgradeStatements(backend, DatabaseKind::Dealer, 2))
                old.exec(statement);
            before = contentsAt(old, 2);
        }
        // More than 100 lines, so the comparison covers real data.
        QVERIFY(before.size() > 100);
        // Connecting normally brings the database to Schema::Version, as the next check confirms.
        const DbConnection upgraded = connectTo(server, name);
        QCOMPARE(readStoredSchema(upgraded).version, Schema::Version);
        // Every old row is unchanged in the old columns.
        QCOMPARE(contentsAt(upgraded, 2), before);
        QCOMPARE(count(upgraded, "FATTURE"), 0);
        // Every vehicle is unsold, since the new sale columns start empty.
        QSqlQuery unsold =
            upgraded.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE ID_FATTURA IS NULL AND DVENDITA IS NULL")
                              .arg(reference(upgraded, "VEICOLI")));
        QVERIFY(unsold.next());
        QCOMPARE(unsold.value(0).toInt(), count(upgraded, "VEICOLI"));
        // Both new header columns are NULL after the upgrade.
        QSqlQuery header =
            upgraded.exec(QStringLiteral("SELECT PrivacyGDPR, RegimeFiscale FROM ") + reference(upgraded, "intesta"));
        QVERIFY(header.next());
        QVERIFY(header.isNull(0));
        QVERIFY(header.isNull(1));
    }
};

// Runs without a GUI application object; the moc include below provides the Q_OBJECT code for a
// class defined in a .cpp file.
QTEST_GUILESS_MAIN(SaleTest)
#include "tst_sale.moc"
