#pragma once

#include "core/vehicles/ShownVehicle.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the vehicle form shows at the moment its technical sheet is printed, so that unsaved
// edits print as shown (see ShownVehicle). The sheet needs no window.
struct VehicleSheetValues {
    QString plate;
    QString description;
    QString notes;
    QString displacement;
    QString horsePower;
    QString kilowatts;
    QString priceQuality; // a rating
    QString rating;
    QString mileage;
    QDate registration; // an invalid date prints nothing
    QDate inspection;   // "REVISIONE"
    QString brand;
    QString model;
    QString fuel;
    QString colour;
    QString category;
    QString type;
    bool isNew = false;
    bool companyCar = false;
    bool warranty = false;
    QString price;
    QStringList equipment; // the texts of the ticked nodes of the equipment tree ("001 = TEXT"), in tree order
};

// The sheet of a vehicle as the form shows it; equipment as in VehicleSheetValues.
VehicleSheetValues SheetOf(const ShownVehicle& shown, const QStringList& equipment);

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
