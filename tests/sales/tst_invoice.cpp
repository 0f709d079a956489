/*
 * Checks how an invoice is figured, written, read back and checked, with no database and no
 * windows. dealer(), buyer() and invoice() build one complete document, and each test changes only
 * the parts it needs. SplitPrice divides a price that includes VAT into taxable amount and tax,
 * and InvoiceXml writes the document. VERIFY_INVOICE_XML then runs xmllint on that XML, and
 * ReadInvoiceXml reads it back for comparison. InvoiceProblems and SaleProblems must give exactly
 * one message for each wrong datum and none for a complete one. Test prices are counts of cents
 * and become Amount only through cents().
 */
#include "InvoiceSchema.h"
#include "core/sales/Invoice.h"
#include "core/sales/SaleChecks.h"

#include <QtTest>
#include <functional>

// Lets the two enums travel through addColumn and QFETCH as test data columns.
Q_DECLARE_METATYPE(VatTreatment)
Q_DECLARE_METATYPE(BuyerKind)

namespace {

// Turns a count of cents into an Amount: 150 cents is 150 * (Amount::Scale / 100) units, one euro
// fifty.
Amount cents(qint64 value)
{
    return Amount{value * (Amount::Scale / 100)};
}

// A seller that InvoiceProblems accepts as it is; each problem row spoils one of its fields, and
// its VAT number doubles as its fiscal code.
InvoiceSeller dealer()
{
    InvoiceSeller s;
    s.vatNumber = QStringLiteral("02456780713");
    s.fiscalCode = QStringLiteral("02456780713");
    s.name = QStringLiteral("AUTOSALONE DAUNIA S.R.L.");
    s.address = QStringLiteral("VIALE MICHELANGELO 120");
    s.postalCode = QStringLiteral("71121");
    s.town = QStringLiteral("FOGGIA");
    s.province = QStringLiteral("FG");
    s.taxRegime = QStringLiteral("RF01");
    return s;
}

// All three kinds share the address. Only the company has a recipient code, and only the private
// person has a certified e-mail address and no VAT number; the XML checks below rely on this.
InvoiceBuyer buyer(BuyerKind kind)
{
    InvoiceBuyer b;
    b.kind = kind;
    b.address = QStringLiteral("VIA ROMA 12");
    b.postalCode = QStringLiteral("00184");
    b.town = QStringLiteral("ROMA");
    b.province = QStringLiteral("RM");
    switch (kind) {
    case BuyerKind::Company:
        b.vatNumber = QStringLiteral("09876543217");
        b.fiscalCode = QStringLiteral("09876543217");
        b.companyName = QStringLiteral("TRASPORTI DAUNI S.R.L.");
        b.recipientCode = QStringLiteral("M5UXCR1");
        break;
    case BuyerKind::SoleTrader:
        b.vatNumber = QStringLiteral("01122334459");
        b.fiscalCode = QStringLiteral("VRDLCU85M41F205J");
        b.firstName = QStringLiteral("LUCIA");
        b.surname = QStringLiteral("VERDI");
        break;
    case BuyerKind::Private:
        b.fiscalCode = QStringLiteral("RSSMRA70A01H501S");
        b.firstName = QStringLiteral("MARIO");
        b.surname = QStringLiteral("ROSSI");
        b.pec = QStringLiteral("mario.rossi@pec.example.it");
        break;
    }
    return b;
}

// Number, date, progressive and payment are fixed. Progressive 41 is written in base 36 as 00015,
// since 41 = 1 * 36 + 5. The amounts come from SplitPrice, so the document agrees with itself
// under either treatment.
InvoiceDocument invoice(BuyerKind kind, VatTreatment treatment, Amount price)
{
    InvoiceDocument d;
    d.number = QStringLiteral("7");
    d.date = QDate(2026, 3, 12);
    d.progressive = ProgressiveCode(41);
    d.seller = dealer();
    d.buyer = buyer(kind);
    d.description = QStringLiteral("FIAT PANDA 1.2 EASY - TARGA FG652NY - TELAIO ZFA31200000123456");
    d.treatment = treatment;
    d.amounts = SplitPrice(price, treatment);
    d.payment = QStringLiteral("MP05");
    return d;
}

} // namespace

