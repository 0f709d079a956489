#pragma once

#include "storage/DbRecordset.h"

#include <QString>
#include <QVariant>
#include <optional>

// The searches of the vehicle form. The texts typed by the user are bound to the statements,
// never part of them. Plates are compared without regard to letter case.

struct FoundVehicle {
    QVariant id; // ID_CNT
    QString plate;
    // Found by its plate, the vehicle's whole row alone, current (as OpenVehicle opens it), so
    // that showing it needs no second read; not open when found by a part of the text.
    DbRecordset row;
};

// The vehicle whose plate is text, else the first in plate order of those whose plate or
// description contains it (letter case ignored); "*" is left out of the text. Nothing when no
// vehicle matches, or when the text is empty or blank (then nothing is sent).
std::optional<FoundVehicle> SearchVehicles(const DbConnection& connection, const QString& text);

// Whether a vehicle has this plate, in any letter case.
bool PlateExists(const DbConnection& connection, const QString& plate);

// Opens vehicle on the one vehicle whose ID_CNT is id; it is the current row, or there is none
// when the vehicle is gone.
void OpenVehicle(DbRecordset& vehicle, const DbConnection& connection, const QVariant& id);

// The text as a LIKE pattern (ESCAPE '\') that matches it anywhere and only as typed: its own
// "%", "_" and "\" are escaped.
QString ContainsPattern(QString text);
