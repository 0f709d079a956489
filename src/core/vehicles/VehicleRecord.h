#pragma once

#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <span>

// How a text box shows its column, and how its text is stored.
enum class FieldShown {
    Text,   // TextOf
    Rating, // the number in the user's locale, "0" for Null or a non-number
    Price,  // AmountText: empty for zero
};
enum class FieldStored {
    Text,   // TextOf of the box
    Number, // AmountOf of the box
};

struct VehicleTextField {
    const char* column;
    const char* control;
    FieldShown shown;
    FieldStored stored;
};
// The columns of the text boxes, in the order a save writes them (ID_CNT is shown, never written).
std::span<const VehicleTextField> VehicleTextFields();

struct VehicleControl {
    const char* column;
    const char* control;
};
// The five flags (stored 0 or 1) and their check boxes, in the order loads and saves take them.
std::span<const VehicleControl> VehicleFlags();
// The three dates and their pickers. IMMATRICOLAZIONE is stored as the text "DD/MM/YYYY", the
// other two as dates.
std::span<const VehicleControl> VehicleDates();

// What the vehicle form shows, by control name: the texts of the boxes and combos, the check
// boxes, the pickers and the ticked catalogue IDs. Reading a row leaves out what could not be
// read or has nothing to show, so those controls keep what they show.
struct VehicleScreen {
    QHash<QString, QString> texts;
    QHash<QString, bool> ticks;
    QHash<QString, QDate> dates;
    QList<int> equipment;
};

// The current row of vehicles as the form shows it, with the six codes resolved to their texts
// and the vehicle's equipment; each part that cannot be read is left out.
VehicleScreen ReadVehicle(DbRecordset& vehicles);

struct VehicleSaveResult {
    enum Kind {
        Stored,
        EmptyPlate,     // nothing was written
        DuplicatePlate, // the plate is in the table already
        NotStored,      // see error
    };
    Kind kind;
    std::optional<DbError> error;
};

// Writes the form into the current row of vehicles and stores it together with its equipment,
// all or nothing. A refused save writes nothing and leaves the row being edited current, with
// the form's values pending, so that a corrected save goes into the same row; a row another
// workstation changed meanwhile is read again first.
VehicleSaveResult SaveVehicle(DbRecordset& vehicles, const VehicleScreen& screen);

// The number a text starts with, "." as the decimal point; 0 when it starts with none.
double LeadingNumber(const QString& text);
