/*
 * Keeps a vehicle's FOTO rows in step with its eight photo slots. StoredVehicleId confirms the
 * vehicle row exists, LoadPhotos fills the slots from the stored rows, SavePhotos rewrites them
 * all and DeletePhotos removes them. Rows belong to a vehicle through ID_CNT, and SavePhotos runs
 * DeletePhotos inside its own transaction.
 */
#include "core/photos/PhotoRows.h"

#include "storage/Attempt.h"
#include "storage/OpenTable.h"

std::optional<qint64> StoredVehicleId(const DbConnection& connection, const QVariant& id)
{
    if (id.isNull())
        return std::nullopt;
    DbRecordset stored;
    qint32 rows = 0;
    // A query that fails counts the same as one that finds no row: the id is treated as gone.
    if (attempt([&] {
            OpenTable(stored, connection, QStringLiteral("VEICOLI"),
                      QStringLiteral("SELECT ID_CNT FROM VEICOLI WHERE ID_CNT = ?"), {id});
            rows = stored.RecordCount();
        }) ||
        rows == 0)
        return std::nullopt;
    // The id passed in is returned, converted to a number, once a row is known to hold it.
    return id.toLongLong();
}

PhotoSlots LoadPhotos(const DbConnection& connection, qint64 vehicleId)
{
    PhotoSlots photos;
    DbRecordset rows;
    // Slots in the order they were written: without an order PostgreSQL may return them in any.
    OpenTable(rows, connection, QStringLiteral("FOTO"),
              QStringLiteral("SELECT * FROM FOTO WHERE ID_CNT = ? ORDER BY ") + QLatin1String(Schema::HiddenKeyColumn),
              {vehicleId});
    size_t next = 0;
    // next advances only for a row with a path, so Null paths leave no gap: rows a, Null, b fill
    // slots 0 and 1.
    for (rows.MoveFirst(); !rows.Eof() && next < photos.size(); rows.MoveNext()) {
        const QVariant path = rows.Fields(u"photo").Value();
        if (path.isNull())
            continue;
        const QVariant link = rows.Fields(u"LINK").Value();
        photos[next++] = {path.toString(), link.isNull() ? QString() : link.toString()};
    }
    rows.Close();
    return photos;
}

void SavePhotos(const DbConnection& connection, qint64 vehicleId, const PhotoSlots& photos)
{
    DbTransaction transaction(connection);
    // Deleting first and adding afresh leaves no stale row when slots were emptied or reordered.
    DeletePhotos(connection, vehicleId);
    DbRecordset rows;
    OpenTable(rows, connection, QStringLiteral("FOTO"));
    for (const PhotoSlot& slot : photos) {
        // Blank slots make no row, so the next LoadPhotos packs the remaining photos toward the
        // first slots.
        if (slot.path.trimmed().isEmpty())
            continue;
        rows.AddNew();
        rows.Fields(u"ID_CNT").setValue(vehicleId);
        rows.Fields(u"photo").setValue(slot.path);
        rows.Fields(u"LINK").setValue(slot.link);
        rows.Update();
    }
    rows.Close();
    // Until this commit the deletion and the additions are not kept.
    transaction.Commit();
}

void DeletePhotos(const DbConnection& connection, qint64 vehicleId)
{
    DbRecordset rows;
    OpenTable(rows, connection, QStringLiteral("FOTO"), QStringLiteral("DELETE FROM FOTO WHERE ID_CNT = ?"),
              {vehicleId});
}
