/*
 * Writes and reads the one-line electronic invoice XML. InvoiceXml drives Writer through
 * writeHeader and writeBody, producing the transmission, seller and buyer data, then the general
 * data, one line, one summary and an optional payment. ReadInvoiceXml walks the elements back by
 * matching each element's slash-joined path against a table of setters, so it reads only the paths
 * listed there. Amounts go out through CentsText and come back through Amount::fromDecimal. The
 * rest cleans text for the format, builds file names and progressive codes, and keeps the regime
 * and payment code tables.
 */
#include "core/sales/Invoice.h"

#include "core/printing/Transliteration.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace {

const QString Namespace = QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
const QString Format = QStringLiteral("FPR12");
const QString NoRecipientCode = QStringLiteral("0000000");
const QString MarginNature = QStringLiteral("N5");
const QString FullPayment = QStringLiteral("TP02");
const QString Italy = QStringLiteral("IT");

// The regimes whose invoices the program writes as the exchange system expects: a flat-rate
// dealer (RF02, RF19) issues no invoice with VAT or under the margin scheme, and the others are
// not a dealer's.
constexpr InvoiceCode Regimes[] = {
    {"RF01", "ORDINARIO"},
    {"RF14", "BENI USATI (ART. 36 D.L. 41/1995)"},
    {"RF17", "IVA PER CASSA (ART. 32-BIS D.L. 83/2012)"},
};
// VAT on cash: the tax is due when the price is paid.
const QString CashVatRegime = QStringLiteral("RF17");

// CaptionOf looks up captions here by code; PaymentMethods hands the table out.
constexpr InvoiceCode Payments[] = {
    {"MP05", "BONIFICO"},          {"MP01", "CONTANTI"},           {"MP02", "ASSEGNO"},
    {"MP03", "ASSEGNO CIRCOLARE"}, {"MP08", "CARTA DI PAGAMENTO"},
};

// Wraps a QXmlStreamWriter over the caller's byte array. element() writes a start tag, runs the
// callback for the children, then closes the tag, so every nested end tag matches its start.
class Writer {
public:
    explicit Writer(QByteArray* out) : m_xml(out) { m_xml.setAutoFormatting(true); }

    QXmlStreamWriter& xml() { return m_xml; }
    void element(const QString& name, const std::function<void()>& content)
    {
        m_xml.writeStartElement(name);
        content();
        m_xml.writeEndElement();
    }
    void text(const QString& name, const QString& value) { m_xml.writeTextElement(name, value); }
    // Skipped when empty: the format's optional fields take no empty text.
    void optional(const QString& name, const QString& value)
    {
        if (!value.isEmpty())
            text(name, value);
    }
    // The country is always Italy; only the code varies.
    void fiscalId(const QString& name, const QString& code)
    {
        element(name, [&] {
            text(QStringLiteral("IdPaese"), Italy);
            text(QStringLiteral("IdCodice"), code);
        });
    }
    // Only Provincia is left out when empty. The street, CAP and town are written even if empty.
    void address(const QString& street, const QString& postalCode, const QString& town, const QString& province)
    {
        element(QStringLiteral("Sede"), [&] {
            text(QStringLiteral("Indirizzo"), InvoiceText(street));
            text(QStringLiteral("CAP"), postalCode);
            text(QStringLiteral("Comune"), InvoiceText(town));
            optional(QStringLiteral("Provincia"), province);
            text(QStringLiteral("Nazione"), Italy);
        });
    }

private:
    QXmlStreamWriter m_xml;
};

