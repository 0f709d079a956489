/*
 * Finds vehicles in the VEICOLI table. The first search matches the plate exactly, comparing both
 * sides in upper case. Only when that finds no row does a second search look for the text anywhere
 * in the plate or the description. Both SearchVehicles and PlateExists use the same plate
 * statement. OpenVehicle reopens one row by ID_CNT, the row SearchVehicles hands on when a single
 * plate matches.
 */
#include "core/vehicles/VehicleSearch.h"

#include "core/shell/CommonRoutines.h"
#include "storage/OpenTable.h"

namespace {

const QString Vehicles = QStringLiteral("VEICOLI");

QString vehiclesReference(const DbConnection& connection)
{
    return Schema::tableReference(connection.backend(), Vehicles);
}

// The form of the comparison the unique index of the plates is built on, so that it is used.
QString samePlateStatement(const DbConnection& connection, const QString& columns)
{
    return QStringLiteral("SELECT ALL %1 FROM %2 WHERE upper(TARGA) = upper(?) ORDER BY TARGA")
        .arg(columns, vehiclesReference(connection));
}

} // namespace

QString ContainsPattern(QString text)
{
    // The backslash is escaped first; otherwise the backslashes added for "%" and "_" would be
    // doubled. For example, "a_b%" becomes "%a\_b\%%".
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return u'%' + text + u'%';
}

std::optional<FoundVehicle> SearchVehicles(const DbConnection& connection, const QString& text)
{
    // Blank text returns before any statement is sent.
    if (TextOf(text).isEmpty())
        return std::nullopt;
    QString wanted = text;
    // For example, "AB*12" is searched as "AB12".
    wanted.remove(u'*');
    DbRecordset found;
    OpenTable(found, connection, Vehicles, samePlateStatement(connection, QStringLiteral("*")), {wanted});
    // Only a single plate match keeps the opened recordset. With two or more plate matches the
    // text search is skipped, and the first in plate order is returned with an empty row.
    if (found.RecordCount() == 1) {
        found.MoveFirst();
        const QVariant id = found.Fields(u"ID_CNT").Value();
        const QString plate = TextOf(found.Fields(u"TARGA").Value());
        return FoundVehicle{id, plate, std::move(found)};
    }
    const QString columns = QStringLiteral("ID_CNT, TARGA");
    if (found.RecordCount() == 0) {
        // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's needs ILIKE.
        const QString like =
            connection.backend() == DbBackend::Postgres ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
        const QString pattern = ContainsPattern(wanted);
        OpenTable(found, connection, Vehicles,
                  QStringLiteral("SELECT ALL %1 FROM %2 WHERE TARGA %3 ? ESCAPE '\\' OR DESCRIZIONE %3 ? ESCAPE '\\' "
                                 "ORDER BY TARGA")
                      .arg(columns, vehiclesReference(connection), like),
                  {pattern, pattern});
    }
    // Neither search found a row.
    if (found.RecordCount() <= 0)
        return std::nullopt;
    found.MoveFirst();
    // The recordset holds the text search, not the vehicle's whole row, so an empty row is
    // returned.
    return FoundVehicle{found.Fields(u"ID_CNT").Value(), TextOf(found.Fields(u"TARGA").Value()), {}};
}

bool PlateExists(const DbConnection& connection, const QString& plate)
{
    if (TextOf(plate).isEmpty())
        return false;
    DbRecordset rows;
    // Only ID_CNT is read, because only the count of matching rows matters.
    OpenTable(rows, connection, Vehicles, samePlateStatement(connection, QStringLiteral("ID_CNT")), {plate});
    return rows.RecordCount() > 0;
}

void OpenVehicle(DbRecordset& vehicle, const DbConnection& connection, const QVariant& id)
{
    OpenTable(vehicle, connection, Vehicles,
              QStringLiteral("SELECT ALL * FROM %1 WHERE ID_CNT = ?").arg(vehiclesReference(connection)), {id});
}
