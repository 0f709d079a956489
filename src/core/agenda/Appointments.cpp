/*
 * Maps the AGENDA table to what the agenda shows. A binding names the table, its ID column, a
 * reader and a writer, so that ShownRow can move one appointment between a row and its four
 * fields. Fields() is the shared table of column names and members, and the writer stores only the
 * column it is asked for. ReadAgenda lists every row for the grid, reading each column by index.
 */
#include "core/agenda/Appointments.h"

#include "storage/Attempt.h"
#include "storage/OpenTable.h"

namespace {

const QString kAgenda = QStringLiteral("AGENDA");

// A Null column becomes an empty QString; any other value keeps its own string form.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

ShownAppointment readAppointment(DbRecordset& row)
{
    ShownAppointment shown;
    // The value stays a null QVariant unless the read inside attempt assigns it, so a column that
    // is not read gives a null date or an empty text.
    const auto read = [&row](const char16_t* column) {
        QVariant value;
        attempt([&] { value = row.Fields(column).Value(); });
        return value;
    };
    shown.date = read(u"DATA").toDate();
    shown.time = textOf(read(u"ORARIO"));
    shown.name = textOf(read(u"NOME"));
    shown.reason = textOf(read(u"MOTIVO"));
    return shown;
}

// The field's name is its column.
void writeAppointment(DbRecordset& row, const ShownAppointment& shown, const QString& column)
{
    // A column that no field names writes nothing; on a match the field's value, as the member
    // holds it, goes to the row's column of that name.
    for (const ShownField<ShownAppointment>& field : ShownAppointment::Fields())
        if (column == QLatin1String(field.name))
            row.Fields(column).setValue(field.value(shown));
}

} // namespace

std::span<const ShownField<ShownAppointment>> ShownAppointment::Fields()
{
    // Static, so the span that Fields() returns stays valid after the call.
    static const ShownField<ShownAppointment> fields[] = {{"DATA", &ShownAppointment::date},
                                                          {"ORARIO", &ShownAppointment::time},
                                                          {"NOME", &ShownAppointment::name},
                                                          {"MOTIVO", &ShownAppointment::reason}};
    return fields;
}

ShownRow<ShownAppointment>::Binding AppointmentBinding()
{
    // AGENDA rows are located by their ID column.
    return {kAgenda, QStringLiteral("ID"), readAppointment, writeAppointment};
}

QList<AgendaEntry> ReadAgenda(const DbConnection& connection)
{
    DbRecordset rows;
    OpenTable(rows, connection, kAgenda, QStringLiteral("DATA"));
    // Each column index is looked up once, and every row is then read by index.
    const int key = rows.columnIndex(u"ID");
    const int date = rows.columnIndex(u"DATA");
    const int time = rows.columnIndex(u"ORARIO");
    const int name = rows.columnIndex(u"NOME");
    const int reason = rows.columnIndex(u"MOTIVO");
    QList<AgendaEntry> entries;
    const int count = rows.rowCount();
    // The list is reserved for the row count, so appending does not reallocate.
    entries.reserve(count);
    for (int row = 0; row < count; ++row)
        entries.append({rows.valueAt(row, key), rows.valueAt(row, date).toDate(), textOf(rows.valueAt(row, time)),
                        textOf(rows.valueAt(row, name)), textOf(rows.valueAt(row, reason))});
    return entries;
}
