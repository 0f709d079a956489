#pragma once

#include "storage/DbConnection.h"

#include <QDate>
#include <QString>

struct DemoCounts {
    int vehicles = 0;
    int clients = 0;
    int appointments = 0;
};

// Fills an empty dealer database with a small Italian demo stock: code tables, equipment
// catalogue, vehicles with their equipment, clients, appointments around today and the company
// header (only when the dealer has none yet). Every row goes through the recordset; the caller
// holds the transaction.
DemoCounts SeedDemoData(const DbConnection& connection, QDate today);

// The fiscal code of a person, check letter included. townCode is the four-character code of
// the town of birth.
QString FiscalCodeOf(const QString& surname, const QString& name, QDate birth, bool female, const QString& townCode);
// An eleven-digit VAT number: the ten given digits followed by their check digit.
QString VatNumberOf(const QString& firstTenDigits);

bool TableIsEmpty(const DbConnection& connection, const char* table);
