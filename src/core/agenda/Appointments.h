#pragma once

#include "core/shell/ShownRow.h"
#include "storage/DbConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <span>

// What the agenda shows of an appointment: the calendar's date (a null date for none) and the
// texts of the three boxes. Each field is named by its column of AGENDA, which is also how a
// message names its box.
struct ShownAppointment {
    QDate date;
    QString time;
    QString name;
    QString reason;

    static std::span<const ShownField<ShownAppointment>> Fields();
};

// How the agenda shows an appointment and writes a box back: the texts as stored, spaces
// included; a Null column as an empty text.
ShownRow<ShownAppointment>::Binding AppointmentBinding();

// One appointment as the agenda's grid lists it.
struct AgendaEntry {
    QVariant key; // ID
    QDate date;   // null when the row has none
    QString time;
    QString name;
    QString reason;
};

// Every appointment, ordered by date; those of the same date in the server's order. Throws
// DbError.
QList<AgendaEntry> ReadAgenda(const DbConnection& connection);
