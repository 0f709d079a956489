#pragma once

#include "storage/DbConnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The exchange system's receipts of the files the dealer sent: named after the file with a
// suffix (IT01234567890_00001_RC_001.xml), they say it was delivered (RC), rejected with error
// codes (NS) or could not be delivered to the recipient, who finds it in the tax agency's
// reserved area (MC). Each document keeps the state its last receipt gave (FATTURE.STATO).

inline constexpr char DeliveredState[] = "CONSEGNATA";
inline constexpr char RejectedState[] = "SCARTATA";
inline constexpr char UndeliveredState[] = "NON CONSEGNATA";
// What the register shows of a document no receipt spoke of yet.
inline constexpr char AwaitingState[] = "IN ATTESA DI ESITO";

struct Receipt {
    QString kind;     // RC, NS, MC
    QString fileName; // of the document's file it speaks of
    QDate date;
    QStringList errors; // NS: "00404 - Fattura duplicata (suggerimento)"
};
// Reads a receipt; nothing when xml is none of the three.
std::optional<Receipt> ReadReceipt(const QByteArray& xml);

// Imports the receipt files at paths: what became of each, in Italian, one line a file. A file
// that is no receipt, names no document of the dealer's or was imported already changes
// nothing. Throws DbError when the database cannot be reached.
struct ReceiptImport {
    int imported = 0;
    QStringList lines;
};
ReceiptImport ImportReceipts(const DbConnection& connection, const QStringList& paths);
