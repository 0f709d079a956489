#include "core/clients/PrivacyConsent.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/DocumentStep.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "core/shell/ShownRow.h"

#include <QLocale>
#include <algorithm>

namespace {

struct BodyLine {
    const char* lead; // the blanks the line begins with
    const char* text;
};

constexpr char kNoLead[] = "";
constexpr char kFiveSpaces[] = "     ";
constexpr char kStep[] = "\u00A0  ";        // a no-break space and two spaces
constexpr char kDeepStep[] = "\u00A0     "; // a no-break space and five spaces
constexpr char kCommaText[] = "         ";  // nine spaces, under the text of a "Comma"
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
static_assert(std::size(kBody) == 61);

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
    const double width = PrintTextWidth(text, size, bold);
    PrintTextLeft(x, y, text, 0, x + width <= kRightLimit ? size : size * (kRightLimit - x) / width, bold);
}

void print(const TextLine& line)
{
    DocumentStep([&] { printWithin(line.x, line.y, line.text, line.size, line.bold); });
}

} // namespace

PrivacyOutcome PrintPrivacyConsent(const QVariant& clientKey)
{
    SessionState& s = Session();
    DbRecordset client;
    bool stored = false;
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
    DocumentStep([&] { company = TextOf(client.Fields(u"RagioneSociale")); });
    DocumentStep([&] { surname = TextOf(client.Fields(u"Cognome")); });
    DocumentStep([&] { name = TextOf(client.Fields(u"Nome")); });
    if (company.isEmpty() && surname.isEmpty())
        return PrivacyOutcome::NoName;

    // A column without a value prints as an empty text.
    const HeaderValues header = ReadCompanyHeader();
    const auto field = [&header](const char16_t* column) {
        return header.value(QString::fromUtf16(column)).toString();
    };

    DocumentStep([] { OpenPrintDocument(QString(), QString(), QString(), QString()); });
    DocumentStep([] { NewPrintPage(); });

    const QString tel = field(u"Tel");
    const QString fax = field(u"Fax");
    const TextLine heading[] = {
        {1, kLeft, 12, true, field(u"Intesta")},
        {1.4, kLeft, 12, true, field(u"Titol")},
        {1.8, kLeft, 10, false, field(u"Indiriz")},
        {2.2, kLeft, 10, false, field(u"Cap") + u' ' + field(u"Citta") + u' ' + field(u"Prov")},
        {2.6, kLeft, 10, false, QStringLiteral("Tel:") + tel + QStringLiteral(" - Fax: ") + fax},
        {3, kLeft, 10, false, QStringLiteral("Partita Iva: ") + field(u"Piva")},
    };
    const TextLine titles[] = {
        {3.5, kLeft, 11, true,
         QStringLiteral("INFORMATIVA PER IL TRATTAMENTO DEI SOLI DATI PERSONALI COMUNI E RELATIVO CONSENSO")},
        {4, 5, 10, false,
         QStringLiteral("Informativa sul trattamento dei dati personali, ai sensi dell'art. 13 del D. Lgs. n. 196/03")},
    };
    for (const TextLine& line : heading)
        print(line);
    DocumentStep([] { PrintLine(1, 3.1, 20.5, 3.1); });
    for (const TextLine& line : titles)
        print(line);

    const QString officer = field(u"Privacy");
    for (int i = 0; i < int(std::size(kBody)); ++i) {
        QString text = QString::fromUtf8(kBody[i].lead) + QString::fromUtf8(kBody[i].text);
        if (i == kOfficerLine)
            text += officer;
        DocumentStep([&] { printWithin(kLeft, kBodyTop + i * kBodyStep, text, 10, true); });
    }

    const double y = kSignatureTop;
    const QString today = QLocale().toString(s.Today, QStringLiteral("dd/MM/yyyy"));
    const QString signer = (surname + u' ' + name).trimmed();
    DocumentStep([&] { PrintTextLeft(kLeft, y, QStringLiteral("Data: ") + today, 0, 10, true); });
    // The block moves left as a whole, as far as its widest line needs to end in time.
    const QStringList signature{QStringLiteral("La sottoscritta azienda/società/persona:"), company, signer,
                                QStringLiteral("Timbro e firma dell'interessato")};
    double signatureLeft = kSignatureLeft;
    for (const QString& text : signature)
        DocumentStep([&] { signatureLeft = std::min(signatureLeft, kRightLimit - PrintTextWidth(text, 10, true)); });
    signatureLeft = std::max(signatureLeft, kSignatureLeftmost);
    for (qsizetype i = 0; i < signature.size(); ++i)
        DocumentStep([&] { printWithin(signatureLeft, y + i * kBodyStep, signature[i], 10, true); });

    DocumentStep([&] { PrintPageFooter(field(u"Sito"), field(u"Mail")); });
    return DocumentStep([] { ClosePrintDocument(); }) ? PrivacyOutcome::Printed : PrivacyOutcome::NotMade;
}
