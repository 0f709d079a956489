#pragma once

#include "core/vehicles/Lookups.h"
#include "core/vehicles/ShownVehicle.h"
#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <QString>
#include <optional>

// The current row of vehicle as the form shows it: the six codes resolved to their texts in
// lookups ("" for a code that names no row), the vehicle's equipment, and an empty value for
// whatever the row does not hold or cannot be read (a registration that is not a date, too).
ShownVehicle ReadVehicle(const DbConnection& connection, DbRecordset& vehicle, const VehicleLookups& lookups);

struct VehicleSaveResult {
    enum Kind {
        Stored,
        EmptyPlate,     // nothing was written
        UnknownLookup,  // nothing was written: see unknownLookups
        BadPrice,       // nothing was written: the price is not an amount ("16.8")
        DuplicatePlate, // the plate is in the table already
        NotStored,      // see error; DbCode::RowChanged when another workstation changed the row
    };
    Kind kind;
    std::optional<DbError> error;
    // The code tables (Lookup::Index, in save order) whose combo shows a text that names none
    // of their rows.
    QList<int> unknownLookups;
};

// Stores what the form shows. A vehicle that is open is the row being edited: only the values
// that differ from read are written, and the equipment rows are replaced only when the
// ticks changed. When vehicle is not open the form shows a new vehicle: it is added with every
// box, and vehicle then holds the stored row. All or nothing: a refused save writes nothing and
// leaves vehicle as it was before (a new vehicle not open again), so that saving again writes
// the same. A blank plate, or a combo text that names no row of its code table, writes
// nothing: saving would lose what was typed there. An empty combo leaves its code as stored.
VehicleSaveResult SaveVehicle(const DbConnection& connection, DbRecordset& vehicle, const ShownVehicle& read,
                              const ShownVehicle& shown, const VehicleLookups& lookups);

// Deletes the current row of vehicle together with its equipment and photo rows, all or
// nothing. Throws DbError (DbCode::RowChanged when another workstation changed or deleted it).
void DeleteVehicle(const DbConnection& connection, DbRecordset& vehicle);

// The number a text starts with, "." as the decimal point; 0 when it starts with none.
double LeadingNumber(const QString& text);
