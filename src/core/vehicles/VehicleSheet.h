#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the vehicle form shows at the moment its technical sheet is printed: the texts of its
// boxes, combos and pickers, the states of its check boxes and the ticked equipment, so that
// unsaved edits print as shown. The form fills it; the sheet needs no window.
struct VehicleSheetValues {
    QString plate;           // txtFields(1)
    QString description;     // txtFields(2)
    QString notes;           // txtFields(6)
    QString displacement;    // txtFields(7)
    QString horsePower;      // Text3
    QString kilowatts;       // Text5
    QString priceQuality;    // txtFields(8), a rating
    QString rating;          // txtFields(9)
    QString mileage;         // txtFields(0)
    QDate registration;      // DTim; an invalid date prints nothing
    QDate inspection;        // DTP2, "REVISIONE"
    QString brand;           // March
    QString model;           // DGMod
    QString fuel;            // DGAlim
    QString colour;          // DcCLR
    QString category;        // DGCat
    QString type;            // TipM
    bool isNew = false;      // Check4 ticked (greyed counts as not ticked)
    bool companyCar = false; // Check3
    bool warranty = false;   // Check5
    QString price;           // Text9
    QStringList equipment;   // the texts of the ticked nodes of TreeM ("001 = TEXT"), in tree order
};

// Writes the technical sheet of the vehicle into the archive folder and hands it to the PDF
// viewer. A step that fails is left out and the rest is still drawn; false when no file came
// of it.
bool PrintVehicleSheet(const VehicleSheetValues& vehicle);

// Begins the page and draws the logo and the company block of the company header as stored;
// y becomes 4, where the document's own part begins.
void PrintCompanyHeader(double& y);

// The sheet's number formats, in the regional (Italian) separators: "###,###" for the
// mileage and "###,###.00" for the price. A text that is not a number comes back unchanged.
QString MileageText(const QString& text);
QString PriceText(const QString& text);
// "*" for each unit of the number at the start of text ('.' as decimal point), rounded.
QString RatingStars(const QString& text);