void writeHeader(Writer& w, const InvoiceDocument& d)
{
    const InvoiceSeller& seller = d.seller;
    const InvoiceBuyer& buyer = d.buyer;
    w.element(QStringLiteral("FatturaElettronicaHeader"), [&] {
        w.element(QStringLiteral("DatiTrasmissione"), [&] {
            w.fiscalId(QStringLiteral("IdTrasmittente"), seller.vatNumber);
            w.text(QStringLiteral("ProgressivoInvio"), d.progressive);
            w.text(QStringLiteral("FormatoTrasmissione"), Format);
            // An empty recipient code is written as seven zeros. The PEC address goes out only in
            // that case or when the code already is all zeros.
            w.text(QStringLiteral("CodiceDestinatario"),
                   buyer.recipientCode.isEmpty() ? NoRecipientCode : buyer.recipientCode);
            if (buyer.recipientCode.isEmpty() || buyer.recipientCode == NoRecipientCode)
                w.optional(QStringLiteral("PECDestinatario"), buyer.pec);
        });
        w.element(QStringLiteral("CedentePrestatore"), [&] {
            w.element(QStringLiteral("DatiAnagrafici"), [&] {
                w.fiscalId(QStringLiteral("IdFiscaleIVA"), seller.vatNumber);
                w.optional(QStringLiteral("CodiceFiscale"), seller.fiscalCode);
                w.element(QStringLiteral("Anagrafica"),
                          [&] { w.text(QStringLiteral("Denominazione"), InvoiceText(seller.name)); });
                w.text(QStringLiteral("RegimeFiscale"), seller.taxRegime);
            });
            w.address(seller.address, seller.postalCode, seller.town, seller.province);
        });
        w.element(QStringLiteral("CessionarioCommittente"), [&] {
            w.element(QStringLiteral("DatiAnagrafici"), [&] {
                // A private buyer gets no IdFiscaleIVA. A company name is used only when it is not
                // empty after InvoiceText; otherwise first name and surname are written.
                if (buyer.kind != BuyerKind::Private)
                    w.fiscalId(QStringLiteral("IdFiscaleIVA"), buyer.vatNumber);
                w.optional(QStringLiteral("CodiceFiscale"), buyer.fiscalCode);
                w.element(QStringLiteral("Anagrafica"), [&] {
                    if (buyer.kind != BuyerKind::Private && !InvoiceText(buyer.companyName).isEmpty()) {
                        w.text(QStringLiteral("Denominazione"), InvoiceText(buyer.companyName));
                    } else {
                        w.text(QStringLiteral("Nome"), InvoiceText(buyer.firstName));
                        w.text(QStringLiteral("Cognome"), InvoiceText(buyer.surname));
                    }
                });
            });
            w.address(buyer.address, buyer.postalCode, buyer.town, buyer.province);
        });
    });
}

void writeBody(Writer& w, const InvoiceDocument& d)
{
    const bool margin = d.treatment == VatTreatment::Margin;
    const bool creditNote = d.kind == QLatin1String(CreditNoteKind);
    w.element(QStringLiteral("FatturaElettronicaBody"), [&] {
        w.element(QStringLiteral("DatiGenerali"), [&] {
            w.element(QStringLiteral("DatiGeneraliDocumento"), [&] {
                w.text(QStringLiteral("TipoDocumento"), d.kind);
                w.text(QStringLiteral("Divisa"), QStringLiteral("EUR"));
                w.text(QStringLiteral("Data"), d.date.toString(Qt::ISODate));
                w.text(QStringLiteral("Numero"), d.number);
                w.text(QStringLiteral("ImportoTotaleDocumento"), CentsText(d.amounts.total));
                // An invoice's Causale carries the trade-in text, cut to 200 characters after
                // cleaning. A credit note's Causale names the invoice it reverses instead.
                if (!creditNote && !d.tradeIn.isEmpty())
                    w.text(QStringLiteral("Causale"), InvoiceText(d.tradeIn).left(200));
                if (creditNote)
                    w.text(QStringLiteral("Causale"),
                           QStringLiteral("STORNO TOTALE DELLA FATTURA N. %1 DEL %2")
                               .arg(d.relatedNumber, d.relatedDate.toString(QStringLiteral("dd/MM/yyyy"))));
            });
            if (creditNote)
                w.element(QStringLiteral("DatiFattureCollegate"), [&] {
                    w.text(QStringLiteral("IdDocumento"), d.relatedNumber);
                    w.text(QStringLiteral("Data"), d.relatedDate.toString(Qt::ISODate));
                });
        });
        w.element(QStringLiteral("DatiBeniServizi"), [&] {
            w.element(QStringLiteral("DettaglioLinee"), [&] {
                // There is always one line, and its unit and total prices are both the taxable
                // amount.
                w.text(QStringLiteral("NumeroLinea"), QStringLiteral("1"));
                w.text(QStringLiteral("Descrizione"), InvoiceText(d.description));
                w.text(QStringLiteral("PrezzoUnitario"), CentsText(d.amounts.taxable));
                w.text(QStringLiteral("PrezzoTotale"), CentsText(d.amounts.taxable));
                w.text(QStringLiteral("AliquotaIVA"), d.amounts.rate);
                if (margin)
                    w.text(QStringLiteral("Natura"), MarginNature);
            });
            w.element(QStringLiteral("DatiRiepilogo"), [&] {
                w.text(QStringLiteral("AliquotaIVA"), d.amounts.rate);
                if (margin)
                    w.text(QStringLiteral("Natura"), MarginNature);
                w.text(QStringLiteral("ImponibileImporto"), CentsText(d.amounts.taxable));
                w.text(QStringLiteral("Imposta"), CentsText(d.amounts.tax));
                // A margin document gets Natura N5 and the legal reference. Every other document
                // gets EsigibilitaIVA, "D" under the cash-VAT regime and "I" otherwise.
                if (margin)
                    w.text(QStringLiteral("RiferimentoNormativo"), InvoiceText(MarginSchemeReference()));
                else
                    w.text(QStringLiteral("EsigibilitaIVA"),
                           d.seller.taxRegime == CashVatRegime ? QStringLiteral("D") : QStringLiteral("I"));
            });
        });
        // Payment data is written only when a payment code is set. Its amount is toPay(), and
        // ReadInvoiceXml uses that amount to derive the trade-in value.
        if (!d.payment.isEmpty())
            w.element(QStringLiteral("DatiPagamento"), [&] {
                w.text(QStringLiteral("CondizioniPagamento"), FullPayment);
                w.element(QStringLiteral("DettaglioPagamento"), [&] {
                    w.text(QStringLiteral("ModalitaPagamento"), d.payment);
                    w.text(QStringLiteral("ImportoPagamento"), CentsText(d.toPay()));
                });
            });
    });
}

} // namespace

