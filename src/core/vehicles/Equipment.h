#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The equipment tree's node texts carry the catalogue entry: its ID in at least three digits,
// " = ", its description.
QString EquipmentNodeText(const QVariant& id, const QVariant& description);
// The catalogue ID a node text names: the number before " = " (the first three characters for
// IDs up to 999).
int EquipmentIdOfNode(const QString& text);

// Reopens the shared catalogue ordered by description and returns one node text per entry.
QStringList EquipmentNodeTexts();

// The catalogue IDs fitted to the vehicle, in the order of its ACCESSORI rows; the shared
// VehicleAccessories recordset then holds those rows.
QList<int> LoadVehicleEquipment(const QVariant& vehicleId);

// Replaces the vehicle's ACCESSORI rows by one row per ID. A vehicle without a key has no rows
// to replace. The caller runs it in the transaction that stores the vehicle row.
void SaveVehicleEquipment(const QVariant& vehicleId, const QList<int>& equipmentIds);
