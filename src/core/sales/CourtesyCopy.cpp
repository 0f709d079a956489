/*
 * Prints the courtesy copy of an invoice or credit note. It opens a print document, using the
 * archive logo when that file exists, and prints the company header. It then lays out, top to
 * bottom, the title, the seller and buyer boxes, the description and amount, the VAT and total,
 * the payment and the notes, and ends with a footer from the company header values. A running y
 * coordinate carries each block's bottom edge to the next block. Every print call goes through
 * DocumentStep, but only the opening and closing steps decide the returned result.
 */
#include "core/sales/CourtesyCopy.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/DocumentStep.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/VehicleSheet.h"

#include <QLocale>

namespace {

// Page coordinates: Left and Right are the outer edges, Middle splits the seller and buyer boxes,
// and LineStep is the drop from one text line to the next.
constexpr double Left = 1;
constexpr double Right = 20;
constexpr double Middle = 10.5;
constexpr double LineStep = 0.42;

QString dateText(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("dd/MM/yyyy"));
}

// Draws a captioned field box, with the value empty unless given and size 11 unless given.
void box(double x1, double y1, double x2, double y2, const QString& caption, const QString& value = {},
         double size = 11)
{
    DocumentStep([&] { PrintFieldBox(x1, y1, x2, y2, size, true, caption, true, true, value, true); });
}

// Lines of text from (x, y) down, each kept inside width.
void lines(double x, double y, const QStringList& texts, double width)
{
    for (const QString& text : texts) {
        // SizeWithin gets 10 and the width, so each line's size is fitted to the column rather
        // than fixed.
        DocumentStep([&] { PrintTextLeft(x, y, text, 0, SizeWithin(text, 10, true, width), true); });
        y += LineStep;
    }
}

QStringList addressLines(const QString& street, const QString& postalCode, const QString& town, const QString& province)
{
    // The second line joins postal code, town and province, for example "20100 Milano (MI)"; an
    // empty province still prints the parentheses.
    return {street, QStringLiteral("%1 %2 (%3)").arg(postalCode, town, province)};
}

QStringList sellerLines(const InvoiceSeller& s)
{
    QStringList texts{s.name};
    texts << addressLines(s.address, s.postalCode, s.town, s.province);
    texts << QStringLiteral("P.IVA IT%1").arg(s.vatNumber);
    if (!s.fiscalCode.isEmpty())
        texts << QStringLiteral("C.F. %1").arg(s.fiscalCode);
    // The regime code is printed followed by its caption from TaxRegimes.
    texts << QStringLiteral("Regime fiscale %1 - %2").arg(s.taxRegime, CaptionOf(TaxRegimes(), s.taxRegime));
    return texts;
}

QStringList buyerLines(const InvoiceBuyer& b)
{
    // Private buyers, and companies with no company name, print first name and surname; trimming
    // keeps a missing first name from leaving a leading space.
    QStringList texts{b.kind == BuyerKind::Private || b.companyName.isEmpty()
                          ? (b.firstName + u' ' + b.surname).trimmed()
                          : b.companyName};
    texts << addressLines(b.address, b.postalCode, b.town, b.province);
    // Only non-private buyers get a VAT number line, while the fiscal code prints whenever it is
    // present.
    if (b.kind != BuyerKind::Private)
        texts << QStringLiteral("P.IVA IT%1").arg(b.vatNumber);
    if (!b.fiscalCode.isEmpty())
        texts << QStringLiteral("C.F. %1").arg(b.fiscalCode);
    // PEC is printed only when a PEC exists and the recipient code is exactly "0000000"; otherwise
    // the recipient code is printed, even when empty.
    texts << (b.pec.isEmpty() || b.recipientCode != QLatin1String("0000000")
                  ? QStringLiteral("Codice destinatario %1").arg(b.recipientCode)
                  : QStringLiteral("PEC %1").arg(b.pec));
    return texts;
}

} // namespace

