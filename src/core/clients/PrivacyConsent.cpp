/*
 * Prints, on one page, the privacy paper a client signs. The page holds the dealer's header from
 * the company record, then either the older 61-line consent form or the notice under the
 * Regulation, chosen by PrivacyGDPR. The date, a signature block and the footer follow. Every
 * print call runs through DocumentStep, whose result is checked only when the client row is read,
 * when the document is opened and when it is closed. Texts are kept inside kRightLimit by
 * printWithin, which lowers a line's size, and by moving the signature block left. The client must
 * exist and have a company name or surname; both checks come before anything is opened.
 */
#include "core/clients/PrivacyConsent.h"
#include "core/shell/Clock.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/DocumentStep.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "core/shell/ShownRow.h"

#include <QLocale>
#include <algorithm>

namespace {

// One line of the older form, split into its indent and its words, which are joined when printed;
// the indent lines continuation lines up under the text they continue.
struct BodyLine {
    const char* lead; // the blanks the line begins with
    const char* text;
};

// The indents a form line can begin with. The no-break space in two of them is written as UTF-8
// and becomes one character through QString::fromUtf8 when the line is built.
constexpr char kNoLead[] = "";
constexpr char kFiveSpaces[] = "     ";
constexpr char kStep[] = "\u00A0  ";        // a no-break space and two spaces
constexpr char kDeepStep[] = "\u00A0     "; // a no-break space and five spaces
constexpr char kCommaText[] = "         ";  // nine spaces, under the text of a "Comma"
// Index into kBody of the line "trattamento: ", which printConsentForm extends with the officer's
// text; it must move with that line if kBody changes.
constexpr int kOfficerLine = 57;            // "trattamento: " continues with the privacy officer

// The notice on the processing of personal data and the rights of the person concerned, one
// printed line each; every line fits the sheet in one piece.
constexpr BodyLine kBody[] = {
    {kNoLead, "Ai sensi dell'Art. 10 della L. 675/96 La informiamo che il trattamento dei dati personali da Lei "
              "forniti o comunque acquisiti viene"},
    {kNoLead, "posto in essere per i dati che la riguardano, raccolti presso di Lei o presso terzi, anche da registri, "
              "elenchi e atti pubblici"},
    {kNoLead, "consultabili da chiunque. I dati in nostro possesso (anagrafici, di residenza, fiscali, telefonici, "
              "contabili, commerciali e"},
    {kNoLead, "bancari) registrati e memorizzati nonchè trattati come indicato di seguito:"},
    {kNoLead, "FINALITA':"},
    {kNoLead, "[X] Tenuta contabilità clienti/fornitori"},
    {kNoLead, "[X] Gestione Rubriche telefoniche"},
    {kNoLead, "[X] Gestione dei dati per esigenze preliminari alla stipula di un contratto"},
    {kNoLead,
     "[X] Assolvimento di compiti previsti dalle leggi civilistiche e fiscale, da regolamenti e normative comunitarie"},
    {kNoLead, "[X] Comunicazione all'interessato di eventuali informazioni inerenti la nostra attività"},
    {kNoLead, "[X] Gestione di operazioni di mercato, creditizie e/o commerciali"},
    {kNoLead, "[X] Elaborazioni statistiche/anagrafiche interne"},
    {kNoLead, "[X] Gestione protocollo"},
    {kNoLead, "[X] Dichiarazione dei redditi"},
    {kNoLead, "TRATTAMENTO DEI DATI:"},
    {kNoLead, "[X] Su supporto magnetico, telematico o cartaceo da soggetti autorizzati all'assolvimento di tali "
              "compiti, costantemente identificati"},
    {kFiveSpaces, "e consci dei vincoli imposti dalla legge 675/96"},
    {kNoLead, "[X] Con l'impiego di misure di sicurezza atte a garantire la riservatezza del soggetto interessato cui "
              "i dati si riferiscono"},
    {kNoLead, "COMUNICAZIONE X ESCLUSIVA RAGIONE FUNZIONALE/AMMINISTRATIVA:"},
    {kNoLead, "[X] Enti locali, pubblici economici, previdenziali ed assistenziali"},
    {kNoLead, "[X] Camera di Commercio, Industria, Artigianato, Agricoltura"},
    {kNoLead, "[X] Agenzie di intermediazione"},
    {kNoLead, "[X] Consulenti/liberi professionisti anche in forma associata"},
    {kNoLead, "[X] Banche ed istituti di credito"},
    {kNoLead, "[X] Società ed Imprese di Assicurazione"},
    {kNoLead, "ARTICOLO 13: DIRITTI DELL'INTERESSATO"},
    {kNoLead, "Comma 1: In relazione al trattamento dei dati personali l'interessato ha diritto:"},
    {kNoLead, "a) di conoscere mediante accesso gratuito al registro di cui all'articolo 31, comma 1, lettera a), "
              "l'esistenza di trattamenti di dati"},
    {kStep, "che possono riguardarlo;"},
    {kNoLead, "b) di essere informato su quanto indicato all'articolo 7, comma 4, lettere a), b) e h);"},
    {kNoLead, "c) di ottenere a cura del titolare o del responsabile, senza ritardo:"},
    {kStep, "1) la conferma dell'esistenza o meno di dati personali che lo riguardano, anche se non ancora registrati, "
            "e la comunicazione in"},
    {kDeepStep, "forma intellegibile dei medesimi dati e della loro origine, nonchè della logica e delle finalità su "
                "cui si basa il trattamento;"},
    {kDeepStep, "la richiesta può essere rinnovata, salva l'esistenza di giustificati motivi, con intervallo non "
                "minore di novanta giorni;"},
    {kStep, "2) la cancellazione, la trasformazione in forma anonima o il blocco dei dati trattati in violazione di "
            "legge, compresi quelli di cui"},
    {kDeepStep, "non è necessaria la conservazione in relazione agli scopi per i quali i dati sono stati raccolti o "
                "successivamente trattati;"},
    {kStep, "3) l'aggiornamento, la rettificazione ovvero, qualora vi abbia interesse, l'integrazione dei dati;"},
    {kStep, "4) l'attestazione, che le operazioni di cui ai numeri 2) e 3) sono state portate a conoscenza, anche per "
            "quanto riguarda il loro"},
    {kDeepStep, "contenuto di coloro ai quali i dati sono stati comunicati o diffusi, eccettuato il caso in cui tale "
                "adempimento si riveli impos-"},
    {kDeepStep, "sibile o comporti un impiego di mezzi manifestamente sproporzionato rispetto al diritto tutelato;"},
    {kNoLead, "d) di opporsi, in tutto o in parte, per motivi legittimi, al trattamento dei dati personali che lo "
              "riguardano, ancorchè pertinenti"},
    {kStep, "allo scopo della raccolta;"},
    {kNoLead, "e) di opporsi, in tutto o in parte, al trattamento di dati personali che lo riguardano, previsto a fini "
              "di informazione commerciale o"},
    {kStep,
     "di invio di materiale pubblicitario o di vendita diretta o di ricerche di mercato, e di essere informato dal"},
    {kStep, "titolare, non oltre il momento in cui i dati sono comunicati o diffusi, della possibilità di esercitare "
            "gratuitamente tale diritto."},
    {kNoLead, "Comma 2: Per ciascuna richiesta di cui al c. 1, lett. c), n. 1), può essere chiesto all'interessato, "
              "ove non risulti confermata"},
    {kCommaText, "l'esistenza di dati che lo riguardano,un contributo spese, non superiore ai costi sopportati, "
                 "secondo le modalità"},
    {kCommaText, "ed entro i limiti stabiliti dal regolamento di cui all'articolo 33, comma 3."},
    {kNoLead, "Comma 3: i diritti di cui al comma 1 riferiti a dati personali di persone decedute possono essere "
              "esercitati da chiunque vi"},
    {kCommaText, "abbia interesse"},
    {kNoLead, "Comma 4: Nell'esercizio dei diritti di cui al comma 1 l'interessato può conferire, per iscritto, delega "
              "o procura a persone fisiche o"},
    {kCommaText, "ad associazioni"},
    {kNoLead, "I Dati verranno trattati per tutta la durata dei rapporti contrattuali instaurati e anche "
              "successivamente per l'espletamento di tutti"},
    {kNoLead, "gli adempimenti di legge nonchè per le future finalità commerciali. Il conferimento dei dati è "
              "facoltativo ma necessario,"},
    {kNoLead, "perchè il mancato consenso non ci darebbe la possibilità di adempiere agli obblighi contrattuali, "
              "fiscali e di legge."},
    {kNoLead, "I dati potranno essere comunicati agli enti e ai soggetti sopra indicati per le sole finalità "
              "descritte, senza alcuna diffusione."},
    {kNoLead, "Relativamente ai dati citati, la Vs Spett.le potrà esercitare i diritti di cui all'art. 13 della L. "
              "675/96 rivolgendosi al titolare del"},
    {kNoLead, "trattamento: "},
    {kNoLead, "Dichiarando di essere stato adeguatamente informato ai sensi dell'art. 10 della L. 675/96, "
              "l'interessato sottoscrive il"},
    {kNoLead, "presente modulo come consenso per la raccolta, la registrazione, l'elaborazione e la conservazione dei "
              "dati, nonchè per la"},
    {kNoLead, "comunicazione e diffusione dei dati nei limiti e per le finalità qui descritte."},
};
// Guards the line count that kOfficerLine and the layout depend on: 61 lines from 4.55 cm in steps
// of 0.35 cm end at 4.55 + 60 × 0.35 = 25.55 cm, above the signature at 26.25 cm.
static_assert(std::size(kBody) == 61);

// The notice and consent under Regulation (EU) 2016/679 and D.Lgs. 196/2003 as amended by
// D.Lgs. 101/2018, for the dealers that chose it: the same page, header and signature block as
// the form above. %1 to %6 in a line stand for the dealer's name, address, VAT number,
// telephone, e-mail address and data protection contact.
struct NoticeLine {
    // A heading is drawn bold at 9.5 and gets kNoticeGap of extra room above it; other lines are
    // drawn at 9, not bold.
    bool heading;
    const char* text;
};
// 39 lines, 11 of them headings, the checkbox line among them. The last line is drawn at 4.55 + 38
// × 0.48 + 11 × 0.12 = 24.11 cm, clear of the signature at 26.25 cm, so added lines eat that
// margin.
constexpr NoticeLine kNotice[] = {
    {true, "1. TITOLARE DEL TRATTAMENTO"},
    {false, "Titolare del trattamento è %1, %2, partita IVA %3."},
    {false, "Per ogni domanda sui dati e per esercitare i diritti: presso la sede, tel. %4, e-mail %5. Referente "
            "privacy: %6."},
    {true, "2. DATI TRATTATI"},
    {false, "Dati anagrafici e di contatto, codice fiscale e partita IVA, dati dei veicoli acquistati, venduti o "
            "permutati, dati di pagamento"},
    {false, "e di fatturazione. Non sono richiesti dati particolari (art. 9 GDPR) né dati relativi a condanne penali."},
    {true, "3. FINALITÀ E BASI GIURIDICHE"},
    {false, "a) trattative, preventivi, prove su strada, contratto di vendita, consegna, garanzia e assistenza: "
            "esecuzione del contratto e"},
    {false, "    misure precontrattuali richieste dall'interessato (art. 6, par. 1, lett. b GDPR);"},
    {false, "b) obblighi di legge: fatturazione elettronica, contabilità, adempimenti fiscali e antiriciclaggio, "
            "immatricolazioni e"},
    {false, "    passaggi di proprietà (art. 6, par. 1, lett. c GDPR);"},
    {false, "c) difesa dei diritti del titolare e sicurezza dei sistemi: legittimo interesse (art. 6, par. 1, lett. f "
            "GDPR);"},
    {false, "d) invio di offerte, promozioni e inviti per posta, telefono, e-mail o SMS: solo con il consenso "
            "(art. 6, par. 1, lett. a GDPR)."},
    {true, "4. CONFERIMENTO DEI DATI"},
    {false, "Per le finalità a) e b) il conferimento è necessario: senza i dati non è possibile concludere il "
            "contratto né emettere la fattura."},
    {false, "Per la finalità d) è facoltativo: il rifiuto o la revoca del consenso non hanno alcuna conseguenza sul "
            "contratto."},
    {true, "5. DESTINATARI"},
    {false, "Agenzia delle Entrate e Sistema di Interscambio, Motorizzazione civile e P.R.A., banche e società "
            "finanziarie, assicurazioni,"},
    {false, "consulenti fiscali e legali, corrieri e fornitori di servizi informatici, questi ultimi nominati "
            "responsabili del trattamento"},
    {false, "(art. 28 GDPR). I dati non sono diffusi e non sono trasferiti fuori dall'Unione europea."},
    {true, "6. CONSERVAZIONE"},
    {false, "Contratti, fatture e scritture contabili: dieci anni (art. 2220 c.c. e norme fiscali). Preventivi non "
            "seguiti da un contratto:"},
    {false, "dodici mesi. Dati per le offerte commerciali: fino alla revoca del consenso e non oltre 24 mesi "
            "dall'ultimo contatto."},
    {true, "7. MODALITÀ DEL TRATTAMENTO"},
    {false, "Con strumenti cartacei e informatici, da persone autorizzate e con misure di sicurezza adeguate "
            "(art. 32 GDPR); senza decisioni"},
    {false, "basate unicamente su un trattamento automatizzato e senza profilazione."},
    {true, "8. DIRITTI DELL'INTERESSATO (ARTT. 15-22 GDPR)"},
    {false, "L'interessato ha diritto di accedere ai propri dati (art. 15), di ottenerne la rettifica (art. 16) e la "
            "cancellazione (art. 17),"},
    {false, "la limitazione del trattamento (art. 18) e la notifica di rettifiche e cancellazioni ai destinatari "
            "(art. 19), di ricevere i dati"},
    {false, "in un formato strutturato e di trasmetterli a un altro titolare (portabilità, art. 20), di opporsi al "
            "trattamento (art. 21), in"},
    {false, "ogni momento a quello per le offerte commerciali, e di non essere sottoposto a decisioni basate "
            "unicamente su un trattamento"},
    {false, "automatizzato (art. 22). Il consenso si revoca in ogni momento, senza effetto sulla liceità del "
            "trattamento precedente (art. 7)."},
    {true, "9. RECLAMO"},
    {false,
     "L'interessato può proporre reclamo al Garante per la protezione dei dati personali (www.garanteprivacy.it, "
     "art. 77 GDPR e"},
    {false, "art. 141 D.Lgs. 196/2003) o ricorrere all'autorità giudiziaria (art. 79 GDPR)."},
    {true, "CONSENSI"},
    {false, "L'interessato dichiara di aver ricevuto e letto la presente informativa. Per le finalità a), b) e c) "
            "il consenso non è richiesto."},
    {false, "Finalità d), offerte commerciali e promozioni (facoltativo, distinto dal contratto):"},
    {true, "          [  ]  ACCONSENTO                    [  ]  NON ACCONSENTO"},
};

// Positions in centimetres, x from the left edge and y growing down the sheet: the header starts
// at 1 cm and the signature at 26.25 cm.
constexpr double kLeft = 1;
constexpr double kBodyTop = 4.55;
constexpr double kBodyStep = 0.35;
constexpr double kSignatureLeft = 15;
constexpr double kSignatureTop = 26.25;
// Where every text ends at the latest: 0.5 cm inside the right edge of the 21 cm sheet, which
// printers reach; a text that would pass it moves left or is drawn smaller.
constexpr double kRightLimit = 20.45;
// The signature block moves left no further than this, clear of the date on its first line.
constexpr double kSignatureLeftmost = 6;
// The notice's lines, a little closer than the form's; a heading has some room above it.
constexpr double kNoticeTop = 4.55;
// Each notice line advances 0.48 cm, and a heading 0.12 cm more before it.
constexpr double kNoticeStep = 0.48;
constexpr double kNoticeGap = 0.12;

// One placed text, with y before x as the tables below list them, its font size and whether it is
// bold.
struct TextLine {
    double y;
    double x;
    double size;
    bool bold;
    QString text;
};

// Draws text from x, at size or, when it would pass kRightLimit, just small enough to end there.
void printWithin(double x, double y, const QString& text, double size, bool bold)
{
    // SizeWithin is given the width from x to kRightLimit, 19.45 cm from kLeft, and the text is
    // drawn at the size it returns.
    PrintTextLeft(x, y, text, 0, SizeWithin(text, size, bold, kRightLimit - x), bold);
}

void print(const TextLine& line)
{
    // The step's result is not checked here; only opening and closing the document decide the
    // outcome.
    DocumentStep([&] { printWithin(line.x, line.y, line.text, line.size, line.bold); });
}

// The form of earlier versions: its titles and 61 lines.
void printConsentForm(const QString& officer)
{
    // Both titles sit above the body at 4.55 cm, at 3.5 and 4 cm; the second starts at 5 cm
    // instead of kLeft.
    const TextLine titles[] = {
        {3.5, kLeft, 11, true,
         QStringLiteral("INFORMATIVA PER IL TRATTAMENTO DEI SOLI DATI PERSONALI COMUNI E RELATIVO CONSENSO")},
        {4, 5, 10, false,
         QStringLiteral("Informativa sul trattamento dei dati personali, ai sensi dell'art. 13 del D. Lgs. n. 196/03")},
    };
    for (const TextLine& line : titles)
        print(line);
    // Line i is drawn at 4.55 + i × 0.35 cm, so the officer line (57) lands at 24.5 cm. Every line
    // is bold at size 10 and is made smaller by printWithin when it is too wide.
    for (int i = 0; i < int(std::size(kBody)); ++i) {
        QString text = QString::fromUtf8(kBody[i].lead) + QString::fromUtf8(kBody[i].text);
        // Only the officer line gets the company record's Privacy text; an empty one leaves
        // "trattamento: " with nothing after it.
        if (i == kOfficerLine)
            text += officer;
        DocumentStep([&] { printWithin(kLeft, kBodyTop + i * kBodyStep, text, 10, true); });
    }
}

// The notice under the Regulation, with the dealer as data controller.
template <typename Field> void printNotice(const Field& field)
{
    // The same two-title layout as the form, both at kLeft; the second line is smaller, at 9.
    const TextLine titles[] = {
        {3.5, kLeft, 11, true, QStringLiteral("INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI E CONSENSO")},
        {3.95, kLeft, 9, false,
         QStringLiteral("ai sensi degli artt. 13 e 14 del Regolamento (UE) 2016/679 (GDPR) e del D.Lgs. 196/2003, come "
                        "modificato dal D.Lgs. 101/2018")},
    };
    for (const TextLine& line : titles)
        print(line);
    // A value that TextOf leaves empty prints as "-", so no sentence is left with a gap; otherwise
    // the TextOf text is used.
    const auto orDash = [](const QString& text) { return TextOf(text).isEmpty() ? QStringLiteral("-") : TextOf(text); };
    // Postal code, city and province are joined by spaces and passed through TextOf as one text,
    // so the ends are handled as TextOf handles them.
    const QString place = TextOf(field(u"Cap") + u' ' + field(u"Citta") + u' ' + field(u"Prov"));
    // values[i] replaces %(i+1): name, address with place, VAT number, telephone, the Sito column
    // for %5 and the Privacy column for %6.
    const QString values[] = {
        orDash(field(u"Intesta")), orDash(TextOf(field(u"Indiriz")) + QStringLiteral(", ") + place),
        orDash(field(u"Piva")),    orDash(field(u"Tel")),
        orDash(field(u"Sito")),    orDash(field(u"Privacy"))};
    double y = kNoticeTop;
    for (const NoticeLine& line : kNotice) {
        QString text = QString::fromUtf8(line.text);
        // Each of the six placeholders is replaced in turn in every line; a line without any is
        // left as it is.
        for (int i = 0; i < int(std::size(values)); ++i)
            text.replace(u'%' + QString::number(i + 1), values[i]);
        // Headings get kNoticeGap before them, and every line then advances kNoticeStep, so y
        // always points at the next line to draw.
        if (line.heading)
            y += kNoticeGap;
        DocumentStep([&] { printWithin(kLeft, y, text, line.heading ? 9.5 : 9, line.heading); });
        y += kNoticeStep;
    }
}

} // namespace

