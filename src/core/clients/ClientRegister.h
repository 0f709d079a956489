#pragma once

#include "core/shell/ShownRow.h"
#include "storage/DbRecordset.h"

#include <QString>
#include <optional>
#include <span>

// What the client register shows of a client: the text of each box. Fields() names each by
// its column of CLIENTI, in the order a new client writes them.
struct ShownClient {
    QString companyName;
    QString surname;
    QString address;
    QString city;
    QString postalCode;
    QString province;
    QString vatNumber;
    QString fiscalCode;
    QString phone;
    QString mobile;
    QString name;
    QString fax;
    QString email;
    QString notes;
    QString recipientCode;
    QString pec;

    static std::span<const ShownField<ShownClient>> Fields();
};

// The text a box shows for a value of column: TextOf, except that the postal code is shown
// with its five digits ("00184") and as nothing when it holds no code.
QString ClientText(const QString& column, const QVariant& value);

// How the register shows a client and writes a box back: trimmed, the postal code as the
// number its column holds.
ShownRow<ShownClient>::Binding ClientBinding();

// The clients in surname order, as the register walks them: their key and surname only.
void OpenClientList(DbRecordset& list, const DbConnection& connection);
// The key of the client in row (from 0) of the list. Throws DbError.
QVariant ClientKeyAt(DbRecordset& list, int row);
// The row of the client with key in the list; -1 when it is not there. Throws DbError.
int ClientRowOf(DbRecordset& list, const QVariant& key);
// The row of the first client whose Cognome equals surname exactly (case and spaces count);
// nothing for a blank surname or when no client has it. Throws DbError.
std::optional<int> FindClient(DbRecordset& list, const QString& surname);