bool PrintCourtesyCopy(const InvoiceDocument& document, const QString& xmlFileName)
{
    const bool creditNote = document.kind == QLatin1String(CreditNoteKind);
    const bool margin = document.treatment == VatTreatment::Margin;
    const QString title = QStringLiteral("%1 N. %2 DEL %3")
                              .arg(creditNote ? QStringLiteral("NOTA DI CREDITO") : QStringLiteral("FATTURA"),
                                   document.number, dateText(document.date));
    const QString logo = Session().ArchivePath + QStringLiteral("LOGO.BMP");
    if (!DocumentStep(
            [&] { OpenPrintDocument(title, QString(), FileExists(logo) ? logo : QString(), QStringLiteral("V")); }))
        return false;
    double y = 4;
    PrintCompanyHeader(y);

    DocumentStep([&] { PrintTextLeft(Left, y + 0.8, title, 0, 15, true); });
    DocumentStep([&] { PrintTextRight(Right, y + 0.8, QStringLiteral("COPIA DI CORTESIA"), 0, 11, true); });
    y += 1.4;

    const QStringList seller = sellerLines(document.seller);
    const QStringList buyer = buyerLines(document.buyer);
    // Both boxes take the height of the longer list: with 5 seller lines and 6 buyer lines the
    // bottom is y + 0.7 + 6 × 0.42 = y + 3.22.
    const double partiesBottom = y + 0.7 + LineStep * double(std::max(seller.size(), buyer.size()));
    box(Left, y, Middle - 0.2, partiesBottom, QStringLiteral("CEDENTE"));
    box(Middle + 0.2, y, Right, partiesBottom, QStringLiteral("CESSIONARIO"));
    // The widths keep each column's text inside its own box, clear of the gap at Middle.
    lines(Left + 0.2, y + 0.75, seller, Middle - 0.6 - Left);
    lines(Middle + 0.4, y + 0.75, buyer, Right - 0.2 - (Middle + 0.4));
    y = partiesBottom + 0.5;

    // A credit note adds a line naming the invoice it reverses, which pushes every later block
    // down by 0.8.
    if (creditNote) {
        DocumentStep([&] {
            PrintTextLeft(Left, y + 0.3,
                          QStringLiteral("STORNO TOTALE DELLA FATTURA N. %1 DEL %2")
                              .arg(document.relatedNumber, dateText(document.relatedDate)),
                          0, 11, true);
        });
        y += 0.8;
    }

    box(Left, y, 15.3, y + 2, QStringLiteral("DESCRIZIONE"));
    DocumentStep([&] {
        int lastLine = 2;
        PrintWrappedText(Left + 0.15, y + 0.8, document.description, 0, 11, true, 90, 0.45, lastLine,
                         15.1 - Left - 0.15);
    });
    // A margin-scheme document shows the total here because its price is not split; any other
    // document shows the taxable amount.
    box(15.7, y, Right, y + 2, QStringLiteral("IMPORTO"),
        EuroText(margin ? document.amounts.total : document.amounts.taxable));
    y += 2.5;

    // Under the margin scheme the price is not split: no taxable amount, no tax shown.
    if (margin) {
        box(Left, y, 15.3, y + 1.2, QStringLiteral("IVA"), MarginSchemeReference());
    } else {
        box(Left, y, 6.3, y + 1.2, QStringLiteral("ALIQUOTA IVA"), QStringLiteral("22%"));
        box(6.7, y, 11.2, y + 1.2, QStringLiteral("IMPONIBILE"), EuroText(document.amounts.taxable));
        box(11.6, y, 15.3, y + 1.2, QStringLiteral("IMPOSTA"), EuroText(document.amounts.tax));
    }
    box(15.7, y, Right, y + 1.2, QStringLiteral("TOTALE DOCUMENTO"),
        QStringLiteral("€ ") + EuroText(document.amounts.total), 12);
    y += 1.7;

    if (!document.payment.isEmpty()) {
        // With no trade-in value the payment reads as complete at the total; otherwise it shows
        // toPay() along with the total and the trade-in it subtracts.
        box(Left, y, Right, y + 1.2, QStringLiteral("PAGAMENTO"),
            document.tradeInValue.units == 0
                ? QStringLiteral("%1 (%2) - PAGAMENTO COMPLETO, € %3")
                      .arg(CaptionOf(PaymentMethods(), document.payment), document.payment,
                           EuroText(document.amounts.total))
                : QStringLiteral("%1 (%2) - DA PAGARE € %3 (TOTALE € %4 MENO PERMUTA € %5)")
                      .arg(CaptionOf(PaymentMethods(), document.payment), document.payment, EuroText(document.toPay()),
                           EuroText(document.amounts.total), EuroText(document.tradeInValue)));
        y += 1.7;
    }

    QStringList notes;
    // The trade-in text is a note only on invoices, never on credit notes.
    if (!creditNote && !document.tradeIn.isEmpty())
        notes << document.tradeIn;
    if (margin)
        notes << MarginSchemeReference() + QStringLiteral(": l'IVA non è esposta in fattura e non è detraibile.");
    // Printed as the document is issued, before it is sent: nothing here says it was sent.
    notes << QStringLiteral("Copia di cortesia priva di valore fiscale (art. 1, c. 3, D.Lgs. 127/2015). Il documento "
                            "fiscale è il file XML %1,")
                 .arg(xmlFileName)
          << QStringLiteral("che viaggia tramite il Sistema di Interscambio ed è consultabile, una volta recapitato, "
                            "nell'area riservata del sito dell'Agenzia delle Entrate.");
    lines(Left, y + 0.3, notes, Right - Left);

    // The site and mail for the footer are read from the company header values after the body is
    // printed.
    const HeaderValues header = ReadCompanyHeader();
    DocumentStep([&] {
        PrintPageFooter(header.value(QStringLiteral("Sito")).toString(),
                        header.value(QStringLiteral("Mail")).toString());
    });
    // The closing step's result becomes the function's result.
    return DocumentStep([] { ClosePrintDocument(); });
}