// Returns NoClient when no row has the key or the read fails, NoName when both company name and
// surname are blank, NotMade when the document cannot be opened or closed, and Printed otherwise.
PrivacyOutcome PrintPrivacyConsent(const QVariant& clientKey)
{
    SessionState& s = Session();
    DbRecordset client;
    bool stored = false;
    // stored stays false if the step does not complete, which also gives NoClient.
    DocumentStep([&] {
        OpenRowByKey(client, s.Connection, QStringLiteral("CLIENTI"), QLatin1String(Schema::HiddenKeyColumn),
                     clientKey);
        stored = !client.Eof();
    });
    if (!stored)
        return PrivacyOutcome::NoClient;
    QString company;
    QString surname;
    QString name;
    // Each column has its own step, so a text whose step does not complete stays empty.
    DocumentStep([&] { company = TextOf(client.Fields(u"RagioneSociale")); });
    DocumentStep([&] { surname = TextOf(client.Fields(u"Cognome")); });
    DocumentStep([&] { name = TextOf(client.Fields(u"Nome")); });
    // A client with only a first name is refused, since the signature block needs a company or a
    // surname.
    if (company.isEmpty() && surname.isEmpty())
        return PrivacyOutcome::NoName;

    // A column without a value prints as an empty text.
    const HeaderValues header = ReadCompanyHeader();
    // field(column) is the company record's value as text; the same lambda feeds the header lines,
    // the notice's values, the officer line and the footer.
    const auto field = [&header](const char16_t* column) {
        return header.value(QString::fromUtf16(column)).toString();
    };

    // The four empty texts go to OpenPrintDocument as given; a failure here returns before any
    // page is started.
    if (!DocumentStep([] { OpenPrintDocument(QString(), QString(), QString(), QString()); }))
        return PrivacyOutcome::NotMade;
    DocumentStep([] { NewPrintPage(); });

    const QString tel = field(u"Tel");
    const QString fax = field(u"Fax");
    // Six lines from 1 to 3 cm in steps of 0.4 cm; the dealer's name and Titol are 12 bold, the
    // rest 10.
    const TextLine heading[] = {
        {1, kLeft, 12, true, field(u"Intesta")},
        {1.4, kLeft, 12, true, field(u"Titol")},
        {1.8, kLeft, 10, false, field(u"Indiriz")},
        {2.2, kLeft, 10, false, field(u"Cap") + u' ' + field(u"Citta") + u' ' + field(u"Prov")},
        {2.6, kLeft, 10, false, QStringLiteral("Tel:") + tel + QStringLiteral(" - Fax: ") + fax},
        {3, kLeft, 10, false, QStringLiteral("Partita Iva: ") + field(u"Piva")},
    };
    for (const TextLine& line : heading)
        print(line);
    // Clear of the descenders of the last header line and of the title's capitals.
    DocumentStep([] { PrintLine(1, 3.17, 20.5, 3.17); });
    // A nonzero PrivacyGDPR picks the Regulation notice; zero, an absent column or a value that
    // does not convert to a number picks the older form.
    if (header.value(QStringLiteral("PrivacyGDPR")).toInt() != 0)
        printNotice(field);
    else
        printConsentForm(field(u"Privacy"));

    const double y = kSignatureTop;
    // Today's date in the default locale, always with a two-digit day and month and a four-digit
    // year separated by slashes.
    const QString today = QLocale().toString(Today(), QStringLiteral("dd/MM/yyyy"));
    // The surname and the first name are joined by one space and trimmed, so a missing part leaves
    // no stray space.
    const QString signer = (surname + u' ' + name).trimmed();
    DocumentStep([&] { PrintTextLeft(kLeft, y, QStringLiteral("Data: ") + today, 0, 10, true); });
    // The block moves left as a whole, as far as its widest line needs to end in time.
    const QStringList signature{QStringLiteral("La sottoscritta azienda/società/persona:"), company, signer,
                                QStringLiteral("Timbro e firma dell'interessato")};
    // Example: if the widest line measures 7 cm, the block starts at min(15, 20.45 − 7) = 13.45
    // cm. A line wider than 14.45 cm would push it left of 6 cm, so the block stops at
    // kSignatureLeftmost and printWithin makes that line smaller instead.
    double signatureLeft = kSignatureLeft;
    for (const QString& text : signature)
        DocumentStep([&] { signatureLeft = std::min(signatureLeft, kRightLimit - PrintTextWidth(text, 10, true)); });
    signatureLeft = std::max(signatureLeft, kSignatureLeftmost);
    for (qsizetype i = 0; i < signature.size(); ++i)
        DocumentStep([&] { printWithin(signatureLeft, y + i * kBodyStep, signature[i], 10, true); });

    // The footer takes the Sito and Mail columns of the company record.
    DocumentStep([&] { PrintPageFooter(field(u"Sito"), field(u"Mail")); });
    // The outcome is Printed only if closing succeeds; the results of the drawing steps before it
    // are not checked.
    return DocumentStep([] { ClosePrintDocument(); }) ? PrivacyOutcome::Printed : PrivacyOutcome::NotMade;
}
