/*
 * Turns catalogue rows into the tree's node texts and back, and reads, replaces and deletes a
 * vehicle's ACCESSORI rows. Table names go through Schema::tableReference for the connection's
 * backend, and each statement binds the vehicle key as a parameter.
 */
#include "core/vehicles/Equipment.h"

#include "core/shell/CommonRoutines.h"
#include "storage/OpenTable.h"

namespace {

const QString Accessories = QStringLiteral("ACCESSORI");
const QString Separator = QStringLiteral(" = ");

QString accessoriesReference(const DbConnection& connection)
{
    return Schema::tableReference(connection.backend(), Accessories);
}

} // namespace

QString EquipmentNodeText(const QVariant& id, const QVariant& description)
{
    // ID 7 gives "007 = Roof rack"; ID 1234 keeps all four digits.
    return QStringLiteral("%1").arg(id.toLongLong(), 3, 10, QLatin1Char('0')) + Separator + TextOf(description);
}

int EquipmentIdOfNode(const QString& text)
{
    const qsizetype end = text.indexOf(Separator);
    // Without " = " the first three characters are read: "042" gives 42, and text that is no
    // number gives 0.
    return QStringView(text).left(end < 0 ? 3 : end).trimmed().toInt();
}

QStringList EquipmentNodeTexts(const DbConnection& connection)
{
    DbRecordset catalogue;
    OpenTable(catalogue, connection, QStringLiteral("EQUIPAG"), QStringLiteral("DESCRIZIONE"));
    const int id = catalogue.columnIndex(u"ID");
    const int description = catalogue.columnIndex(u"DESCRIZIONE");
    QStringList texts;
    for (int row = 0; row < catalogue.rowCount(); ++row)
        texts << EquipmentNodeText(catalogue.valueAt(row, id), catalogue.valueAt(row, description));
    return texts;
}

QList<int> LoadVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId)
{
    DbRecordset rows;
    OpenTable(rows, connection, Accessories,
              QStringLiteral("SELECT * FROM %1 WHERE ID_CNT = ? ORDER BY ID").arg(accessoriesReference(connection)),
              {vehicleId});
    QList<int> ids;
    const int column = rows.columnIndex(u"ID_EQUIPAG");
    for (int row = 0; row < rows.rowCount(); ++row)
        ids << rows.valueAt(row, column).toInt();
    return ids;
}

void SaveVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId, const QList<int>& equipmentIds)
{
    if (vehicleId.isNull())
        return;
    // A row naming a catalogue entry deleted since is not on the tree, so the user never saw
    // it: it stays as it is.
    DbRecordset shown;
    // Only rows of entries still in EQUIPAG are deleted. Say the vehicle has rows for 3 and 9,
    // entry 9 is gone, and the ticks are {3, 5}: row 9 stays and rows 3 and 5 are appended.
    OpenTable(shown, connection, Accessories,
              QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ? AND ID_EQUIPAG IN (SELECT ID FROM %2)")
                  .arg(accessoriesReference(connection),
                       Schema::tableReference(connection.backend(), QStringLiteral("EQUIPAG"))),
              {vehicleId});
    QList<QVariantList> rows;
    rows.reserve(equipmentIds.size());
    // One row per ID as given, so an ID listed twice gives two rows.
    for (int id : equipmentIds)
        rows.append({vehicleId, id});
    AppendRows(connection, Accessories, {QStringLiteral("ID_CNT"), QStringLiteral("ID_EQUIPAG")}, rows);
}

void DeleteVehicleEquipment(const DbConnection& connection, const QVariant& vehicleId)
{
    DbRecordset rows;
    // Unlike a save, this also removes rows naming entries gone from the catalogue.
    OpenTable(rows, connection, Accessories,
              QStringLiteral("DELETE FROM %1 WHERE ID_CNT = ?").arg(accessoriesReference(connection)), {vehicleId});
}