class InvoiceTest final : public QObject {
    Q_OBJECT

private slots:
    // Taxable amount and tax of prices typed VAT included, figured by hand: the taxable amount
    // is the price / 1.22 to the nearest cent, the tax the rest.
    void splitPrice_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<VatTreatment>("treatment");
        QTest::addColumn<qint64>("taxable");
        QTest::addColumn<qint64>("tax");
        const VatTreatment vat = VatTreatment::Ordinary22;
        // 100,00 / 1,22 = 81,9672 rounds to 81,97, which leaves 18,03 of tax.
        QTest::newRow("100,00") << qint64(10000) << vat << qint64(8197) << qint64(1803);
        QTest::newRow("round 12.200,00") << qint64(1220000) << vat << qint64(1000000) << qint64(220000);
        QTest::newRow("with cents 15.999,50") << qint64(1599950) << vat << qint64(1311434) << qint64(288516);
        QTest::newRow("odd cents 9.999,99") << qint64(999999) << vat << qint64(819671) << qint64(180328);
        // 0,02 at 22% is 0,0044 of tax: the price's third cent is the tax, one cent off.
        QTest::newRow("three cents") << qint64(3) << vat << qint64(2) << qint64(1);
        // 0,01 / 1,22 = 0,0082 rounds up to the whole cent, which leaves no tax at all.
        QTest::newRow("one cent") << qint64(1) << vat << qint64(1) << qint64(0);
        // 9999999999999 / 1,22 = 8196721311474,59 cents rounds to 8196721311475, and the tax is
        // what remains.
        QTest::newRow("largest the format writes")
            << qint64(9999999999999) << vat << qint64(8196721311475) << qint64(1803278688524);
        // Under the margin scheme the whole price is the taxable amount and the tax is zero, with
        // or without cents.
        QTest::newRow("margin 8.500,00") << qint64(850000) << VatTreatment::Margin << qint64(850000) << qint64(0);
        QTest::newRow("margin with cents") << qint64(1234567) << VatTreatment::Margin << qint64(1234567) << qint64(0);
    }
    void splitPrice()
    {
        QFETCH(qint64, price);
        QFETCH(VatTreatment, treatment);
        QFETCH(qint64, taxable);
        QFETCH(qint64, tax);
        const SaleAmounts amounts = SplitPrice(cents(price), treatment);
        QCOMPARE(amounts.taxable, cents(taxable));
        QCOMPARE(amounts.tax, cents(tax));
        // Taxable amount and tax must always add back to the price that was typed.
        QCOMPARE(amounts.total, cents(price));
        QCOMPARE(amounts.rate, treatment == VatTreatment::Margin ? QStringLiteral("0.00") : QStringLiteral("22.00"));
        // The exchange system takes a tax one cent from 22% of the taxable amount, no more.
        if (treatment == VatTreatment::Ordinary22)
            QVERIFY(qAbs(tax * 100 - taxable * 22) <= 100);
        // Whatever the price, the total's text ends in exactly two decimals.
        QCOMPARE(CentsText(amounts.total).split(u'.').last().size(), 2);
    }

    void codes()
    {
        // Cents are written with a point and two digits, and a leading zero stands below one euro.
        QCOMPARE(CentsText(cents(125050)), QStringLiteral("1250.50"));
        QCOMPARE(CentsText(cents(7)), QStringLiteral("0.07"));
        // Progressives are base 36 in five characters, digits before capital letters. So 36 is
        // 00010, and 60466175, which is 36 to the fifth less one, is ZZZZZ, the largest value five
        // characters hold.
        QCOMPARE(ProgressiveCode(1), QStringLiteral("00001"));
        QCOMPARE(ProgressiveCode(36), QStringLiteral("00010"));
        QCOMPARE(ProgressiveCode(60466175), QStringLiteral("ZZZZZ"));
        // The name is IT, then the VAT number, an underscore, the progressive and .xml.
        QCOMPARE(InvoiceFileName(QStringLiteral("02456780713"), QStringLiteral("0000A")),
                 QStringLiteral("IT02456780713_0000A.xml"));
    }

    // The three kinds of buyer under both treatments: valid against the schema, and read back
    // as written.
    void invoiceXml_data()
    {
        QTest::addColumn<BuyerKind>("kind");
        QTest::addColumn<VatTreatment>("treatment");
        for (const auto& [kind, name] :
             {std::pair{BuyerKind::Company, "company"}, std::pair{BuyerKind::SoleTrader, "sole trader"},
              std::pair{BuyerKind::Private, "private person"}}) {
            QTest::addRow("%s, VAT 22%%", name) << kind << VatTreatment::Ordinary22;
            QTest::addRow("%s, margin scheme", name) << kind << VatTreatment::Margin;
        }
    }
    void invoiceXml()
    {
        QFETCH(BuyerKind, kind);
        QFETCH(VatTreatment, treatment);
        // The price with cents from splitPrice_data, so the amounts read back are compared against
        // a split that is not round.
        const InvoiceDocument written = invoice(kind, treatment, cents(1599950));
        const QByteArray xml = InvoiceXml(written);
        VERIFY_INVOICE_XML(xml);
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(xml.contains("versione=\"FPR12\""));
        // Only the margin scheme writes the N5 nature line.
        QCOMPARE(xml.contains("<Natura>N5</Natura>"), treatment == VatTreatment::Margin);
        // The seller always writes one VAT identity. A buyer with a VAT number adds a second, and
        // the private person adds none.
        QCOMPARE(xml.count("<IdFiscaleIVA>"), kind == BuyerKind::Private ? 1 : 2);
        // A private person without a recipient code gets the invoice at the certified address.
        QCOMPARE(xml.contains("<PECDestinatario>"), kind == BuyerKind::Private);

        const std::optional<InvoiceDocument> read = ReadInvoiceXml(xml);
        QVERIFY(read);
        // The written document never sets a kind, yet it reads back as TD01.
        QCOMPARE(read->kind, QStringLiteral("TD01"));
        QCOMPARE(read->number, written.number);
        QCOMPARE(read->date, written.date);
        // This is ProgressiveCode(41) from invoice(), read back in its five-character form.
        QCOMPARE(read->progressive, QStringLiteral("00015"));
        QCOMPARE(read->buyer.kind, kind);
        QCOMPARE(read->buyer.displayName(), written.buyer.displayName());
        QCOMPARE(read->buyer.fiscalCode, written.buyer.fiscalCode);
        QCOMPARE(read->buyer.recipientCode, written.buyer.recipientCode);
        QCOMPARE(read->seller.vatNumber, written.seller.vatNumber);
        QCOMPARE(read->seller.taxRegime, QStringLiteral("RF01"));
        QCOMPARE(read->treatment, treatment);
        QCOMPARE(read->amounts.taxable, written.amounts.taxable);
        QCOMPARE(read->amounts.tax, written.amounts.tax);
        QCOMPARE(read->amounts.total, cents(1599950));
        QCOMPARE(read->description, written.description);
        QCOMPARE(read->payment, QStringLiteral("MP05"));
    }

    void creditNoteXml()
    {
        // The note starts as a margin invoice to the private buyer. It then takes the credit note
        // kind, a number of its own, no payment and the number and date of the invoice it refers
        // to.
        InvoiceDocument note = invoice(BuyerKind::Private, VatTreatment::Margin, cents(850000));
        note.kind = QLatin1String(CreditNoteKind);
        note.number = QStringLiteral("1/NC");
        note.payment.clear();
        note.relatedNumber = QStringLiteral("7");
        note.relatedDate = QDate(2026, 3, 10);
        const QByteArray xml = InvoiceXml(note);
        VERIFY_INVOICE_XML(xml);
        QVERIFY(xml.contains("<TipoDocumento>TD04</TipoDocumento>"));
        // With the payment cleared, no payment block is written at all.
        QVERIFY(!xml.contains("<DatiPagamento>"));
        const std::optional<InvoiceDocument> read = ReadInvoiceXml(xml);
        QVERIFY(read);
        QCOMPARE(read->relatedNumber, QStringLiteral("7"));
        QCOMPARE(read->relatedDate, QDate(2026, 3, 10));
        // A bare root element is not an invoice, so reading gives nothing rather than an empty
        // document.
        QVERIFY(ReadInvoiceXml("<FatturaElettronica/>") == std::nullopt);
    }

    // Letters beyond Latin-1 take their nearest Latin form, so the document stays valid.
    void lettersBeyondLatin1()
    {
        // The expected folds work as follows. Š becomes S and Ř becomes R, while Á, already
        // Latin-1, stays. Curly quotes turn straight, the dash becomes a hyphen, € becomes EUR,
        // and a sign with no Latin form becomes ?.
        InvoiceDocument d = invoice(BuyerKind::Company, VatTreatment::Ordinary22, cents(100));
        d.buyer.companyName = QStringLiteral("ŠKODA DVOŘÁK \u201CAUTO\u201D \u2013 CITTÀ 5\u20AC \U0001F697");
        d.description = QStringLiteral("CITROËN C3\nSECONDA RIGA");
        const QByteArray xml = InvoiceXml(d);
        VERIFY_INVOICE_XML(xml);
        const std::optional<InvoiceDocument> read = ReadInvoiceXml(xml);
        QVERIFY(read);
        QCOMPARE(read->buyer.companyName, QStringLiteral("SKODA DVORÁK \"AUTO\" - CITTÀ 5EUR ?"));
        // The line break inside the description is read back as a single space.
        QCOMPARE(read->description, QStringLiteral("CITROËN C3 SECONDA RIGA"));
    }

    // Texts that grow when written but stay within the format's limits, other alphabets spelt in
    // Latin letters, and VAT on cash: accepted, and the XML is valid.
    void textsAsWritten()
    {
        InvoiceDocument d = invoice(BuyerKind::Company, VatTreatment::Ordinary22, cents(100));
        d.seller.taxRegime = QStringLiteral("RF17");
        // Each of the 26 euro signs is written as EUR, giving 26 * 3 = 78 characters, within the
        // 80 allowed. The problem row with 30 of them reaches 90.
        d.buyer.companyName = QString(26, u'€');
        // Cyrillic is spelt in Latin letters when written, not refused, as the Indirizzo check
        // below shows.
        d.buyer.address = QStringLiteral("ул. Тверская 7");
        // An empty list means neither the growth nor the other script counts as a problem.
        QCOMPARE(InvoiceProblems(d.seller, d.buyer), QStringList());
        const QByteArray xml = InvoiceXml(d);
        VERIFY_INVOICE_XML(xml);
        QVERIFY(xml.contains("<Indirizzo>ul. Tverskaya 7</Indirizzo>"));
        // The RF17 regime set above is what brings this line into the XML.
        QVERIFY(xml.contains("<EsigibilitaIVA>D</EsigibilitaIVA>"));
    }

    // Each datum the exchange system needs, missing or wrong, is named; a complete document
    // has nothing to say.
    void problems_data()
    {
        // The change column names the edit that problems() makes to the baseline seller and buyer;
        // an empty message means no problem is expected.
        QTest::addColumn<QString>("change");
        QTest::addColumn<BuyerKind>("kind");
        QTest::addColumn<QString>("message");
        // The change text is both the row name and the key into the table of edits in problems().
        const auto row = [](const char* change, BuyerKind kind, const char* message) {
            QTest::newRow(change) << QString::fromLatin1(change) << kind << QString::fromLatin1(message);
        };
        const BuyerKind company = BuyerKind::Company;
        const BuyerKind person = BuyerKind::Private;
        row("complete", company, "");
        row("complete private person", person, "");
        row("dealer without VAT number", company, "MANCA LA PARTITA IVA DELL'AZIENDA");
        row("dealer VAT number wrong", company, "LA PARTITA IVA DELL'AZIENDA NON E' VALIDA");
        row("dealer without name", company, "MANCA LA RAGIONE SOCIALE DELL'AZIENDA");
        row("dealer without address", company, "MANCA L'INDIRIZZO DELL'AZIENDA");
        row("dealer postal code of 4 digits", company, "IL CAP DELL'AZIENDA DEVE ESSERE DI 5 CIFRE");
        row("dealer province of 3 letters", company, "LA PROVINCIA DELL'AZIENDA DEVE ESSERE DI 2 LETTERE (ES. RM)");
        row("dealer tax regime not written", company,
            "IL REGIME FISCALE RF19 DELL'AZIENDA NON E' TRA QUELLI PER CUI IL PROGRAMMA EMETTE FATTURE (RF01, RF14, "
            "RF17): sceglierlo nell'intestazione dell'azienda");
        row("private person without fiscal code", person,
            "MANCA IL CODICE FISCALE DELL'ACQUIRENTE (O LA PARTITA IVA, SE E' UN'AZIENDA)");
        row("fiscal code wrong", person, "IL CODICE FISCALE DELL'ACQUIRENTE NON E' VALIDO");
        row("private person without first name", person, "MANCA IL NOME DELL'ACQUIRENTE");
        row("company VAT number wrong", company, "LA PARTITA IVA DELL'ACQUIRENTE NON E' VALIDA");
        row("company with the dealer's VAT number", company, "L'ACQUIRENTE HA LA PARTITA IVA DELL'AZIENDA STESSA");
        row("company without name", company, "MANCA LA RAGIONE SOCIALE (DITTA) DELL'ACQUIRENTE");
        row("buyer without town", person, "MANCA IL COMUNE DELL'ACQUIRENTE");
        row("buyer without postal code", person, "IL CAP DELL'ACQUIRENTE DEVE ESSERE DI 5 CIFRE");
        row("buyer province as a name", person, "LA PROVINCIA DELL'ACQUIRENTE DEVE ESSERE DI 2 LETTERE (ES. RM)");
        row("recipient code of 6 characters", company,
            "IL CODICE DESTINATARIO DELL'ACQUIRENTE DEVE ESSERE DI 7 CARATTERI (0000000 SE NON NE HA UNO)");
        // Two different faults share this one message, which states the allowed length of 7 to 256
        // characters.
        const char* pec =
            "LA PEC DELL'ACQUIRENTE NON E' UN INDIRIZZO VALIDO (DA 7 A 256 CARATTERI, COME nome@dominio.it)";
        row("certified e-mail without domain", person, pec);
        row("certified e-mail of 6 characters", person, pec);
        // Thirty euro signs written as EUR give 90 characters against the 80 allowed. The message
        // quotes the text as it would be written.
        row("company name that grows when written", company,
            "RAGIONE SOCIALE (DITTA) DELL'ACQUIRENTE: 90 CARATTERI COME VIENE SCRITTO NELLA FATTURA ELETTRONICA, "
            "PIU' DEI 80 AMMESSI (\"EUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUREUR"
            "EUREUREUR\")");
        row("surname of another script", person,
            "COGNOME DELL'ACQUIRENTE: CONTIENE SEGNI CHE LA FATTURA ELETTRONICA NON PUO' CONTENERE (\"??\")");
        // No-break spaces count as spaces, so a name made only of them is empty as far as the
        // format goes.
        row("name of no-break spaces", person,
            "NOME DELL'ACQUIRENTE: SOLO SPAZI O SEGNI CHE LA FATTURA ELETTRONICA NON PUO' CONTENERE");
        row("company name of no-break spaces", company,
            "RAGIONE SOCIALE (DITTA) DELL'ACQUIRENTE: SOLO SPAZI O SEGNI CHE LA FATTURA ELETTRONICA NON PUO' "
            "CONTENERE");
    }
    void problems()
    {
        QFETCH(QString, change);
        QFETCH(BuyerKind, kind);
        QFETCH(QString, message);
        InvoiceSeller s = dealer();
        InvoiceBuyer b = buyer(kind);
        // The edits capture s and b by reference, so each one changes this row's copies. The
        // dealer's VAT number is read when the edit runs, after dealer() has filled it.
        const QHash<QString, std::function<void()>> changes{
            {QStringLiteral("dealer without VAT number"), [&] { s.vatNumber.clear(); }},
            {QStringLiteral("dealer VAT number wrong"), [&] { s.vatNumber = QStringLiteral("02456780710"); }},
            {QStringLiteral("dealer without name"), [&] { s.name.clear(); }},
            {QStringLiteral("dealer without address"), [&] { s.address.clear(); }},
            {QStringLiteral("dealer postal code of 4 digits"), [&] { s.postalCode = QStringLiteral("7112"); }},
            {QStringLiteral("dealer province of 3 letters"), [&] { s.province = QStringLiteral("FGG"); }},
            {QStringLiteral("dealer tax regime not written"), [&] { s.taxRegime = QStringLiteral("RF19"); }},
            {QStringLiteral("company name that grows when written"), [&] { b.companyName = QString(30, u'€'); }},
            {QStringLiteral("name of no-break spaces"), [&] { b.firstName = QString(3, QChar(0xA0)); }},
            {QStringLiteral("company name of no-break spaces"), [&] { b.companyName = QString(3, QChar(0xA0)); }},
            {QStringLiteral("surname of another script"), [&] { b.surname = QStringLiteral("漢字"); }},
            {QStringLiteral("certified e-mail of 6 characters"), [&] { b.pec = QStringLiteral("a@b.it"); }},
            {QStringLiteral("private person without fiscal code"), [&] { b.fiscalCode.clear(); }},
            {QStringLiteral("fiscal code wrong"), [&] { b.fiscalCode = QStringLiteral("RSSMRA70A01H501T"); }},
            {QStringLiteral("private person without first name"), [&] { b.firstName.clear(); }},
            {QStringLiteral("company VAT number wrong"), [&] { b.vatNumber = QStringLiteral("0987654321"); }},
            {QStringLiteral("company with the dealer's VAT number"), [&] { b.vatNumber = s.vatNumber; }},
            {QStringLiteral("company without name"), [&] { b.companyName.clear(); }},
            {QStringLiteral("buyer without town"), [&] { b.town.clear(); }},
            {QStringLiteral("buyer without postal code"), [&] { b.postalCode.clear(); }},
            {QStringLiteral("buyer province as a name"), [&] { b.province = QStringLiteral("ROMA"); }},
            {QStringLiteral("recipient code of 6 characters"), [&] { b.recipientCode = QStringLiteral("M5UXCR"); }},
            {QStringLiteral("certified e-mail without domain"), [&] { b.pec = QStringLiteral("mario@pec"); }},
        };
        // The complete rows have no edit, and calling the empty function that the const table
        // returns for a missing key would throw. So those rows are checked unchanged.
        if (changes.contains(change))
            changes[change]();
        const QStringList problems = InvoiceProblems(s, b);
        // Each spoiled datum must give exactly its own message and nothing besides.
        QCOMPARE(problems, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void saleProblems()
    {
        const QDate today(2026, 3, 12);
        const auto only = [](const char* message) { return QStringList{QString::fromLatin1(message)}; };
        QCOMPARE(SaleProblems(cents(100), today, today), QStringList());
        QCOMPARE(SaleProblems(cents(0), today, today), only("IL PREZZO DI VENDITA DEVE ESSERE MAGGIORE DI ZERO"));
        // Built from raw units rather than through cents(), this price has a fraction of a cent,
        // which the check refuses.
        QCOMPARE(SaleProblems(Amount{10050}, today, today),
                 only("IL PREZZO DI VENDITA PUO' AVERE AL PIU' DUE DECIMALI"));
        // One cent above the largest price that splitPrice_data splits.
        QCOMPARE(SaleProblems(cents(10000000000000), today, today), only("IL PREZZO DI VENDITA E' TROPPO ALTO"));
        // A date after today is refused, while today itself passes, as the first check shows.
        QCOMPARE(SaleProblems(cents(100), today.addDays(1), today),
                 only("LA DATA DELLA FATTURA NON PUO' ESSERE SUCCESSIVA A OGGI"));
        // A default QDate is invalid and counts as no date at all.
        QCOMPARE(SaleProblems(cents(100), QDate(), today), only("MANCA LA DATA DELLA FATTURA"));
    }
};

// No widget is shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(InvoiceTest)
#include "tst_invoice.moc"
