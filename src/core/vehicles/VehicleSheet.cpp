#include "core/vehicles/VehicleSheet.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/DocumentStep.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

// Where the document's own part begins under the company header.
constexpr double kBodyTop = 4;
// More stars than this could never show in a rating box.
constexpr int kMostStars = 100;
// The lines of wrapped text the description and notes boxes hold: the first one's baseline under
// the top of its box, clear of the caption's letters, and the step between them.
constexpr int kBoxLines = 3;
constexpr double kFirstLine = 0.72;
constexpr double kLineStep = 0.45;
// What stands between an equipment node's number and its text.
const QString kEquipmentSeparator = QStringLiteral(" = ");

struct FieldBox {
    const char* caption;
    double x1, y1, x2, y2; // with the body beginning at y 4
    double size;
    QString value;
    bool right;
};

// The regional number format with its thousands separators.
QLocale groupingLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

// The text as a number in the regional format, or failing that with '.' as decimal point.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    double number = QLocale().toDouble(text, &ok);
    if (!ok)
        number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString dateText(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, QStringLiteral("dd/MM/yyyy")) : QString();
}

QString yesNo(bool ticked)
{
    return ticked ? QStringLiteral("SI") : QStringLiteral("NO");
}

// The text of a column of the company header as stored, "" for one without a value; nothing
// when it cannot be read.
auto storedHeaderText()
{
    return [header = ReadCompanyHeader()](const char16_t* column) -> std::optional<QString> {
        const auto value = header.constFind(QString::fromUtf16(column));
        if (value == header.constEnd())
            return std::nullopt;
        return value->toString();
    };
}

void printBox(const FieldBox& box, double offset)
{
    DocumentStep([&] {
        PrintFieldBox(box.x1, box.y1 + offset, box.x2, box.y2 + offset, box.size, true, QString::fromUtf8(box.caption),
                      true, true, box.value, box.right);
    });
}

const char* const kFooterNotes[] = {
    "D.Lgs.30.6.2003 n.196 I dati vengono trattati attraverso mezzi meccanici ai fini tributari,fiscali,per attività "
    "e finalità annesse,nonchè ai fini di elaborazione statistica e per iniziative essa inerenti.",
    "Vi preghiamo controllare sul DOCUMENTO l'esattezza del Vs CODICE FISCALE anche nel Vs interesse comunicateci "
    "correzioni da apportare.",
    "La merce viaggia a rischio e pericolo del committente e si intende consegnata nei ns depositi. Non si accettano "
    "reclami oltre il 5 gg dalla dt del ricevimento della merce.",
    "In caso di controversia il Foro competente è quello del Mittente.Trascorsi 15gg dalla data e non avendo ricevuto "
    "copertura alle condizioni convenute ci riterremo autorizzati ad emettere tratta+spese",
};

} // namespace

QString MileageText(const QString& text)
{
    const QString trimmed = TextOf(text);
    const std::optional<double> number = numberOf(trimmed);
    if (!number)
        return trimmed.isEmpty() ? QString() : text;
    const qint64 whole = std::llround(*number);
    return whole == 0 ? QString() : groupingLocale().toString(whole);
}

QString PriceText(const QString& text)
{
    const QString trimmed = TextOf(text);
    const std::optional<double> number = numberOf(trimmed);
    if (!number)
        return trimmed;
    QString formatted = groupingLocale().toString(*number, 'f', 2);
    // Amounts below 1 have no digit before the decimal separator.
    const QString zero = QLocale().zeroDigit();
    if (formatted.startsWith(zero))
        formatted.remove(0, zero.size());
    else if (formatted.startsWith(QLocale().negativeSign() + zero))
        formatted.remove(QLocale().negativeSign().size(), zero.size());
    return formatted;
}

QString RatingStars(const QString& text)
{
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return {};
    const double number = match.captured(1).toDouble();
    if (!(number >= 0.5))
        return {};
    return QString(qsizetype(std::min(std::round(number), double(kMostStars))), QLatin1Char('*'));
}

