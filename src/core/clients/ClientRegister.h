#pragma once

#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <QHash>
#include <QString>
#include <optional>
#include <span>

// One column of CLIENTI and the index of the register's box (txtFields) that shows it.
struct ClientField {
    const char* column;
    int box;
};

// The fourteen columns, in the order a save writes them.
std::span<const ClientField> ClientFields();

// Texts by column name.
using ClientTexts = QHash<QString, QString>;

// The text a box shows for a value of column: TextOf, except that the postal code is shown
// with its five digits ("00184") and as nothing when it holds no code.
QString ClientText(const QString& column, const QVariant& value);

// The texts of the current row of clients; a column that cannot be read is left out.
ClientTexts ReadClient(DbRecordset& clients);

// Makes the first client whose Cognome equals surname exactly (case and spaces count) the
// current row; false, with no current row, when there is none. A blank surname or an empty
// recordset does nothing and gives false.
bool FindClient(DbRecordset& clients, const QString& surname);

struct ClientSaveResult {
    bool saved = false;
    QString column;               // the column whose value was refused, if that was the cause
    std::optional<DbError> error; // why the row was not stored
};

// Writes the texts into the current row (a new row when there is none) and stores it. A value
// the database refuses stops the save before anything is stored; a row changed meanwhile on
// another workstation is read again, so that a second save stores the texts over it.
ClientSaveResult SaveClient(DbRecordset& clients, const ClientTexts& texts);
