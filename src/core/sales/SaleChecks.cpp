#include "core/sales/SaleChecks.h"

#include "core/clients/TaxNumber.h"

#include <QRegularExpression>

namespace {

// The largest amount the format writes: eleven digits before the decimal point.
constexpr qint64 LargestCents = 99'999'999'999'99;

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

// The checks an address takes; whose is "DELL'AZIENDA" or "DELL'ACQUIRENTE".
void checkAddress(QStringList& problems, const QString& whose, const QString& address, const QString& postalCode,
                  const QString& town, const QString& province)
{
    if (address.isEmpty())
        problems << QStringLiteral("MANCA L'INDIRIZZO %1").arg(whose);
    if (town.isEmpty())
        problems << QStringLiteral("MANCA IL COMUNE %1").arg(whose);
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
    if (seller.name.isEmpty())
        problems << QStringLiteral("MANCA LA RAGIONE SOCIALE DELL'AZIENDA");
    if (seller.vatNumber.isEmpty())
        problems << QStringLiteral("MANCA LA PARTITA IVA DELL'AZIENDA");
    else if (!isVatNumber(seller.vatNumber))
        problems << QStringLiteral("LA PARTITA IVA DELL'AZIENDA NON E' VALIDA");
    if (!seller.fiscalCode.isEmpty() && !isFiscalCode(seller.fiscalCode))
        problems << QStringLiteral("IL CODICE FISCALE DELL'AZIENDA NON E' VALIDO");
    checkAddress(problems, whose, seller.address, seller.postalCode, seller.town, seller.province);
    if (CaptionOf(TaxRegimes(), seller.taxRegime) == seller.taxRegime)
        problems << QStringLiteral("IL REGIME FISCALE DELL'AZIENDA NON E' VALIDO");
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
    if (buyer.kind == BuyerKind::Company && buyer.companyName.isEmpty())
        problems << QStringLiteral("MANCA LA RAGIONE SOCIALE (DITTA) DELL'ACQUIRENTE");
    // A person is named by name and surname, a sole trader too when it has no company name.
    if (buyer.kind == BuyerKind::Private || (buyer.kind == BuyerKind::SoleTrader && buyer.companyName.isEmpty())) {
        if (buyer.surname.isEmpty())
            problems << QStringLiteral("MANCA IL COGNOME DELL'ACQUIRENTE");
        if (buyer.firstName.isEmpty())
            problems << QStringLiteral("MANCA IL NOME DELL'ACQUIRENTE");
    }
    checkAddress(problems, whose, buyer.address, buyer.postalCode, buyer.town, buyer.province);
    if (!matches(buyer.recipientCode, "[A-Z0-9]{7}"))
        problems << QStringLiteral(
            "IL CODICE DESTINATARIO DELL'ACQUIRENTE DEVE ESSERE DI 7 CARATTERI (0000000 SE NON NE HA UNO)");
    if (!buyer.pec.isEmpty() && !matches(buyer.pec, "[^@\\s]+@[^@\\s]+\\.[^@\\s]+"))
        problems << QStringLiteral("LA PEC DELL'ACQUIRENTE NON E' UN INDIRIZZO VALIDO");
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
