#pragma once

#include "core/sales/Sale.h"

#include <QStringList>

// The documents' files in the document folder. The stored document (the database keeps its
// XML) is the legal original; the folder is where the files to send are written, one folder
// shared by every workstation.

// With several workstations (a PostgreSQL server) the documents go to one shared folder, named
// in the company header: what the user is told when none is.
QString SharedFolderNeeded();

// Reads back the documents of the dealer's in folder that the database does not know (a
// backup restored): each is stored as read (FATTURE.RILETTA), its vehicle marked sold, so that
// its number and progressive are never issued again. With everything false only the files
// after the highest stored progressive are looked at, as before each sale; true looks at all.
struct FolderReadBack {
    QStringList messages;          // what was found, for the user; empty when nothing
    qint64 highestProgressive = 0; // of the dealer's files in the folder, read or not
};
FolderReadBack ReadBackUnknownDocuments(const DbConnection& connection, const QString& folder, bool everything = false);

// Writes the document's XML into folder when its file is missing or cut short (a crash, a full
// disk); the full path of the file. Throws PrintError when it cannot be written, or when a
// different file has its name (it is never written over).
QString EnsureDocumentFile(const StoredDocument& stored, const QString& folder);

// Every stored document's file checked, as at start: the missing and cut-short ones written
// again, the unknown ones read back. What was done and what is wrong, for the user, in Italian;
// empty when all is in order. Throws DbError.
QStringList CheckDocumentFiles(const DbConnection& connection, const QString& folder);