void PrintCompanyHeader(double& y)
{
    const SessionState& s = Session();
    const auto headerText = storedHeaderText();
    DocumentStep([] { NewPrintPage(); });
    const QString logo = s.ArchivePath + QStringLiteral("LOGO.BMP");
    const bool hasLogo = FileExists(logo) != 0;
    if (hasLogo)
        DocumentStep([&] { PrintImage(logo, 1, 0.5, 11.5, 3.9); });
    // The lines end at 20 and begin right of the logo, or 0.5 cm inside the sheet.
    const double room = 20 - (hasLogo ? 11.7 : 0.5);

    const double base = s.BaseFontSize;
    const auto trimmed = [](const std::optional<QString>& text) { return text ? TextOf(*text) : QString(); };
    const std::optional<QString> intesta = headerText(u"Intesta");
    const std::optional<QString> titol = headerText(u"Titol");
    const std::optional<QString> indiriz = headerText(u"Indiriz");
    const std::optional<QString> cap = headerText(u"Cap");
    const std::optional<QString> citta = headerText(u"Citta");
    const std::optional<QString> prov = headerText(u"Prov");
    const std::optional<QString> tel = headerText(u"Tel");
    const std::optional<QString> fax = headerText(u"Fax");
    const std::optional<QString> piva = headerText(u"Piva");
    const std::optional<QString> codFisc = headerText(u"CodFisc");
    const std::optional<QString> docFisc = headerText(u"DocFisc");

    struct BlockLine {
        bool shown; // its condition holds and its columns could be read
        double step;
        double size;
        QString text;
    };
    const BlockLine block[] = {
        {bool(intesta), 0, base + 6, trimmed(intesta)},
        {!trimmed(titol).isEmpty(), 0.45, base + 3, trimmed(titol)},
        {bool(indiriz), 0.4, base + 1, indiriz.value_or(QString())},
        {cap && citta && prov, 0.38, base + 1,
         cap.value_or(QString()) + u' ' + citta.value_or(QString()) + u' ' + prov.value_or(QString())},
        {!trimmed(tel).isEmpty() && fax, 0.38, base + 1,
         QStringLiteral("Tel: ") + tel.value_or(QString()) + QStringLiteral(" - Fax: ") + fax.value_or(QString())},
        {!trimmed(piva).isEmpty(), 0.38, base + 1, QStringLiteral("Partita Iva: ") + piva.value_or(QString())},
        {!trimmed(codFisc).isEmpty(), 0.38, base + 1, QStringLiteral("Codice Fisc: ") + codFisc.value_or(QString())},
        {!trimmed(docFisc).isEmpty(), 0.32, base - 2, TextOf(QStringLiteral("LCDF: ") + docFisc.value_or(QString()))},
    };
    double lineY = 1;
    for (const BlockLine& line : block) {
        if (!line.shown)
            continue;
        lineY += line.step;
        DocumentStep([&] { PrintTextRight(20, lineY, line.text, 0, SizeWithin(line.text, line.size, true, room), true); });
    }
    y = kBodyTop;
}

VehicleSheetValues SheetOf(const ShownVehicle& shown, const QStringList& equipment)
{
    return {.plate = shown.plate,
            .description = shown.description,
            .notes = shown.notes,
            .displacement = shown.displacement,
            .horsePower = shown.horsePower,
            .kilowatts = shown.kilowatts,
            .priceQuality = shown.priceQuality,
            .rating = shown.rating,
            .mileage = shown.mileage,
            .registration = shown.registration,
            .inspection = shown.inspection,
            .brand = shown.brand,
            .model = shown.model,
            .fuel = shown.fuel,
            .colour = shown.colour,
            .category = shown.category,
            .type = shown.type,
            .isNew = shown.isNew,
            .companyCar = shown.companyCar,
            .warranty = shown.warranty,
            .price = shown.price,
            .equipment = equipment};
}

