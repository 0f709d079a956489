#include "core/vehicles/VehicleSearch.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "storage/OpenTable.h"

namespace {

const QString Vehicles = QStringLiteral("VEICOLI");

QString vehiclesReference()
{
    return Schema::tableReference(Session().Connection.backend(), Vehicles);
}

QString exactPlateStatement()
{
    return QStringLiteral("SELECT ALL * FROM %1 WHERE TARGA = ?").arg(vehiclesReference());
}

// The text as a LIKE pattern that matches it anywhere and only as typed: its own "%", "_" and
// "\" are escaped.
QString containsPattern(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return u'%' + text + u'%';
}

} // namespace

void SearchVehicles(QString& text, bool& found)
{
    if (TextOf(text).isEmpty())
        return;
    found = false;
    SessionState& s = Session();
    QString wanted = text;
    wanted.remove(u'*');
    OpenTable(s.Vehicles, s.Connection, Vehicles, exactPlateStatement(), {wanted});
    if (s.Vehicles.RecordCount() == 0) {
        // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's needs ILIKE.
        const QString like =
            s.Connection.backend() == DbBackend::Postgres ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
        const QString pattern = containsPattern(wanted);
        OpenTable(s.Vehicles, s.Connection, Vehicles,
                  QStringLiteral("SELECT ALL * FROM %1 WHERE TARGA %2 ? ESCAPE '\\' OR DESCRIZIONE %2 ? ESCAPE '\\' "
                                 "ORDER BY TARGA")
                      .arg(vehiclesReference(), like),
                  {pattern, pattern});
    }
    if (s.Vehicles.RecordCount() <= 0)
        return;
    s.Vehicles.MoveFirst();
    text = TextOf(s.Vehicles.Fields(u"TARGA").Value());
    found = true;
}

bool PlateExists(const QString& plate)
{
    if (TextOf(plate).isEmpty())
        return false;
    SessionState& s = Session();
    DbRecordset rows;
    OpenTable(rows, s.Connection, Vehicles, exactPlateStatement(), {plate});
    return rows.RecordCount() > 0;
}

void OpenVehicleList()
{
    SessionState& s = Session();
    OpenTable(s.Vehicles, s.Connection, Vehicles, QStringLiteral("TARGA"));
    if (s.Vehicles.RecordCount() > 0) {
        s.Vehicles.MoveLast();
        s.Vehicles.MoveNext();
    }
}
