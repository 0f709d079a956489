#pragma once

#include <QString>

// The searches of the vehicle form. The texts typed by the user are bound to the statements,
// never part of them.

// Reopens the shared Vehicles recordset on the vehicle whose plate is exactly text, else on
// every vehicle whose plate or description contains it (letter case ignored), in plate order;
// "*" is left out of the text. found tells whether a vehicle was found, and text becomes its
// plate. A text that is empty or blank sends nothing and leaves found as it was.
void SearchVehicles(QString& text, bool& found);

// Whether a vehicle has exactly this plate. It reads through a recordset of its own, so the
// vehicle being edited stays current.
bool PlateExists(const QString& plate);

// Reopens the shared Vehicles recordset on every vehicle in plate order, with no current row.
void OpenVehicleList();
