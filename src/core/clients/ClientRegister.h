#pragma once

#include "core/shell/ShownRow.h"
#include "storage/DbRecordset.h"

#include <QString>
#include <optional>
#include <span>

// One column of CLIENTI and the index of the register's box (txtFields) that shows it.
struct ClientField {
    const char* column;
    int box;
};

// The columns, in the order a new client writes them.
std::span<const ClientField> ClientFields();
// The name of the box that shows a column: "txtFields(16)" for the surname.
QString ClientBox(const ClientField& field);

// The text a box shows for a value of column: TextOf, except that the postal code is shown
// with its five digits ("00184") and as nothing when it holds no code.
QString ClientText(const QString& column, const QVariant& value);

// How the register shows a client (texts by box) and writes a box back: trimmed, the postal
// code as the number its column holds.
ShownRow::Binding ClientBinding();

// The clients in surname order, as the register walks them: their key and surname only.
void OpenClientList(DbRecordset& list, const DbConnection& connection);
// The key of the client in row (from 0) of the list. Throws DbError.
QVariant ClientKeyAt(DbRecordset& list, int row);
// The row of the client with key in the list; -1 when it is not there. Throws DbError.
int ClientRowOf(DbRecordset& list, const QVariant& key);
// The row of the first client whose Cognome equals surname exactly (case and spaces count);
// nothing for a blank surname or when no client has it. Throws DbError.
std::optional<int> FindClient(DbRecordset& list, const QString& surname);
