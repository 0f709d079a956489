#include "core/sales/SaleChecks.h"

#include "core/clients/TaxNumber.h"

#include <QRegularExpression>

namespace {

// The largest amount the format writes: eleven digits before the decimal point.
constexpr qint64 LargestCents = 99'999'999'999'99;
// The format's limits on the texts, as written: names of a company, of a person, the rest.
constexpr int NameLimit = 80;
constexpr int PersonLimit = 60;
constexpr int TextLimit = 60;
// A certified e-mail address: from 7 to 256 characters.
constexpr int PecShortest = 7;
constexpr int PecLongest = 256;

bool matches(const QString& text, const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

bool isVatNumber(const QString& text)
{
    return text.size() == 11 && TaxNumberWarning(text).isEmpty();
}

bool isFiscalCode(const QString& text)
{
    return matches(text, "[A-Z0-9]{11}|[A-Z0-9]{16}") && FiscalCodeWarning(text).isEmpty();
}

// A text as the XML writes it (InvoiceText): missing when nothing of it is left, too long past
// the format's limit. article and box name the box it is typed in ("LA ", "RAGIONE SOCIALE"),
// whose whose it is ("DELL'ACQUIRENTE").
void checkWritten(QStringList& problems, const QString& text, int limit, const char* article, const char* box,
                  const QString& whose)
{
    const QString written = InvoiceText(text);
    const QString named = QLatin1String(box) + u' ' + whose;
    if (written.isEmpty()) {
        problems << (text.isEmpty() ? QStringLiteral("MANCA ") + QLatin1String(article) + named
                                    : named + QStringLiteral(": SOLO SPAZI O SEGNI CHE LA FATTURA ELETTRONICA NON "
                                                             "PUO' CONTENERE"));
        return;
    }
    // A letter of a script the table does not spell is written "?".
    if (written.count(u'?') > text.count(u'?'))
        problems << QStringLiteral("%1: CONTIENE SEGNI CHE LA FATTURA ELETTRONICA NON PUO' CONTENERE (\"%2\")")
                        .arg(named, written);
    if (written.size() > limit)
        problems << QStringLiteral("%1: %2 CARATTERI COME VIENE SCRITTO NELLA FATTURA ELETTRONICA, PIU' DEI %3 "
                                   "AMMESSI (\"%4\")")
                        .arg(named)
                        .arg(written.size())
                        .arg(limit)
                        .arg(written);
}

// The checks an address takes; whose is "DELL'AZIENDA" or "DELL'ACQUIRENTE".
void checkAddress(QStringList& problems, const QString& whose, const QString& address, const QString& postalCode,
                  const QString& town, const QString& province)
{
    checkWritten(problems, address, TextLimit, "L'", "INDIRIZZO", whose);
    checkWritten(problems, town, TextLimit, "IL ", "COMUNE", whose);
    if (!matches(postalCode, "[0-9]{5}"))
        problems << QStringLiteral("IL CAP %1 DEVE ESSERE DI 5 CIFRE").arg(whose);
    if (!matches(province, "[A-Z]{2}"))
        problems << QStringLiteral("LA PROVINCIA %1 DEVE ESSERE DI 2 LETTERE (ES. RM)").arg(whose);
}

} // namespace

QStringList SellerProblems(const InvoiceSeller& seller)
{
    const QString whose = QStringLiteral("DELL'AZIENDA");
    QStringList problems;
    checkWritten(problems, seller.name, NameLimit, "LA ", "RAGIONE SOCIALE", whose);
    if (seller.vatNumber.isEmpty())
        problems << QStringLiteral("MANCA LA PARTITA IVA DELL'AZIENDA");
    else if (!isVatNumber(seller.vatNumber))
        problems << QStringLiteral("LA PARTITA IVA DELL'AZIENDA NON E' VALIDA");
    if (!seller.fiscalCode.isEmpty() && !isFiscalCode(seller.fiscalCode))
        problems << QStringLiteral("IL CODICE FISCALE DELL'AZIENDA NON E' VALIDO");
    checkAddress(problems, whose, seller.address, seller.postalCode, seller.town, seller.province);
    if (CaptionOf(TaxRegimes(), seller.taxRegime) == seller.taxRegime)
        problems << QStringLiteral("IL REGIME FISCALE %1 DELL'AZIENDA NON E' TRA QUELLI PER CUI IL PROGRAMMA EMETTE "
                                   "FATTURE (RF01, RF14, RF17): sceglierlo nell'intestazione dell'azienda")
                        .arg(seller.taxRegime);
    return problems;
}

QStringList InvoiceProblems(const InvoiceSeller& seller, const InvoiceBuyer& buyer)
{
    const QString whose = QStringLiteral("DELL'ACQUIRENTE");
    QStringList problems = SellerProblems(seller);
    if (buyer.kind == BuyerKind::Private) {
        if (buyer.fiscalCode.isEmpty())
            problems << QStringLiteral("MANCA IL CODICE FISCALE DELL'ACQUIRENTE (O LA PARTITA IVA, SE E' UN'AZIENDA)");
    } else if (!isVatNumber(buyer.vatNumber)) {
        problems << QStringLiteral("LA PARTITA IVA DELL'ACQUIRENTE NON E' VALIDA");
    } else if (buyer.vatNumber == seller.vatNumber) {
        problems << QStringLiteral("L'ACQUIRENTE HA LA PARTITA IVA DELL'AZIENDA STESSA");
    }
    if (!buyer.fiscalCode.isEmpty() && !isFiscalCode(buyer.fiscalCode))
        problems << QStringLiteral("IL CODICE FISCALE DELL'ACQUIRENTE NON E' VALIDO");
    // A company is named by its company name; a person by name and surname, a sole trader too
    // when it has no company name. The XML takes the company name whenever there is one.
    const bool byCompanyName = buyer.kind != BuyerKind::Private && !InvoiceText(buyer.companyName).isEmpty();
    if (buyer.kind == BuyerKind::Company || byCompanyName) {
        checkWritten(problems, buyer.companyName, NameLimit, "LA ", "RAGIONE SOCIALE (DITTA)", whose);
    } else {
        checkWritten(problems, buyer.surname, PersonLimit, "IL ", "COGNOME", whose);
        checkWritten(problems, buyer.firstName, PersonLimit, "IL ", "NOME", whose);
    }
    checkAddress(problems, whose, buyer.address, buyer.postalCode, buyer.town, buyer.province);
    if (!matches(buyer.recipientCode, "[A-Z0-9]{7}"))
        problems << QStringLiteral(
            "IL CODICE DESTINATARIO DELL'ACQUIRENTE DEVE ESSERE DI 7 CARATTERI (0000000 SE NON NE HA UNO)");
    if (!buyer.pec.isEmpty() &&
        (!matches(buyer.pec, "[^@\\s]+@[^@\\s]+\\.[^@\\s]+") || buyer.pec.size() < PecShortest ||
         buyer.pec.size() > PecLongest || InvoiceText(buyer.pec) != buyer.pec))
        problems << QStringLiteral("LA PEC DELL'ACQUIRENTE NON E' UN INDIRIZZO VALIDO (DA %1 A %2 CARATTERI, COME "
                                   "nome@dominio.it)")
                        .arg(PecShortest)
                        .arg(PecLongest);
    return problems;
}

QStringList SaleProblems(Amount price, const QDate& date, const QDate& today)
{
    QStringList problems;
    if (price.units <= 0)
        problems << QStringLiteral("IL PREZZO DI VENDITA DEVE ESSERE MAGGIORE DI ZERO");
    else if (!IsCents(price))
        problems << QStringLiteral("IL PREZZO DI VENDITA PUO' AVERE AL PIU' DUE DECIMALI");
    else if (price.units / (Amount::Scale / 100) > LargestCents)
        problems << QStringLiteral("IL PREZZO DI VENDITA E' TROPPO ALTO");
    if (!date.isValid())
        problems << QStringLiteral("MANCA LA DATA DELLA FATTURA");
    else if (date > today)
        problems << QStringLiteral("LA DATA DELLA FATTURA NON PUO' ESSERE SUCCESSIVA A OGGI");
    return problems;
}