QString InvoiceBuyer::displayName() const
{
    // A private buyer always uses the names, even when a company name is filled in.
    if (!companyName.isEmpty() && kind != BuyerKind::Private)
        return companyName;
    // Surname, then first name; trimming drops the space when one of them is empty.
    return (surname + u' ' + firstName).trimmed();
}

QByteArray InvoiceXml(const InvoiceDocument& document)
{
    QByteArray out;
    Writer w(&out);
    QXmlStreamWriter& xml = w.xml();
    xml.writeStartDocument();
    // The prefix p is declared for the root element only; every child element is written without a
    // namespace.
    xml.writeNamespace(Namespace, QStringLiteral("p"));
    xml.writeStartElement(Namespace, QStringLiteral("FatturaElettronica"));
    xml.writeAttribute(QStringLiteral("versione"), Format);
    writeHeader(w, document);
    writeBody(w, document);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<InvoiceDocument> ReadInvoiceXml(const QByteArray& xml)
{
    InvoiceDocument d;
    InvoiceBuyer& b = d.buyer;
    InvoiceSeller& s = d.seller;
    bool buyerVat = false;
    bool ok = true;
    Amount paid;
    // Builds a setter for one amount. Any text that does not parse clears ok, which rejects the
    // whole document, and stores a zero amount.
    const auto amount = [&](Amount& into) {
        return [&](const QString& text) {
            const auto value = Amount::fromDecimal(text);
            ok = ok && value.has_value();
            into = value.value_or(Amount{});
        };
    };
    // Builds a setter that copies the element's text into the given field.
    const auto set = [](QString& into) { return [&into](const QString& text) { into = text; }; };
    const QString header = QStringLiteral("FatturaElettronicaHeader/");
    const QString seller = header + QStringLiteral("CedentePrestatore/");
    const QString buyer = header + QStringLiteral("CessionarioCommittente/");
    const QString body = QStringLiteral("FatturaElettronicaBody/");
    const QString document = body + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/");
    const QString line = body + QStringLiteral("DatiBeniServizi/DettaglioLinee/");
    const QString summary = body + QStringLiteral("DatiBeniServizi/DatiRiepilogo/");
    // Paths are relative to the root element, which is read before path starts to grow.
    const QHash<QString, std::function<void(const QString&)>> fields{
        {header + QStringLiteral("DatiTrasmissione/ProgressivoInvio"), set(d.progressive)},
        {header + QStringLiteral("DatiTrasmissione/CodiceDestinatario"), set(b.recipientCode)},
        {header + QStringLiteral("DatiTrasmissione/PECDestinatario"), set(b.pec)},
        {seller + QStringLiteral("DatiAnagrafici/IdFiscaleIVA/IdCodice"), set(s.vatNumber)},
        {seller + QStringLiteral("DatiAnagrafici/CodiceFiscale"), set(s.fiscalCode)},
        {seller + QStringLiteral("DatiAnagrafici/Anagrafica/Denominazione"), set(s.name)},
        {seller + QStringLiteral("DatiAnagrafici/RegimeFiscale"), set(s.taxRegime)},
        {seller + QStringLiteral("Sede/Indirizzo"), set(s.address)},
        {seller + QStringLiteral("Sede/CAP"), set(s.postalCode)},
        {seller + QStringLiteral("Sede/Comune"), set(s.town)},
        {seller + QStringLiteral("Sede/Provincia"), set(s.province)},
        {buyer + QStringLiteral("DatiAnagrafici/IdFiscaleIVA/IdCodice"),
         [&](const QString& text) {
             b.vatNumber = text;
             buyerVat = true;
         }},
        {buyer + QStringLiteral("DatiAnagrafici/CodiceFiscale"), set(b.fiscalCode)},
        {buyer + QStringLiteral("DatiAnagrafici/Anagrafica/Denominazione"), set(b.companyName)},
        {buyer + QStringLiteral("DatiAnagrafici/Anagrafica/Nome"), set(b.firstName)},
        {buyer + QStringLiteral("DatiAnagrafici/Anagrafica/Cognome"), set(b.surname)},
        {buyer + QStringLiteral("Sede/Indirizzo"), set(b.address)},
        {buyer + QStringLiteral("Sede/CAP"), set(b.postalCode)},
        {buyer + QStringLiteral("Sede/Comune"), set(b.town)},
        {buyer + QStringLiteral("Sede/Provincia"), set(b.province)},
        {document + QStringLiteral("TipoDocumento"), set(d.kind)},
        {document + QStringLiteral("Data"),
         [&](const QString& text) { d.date = QDate::fromString(text, Qt::ISODate); }},
        {document + QStringLiteral("Numero"), set(d.number)},
        {document + QStringLiteral("ImportoTotaleDocumento"), amount(d.amounts.total)},
        {body + QStringLiteral("DatiGenerali/DatiFattureCollegate/IdDocumento"), set(d.relatedNumber)},
        {body + QStringLiteral("DatiGenerali/DatiFattureCollegate/Data"),
         [&](const QString& text) { d.relatedDate = QDate::fromString(text, Qt::ISODate); }},
        {line + QStringLiteral("Descrizione"), set(d.description)},
        {summary + QStringLiteral("AliquotaIVA"), set(d.amounts.rate)},
        {summary + QStringLiteral("Natura"), [&](const QString&) { d.treatment = VatTreatment::Margin; }},
        {summary + QStringLiteral("ImponibileImporto"), amount(d.amounts.taxable)},
        {summary + QStringLiteral("Imposta"), amount(d.amounts.tax)},
        {body + QStringLiteral("DatiPagamento/DettaglioPagamento/ModalitaPagamento"), set(d.payment)},
        {body + QStringLiteral("DatiPagamento/DettaglioPagamento/ImportoPagamento"), amount(paid)},
        // An invoice's reason names its trade-in; a credit note's is the reversal.
        {document + QStringLiteral("Causale"),
         [&](const QString& text) {
             if (d.kind == QLatin1String(InvoiceKind))
                 d.tradeIn = text;
         }},
    };

    QXmlStreamReader reader(xml);
    QStringList path;
    // Anything whose root is not FatturaElettronica in this namespace is rejected at once.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("FatturaElettronica") ||
        reader.namespaceUri() != Namespace)
        return std::nullopt;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The element is pushed onto path. When its path matches, readElementText reads the
            // text and consumes the end tag, so it is popped here. An unmatched element stays on
            // the path until its own EndElement.
            path << reader.name().toString();
            if (const auto field = fields.find(path.join(u'/')); field != fields.end())
                field.value()(reader.readElementText());
            else
                continue;
            path.removeLast(); // readElementText() consumed the end of the element
            break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty())
                path.removeLast();
            break;
        default:
            break;
        }
    }
    // A parse error, a bad amount or an invalid document date rejects the whole file.
    if (reader.hasError() || !ok || !d.date.isValid())
        return std::nullopt;
    // A buyer with a VAT id is a sole trader when its fiscal code has 16 characters, and a company
    // otherwise. A buyer without one keeps the default kind.
    if (buyerVat)
        b.kind = b.fiscalCode.size() == 16 ? BuyerKind::SoleTrader : BuyerKind::Company;
    if (!d.payment.isEmpty())
        d.tradeInValue = Amount{d.amounts.total.units - paid.units};
    return d;
}

