#pragma once

#include "core/shell/RowMerge.h"
#include "core/vehicles/Lookups.h"
#include "storage/DbError.h"
#include "storage/DbRecordset.h"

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

// What the vehicle form shows of a vehicle, by control name (ShownValues): the texts of the
// boxes and combos (QString), the check boxes (bool), the pickers (QDate, a null date for an
// empty picker) and, under EquipmentBox, the ticked catalogue IDs (a list of int).
inline constexpr char EquipmentBox[] = "TreeM";

// The current row of vehicle as the form shows it: the six codes resolved to their texts in
// lookups ("" for a code that names no row), the vehicle's equipment, and an empty value for
// whatever the row does not hold or cannot be read (a registration that is not a date, too).
ShownValues ReadVehicle(const DbConnection& connection, DbRecordset& vehicle, const VehicleLookups& lookups);

struct VehicleSaveResult {
    enum Kind {
        Stored,
        EmptyPlate,     // nothing was written
        UnknownLookup,  // nothing was written: see unknownLookups
        DuplicatePlate, // the plate is in the table already
        NotStored,      // see error; DbCode::RowChanged when another workstation changed the row
    };
    Kind kind;
    std::optional<DbError> error;
    // The code tables (Lookup::Index, in save order) whose combo shows a text that names none
    // of their rows.
    QList<int> unknownLookups;
};

// Stores what the form shows. A vehicle that is open is the row being edited: only the boxes
// whose value differs from read are written, and the equipment rows are replaced only when the
// ticks changed. When vehicle is not open the form shows a new vehicle: it is added with every
// box, and vehicle then holds the stored row. All or nothing: a refused save writes nothing and
// leaves vehicle as it was before (a new vehicle not open again), so that saving again writes
// the same. A blank plate, or a combo text that names no row of its code table, writes
// nothing: saving would lose what was typed there. An empty combo leaves its code as stored.
VehicleSaveResult SaveVehicle(const DbConnection& connection, DbRecordset& vehicle, const ShownValues& read,
                              const ShownValues& shown, const VehicleLookups& lookups);

// Deletes the current row of vehicle together with its equipment and photo rows, all or
// nothing. Throws DbError (DbCode::RowChanged when another workstation changed or deleted it).
void DeleteVehicle(const DbConnection& connection, DbRecordset& vehicle);

// The number a text starts with, "." as the decimal point; 0 when it starts with none.
double LeadingNumber(const QString& text);
