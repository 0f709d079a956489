#pragma once

#include "storage/DbConnection.h"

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

// One node text per catalogue entry, ordered by description.
QStringList EquipmentNodeTexts(const DbConnection& connection);

// The catalogue IDs fitted to the vehicle, in the order of its ACCESSORI rows.
QList<int> LoadVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId);

// Replaces the vehicle's ACCESSORI rows of catalogue entries by one row per ID; a row naming an
// entry no longer in the catalogue stays. A vehicle without a key has no rows to replace. The
// caller runs it in the transaction that stores the vehicle row.
void SaveVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId, const QList<int>& equipmentIds);

// Deletes the vehicle's ACCESSORI rows.
void DeleteVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId);