QString InvoiceText(const QString& text)
{
    QString out;
    // The text is transliterated after whitespace is collapsed. C0 controls, DEL and the 0x80-0x9F
    // range are then dropped, and whitespace is collapsed again.
    for (const QChar c : Transliterated(text.simplified()))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && (c.unicode() < 0x80 || c.unicode() >= 0xA0))
            out += c;
    return out.simplified();
}

QString InvoiceFileName(const QString& vatNumber, const QString& progressive)
{
    // For example, progressive "0000A" gives "IT", the VAT number, "_0000A.xml". This is the name
    // ReadBackUnknownDocuments matches.
    return Italy + vatNumber + u'_' + progressive + QStringLiteral(".xml");
}

QString ProgressiveCode(qint64 n)
{
    // Numbers are base 36, upper case and padded to five places: 10 gives "0000A" and 36 gives
    // "00010". Longer values are not cut.
    return QString::number(n, 36).toUpper().rightJustified(5, u'0');
}

QString MarginSchemeReference()
{
    return QStringLiteral("Regime del margine – beni usati (art. 36 D.L. 41/1995)");
}

std::span<const InvoiceCode> TaxRegimes()
{
    return Regimes;
}

std::span<const InvoiceCode> PaymentMethods()
{
    return Payments;
}

QString CaptionOf(std::span<const InvoiceCode> codes, const QString& code)
{
    for (const InvoiceCode& entry : codes)
        if (code == QLatin1String(entry.code))
            return QLatin1String(entry.caption);
    // A code the table does not list is returned as its own caption.
    return code;
}
