#pragma once

#include "storage/DbConnection.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

// One of the eight photos of a vehicle: the picture file on this computer and the link under
// which the web showcase finds the uploaded copy ("" until it is uploaded).
struct PhotoSlot {
    QString path;
    QString link;
};
using PhotoSlots = std::array<PhotoSlot, 8>;

// The vehicle's ID_CNT when a row of VEICOLI has it; none for a Null id (a vehicle still being
// added) or a vehicle that is gone.
std::optional<qint64> StoredVehicleId(const DbConnection& connection, const QVariant& id);

// The vehicle's FOTO rows in the order they were stored fill the photos in turn; a row without a path
// takes no slot, rows past the eighth slot are passed over. Throws DbError when the rows
// cannot be read.
PhotoSlots LoadPhotos(const DbConnection& connection, qint64 vehicleId);

// Replaces the vehicle's FOTO rows with one row per slot whose path is not blank, in slot
// order, in one transaction: on a failure (DbError thrown) the stored rows stay as they were.
void SavePhotos(const DbConnection& connection, qint64 vehicleId, const PhotoSlots& photos);

// Deletes the vehicle's FOTO rows, inside the caller's transaction when one is open.
void DeletePhotos(const DbConnection& connection, qint64 vehicleId);