bool PrintVehicleSheet(const VehicleSheetValues& vehicle)
{
    const QString logo = Session().ArchivePath + QStringLiteral("LOGO.BMP");
    // Without a logo the document has no title either. A document that cannot be begun is not
    // drawn: its cause is told once.
    const bool hasLogo = FileExists(logo) != 0;
    if (!DocumentStep([&] {
            OpenPrintDocument(hasLogo ? QStringLiteral("SCHEDA TECNICA") : QString(), QString(),
                              hasLogo ? logo : QString(), QStringLiteral("V"));
        }))
        return false;

    double y0 = kBodyTop;
    PrintCompanyHeader(y0);
    const double offset = y0 - kBodyTop;

    printBox({"TARGA", 1, 4, 3.3, 5.8, 12, vehicle.plate, false}, offset);
    // The description and the notes wrap inside their boxes, which hold three lines each up to
    // 0.1 cm before their right edge, under the caption; a longer text ends in "…" on the third.
    printBox({"DESCRIZIONE", 3.5, 4, 20, 5.8, 12, QString(), false}, offset);
    DocumentStep([&] {
        int lastLine = kBoxLines - 1;
        PrintWrappedText(3.6, y0 + kFirstLine, vehicle.description, 0, 12, true, 90, kLineStep, lastLine, 19.9 - 3.6);
    });
    printBox({"NOTE", 1, 6, 20, 7.8, 12, QString(), false}, offset);
    DocumentStep([&] {
        int lastLine = kBoxLines - 1;
        PrintWrappedText(1.4, y0 + 2 + kFirstLine, vehicle.notes, 0, 12, true, 100, kLineStep, lastLine, 19.9 - 1.4);
    });
    printBox({"ACCESSORI", 1, 8, 8, 19, 11, QString(), false}, offset);

    // The ticked equipment runs on below the box when it does not fit.
    double y = y0 + 4.2;
    for (const QString& item : vehicle.equipment) {
        y += 0.6;
        // The text after the number, however many digits the number has.
        const qsizetype separator = item.indexOf(kEquipmentSeparator);
        const QString text = separator < 0 ? item : item.mid(separator + kEquipmentSeparator.size());
        DocumentStep([&] { PrintTextLeft(1.3, y, text, 0, 12, true); });
    }

    const FieldBox column[] = {
        {"NUOVO", 8.4, 8, 11, 9, 12, yesNo(vehicle.isNew), true},
        {"AZIENDALE", 11.4, 8, 14, 9, 12, yesNo(vehicle.companyCar), true},
        {"GARANZIA", 14.4, 8, 17, 9, 12, yesNo(vehicle.warranty), true},
        {"CILINDRATA", 17.4, 8, 20, 9, 12, vehicle.displacement, true},
        {"HP", 8.4, 9.2, 11, 10.2, 12, vehicle.horsePower, true},
        {"KW", 11.4, 9.2, 14, 10.2, 12, vehicle.kilowatts, true},
        {"QUALITA'", 14.4, 9.2, 17, 10.2, 12, RatingStars(vehicle.priceQuality), false},
        {"VALUTAZIONE", 17.4, 9.2, 20, 10.2, 12, RatingStars(vehicle.rating), false},
        {"KM", 8.4, 10.4, 20, 11.4, 12, MileageText(vehicle.mileage), true},
        {"IMMATRICOLAZIONE", 8.4, 11.6, 14, 12.6, 12, dateText(vehicle.registration), true},
        {"REVISIONE", 14.4, 11.6, 20, 12.6, 12, dateText(vehicle.inspection), true},
        {"MARCA", 8.4, 12.8, 20, 13.8, 12, vehicle.brand, false},
        {"MODELLO", 8.4, 14, 20, 15, 12, vehicle.model, false},
        {"ALIMENTAZIONE", 8.4, 15.2, 20, 16.2, 12, vehicle.fuel, false},
        {"COLORE", 8.4, 16.4, 20, 17.4, 12, vehicle.colour, false},
        {"CATEGORIA", 8.4, 17.6, 20, 18.6, 12, vehicle.category, false},
        {"TIPO", 8.4, 18.8, 20, 19.8, 12, vehicle.type, false},
    };
    for (const FieldBox& box : column)
        printBox(box, offset);
    // The price stands at the same place whatever the header's height.
    // No price, no currency sign.
    const QString price = PriceText(vehicle.price);
    printBox({"PREZZO", 15, 20, 20, 21.6, 18, price.isEmpty() ? QString() : QStringLiteral("€. ") + price, true}, 0);

    DocumentStep([] { PrintLine(1, 27, 20, 27); });
    double noteY = 27.2;
    for (const char* note : kFooterNotes) {
        DocumentStep([&] { PrintTextLeft(1, noteY, QString::fromUtf8(note), 0, 6, true); });
        noteY += 0.3;
    }
    DocumentStep([headerText = storedHeaderText()] {
        PrintPageFooter(headerText(u"Sito").value_or(QString()), headerText(u"Mail").value_or(QString()));
    });
    return DocumentStep([] { ClosePrintDocument(); });
}
