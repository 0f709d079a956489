#pragma once

#include <QString>

// Where the documents and LOGO.BMP live when the company header names no archive folder: the
// user's own application data folder + "archivio", since the program's folder cannot be
// written once installed. Ends with the folder separator.
QString DefaultDocumentFolder();

// Makes sure a document can be written into folder: the user's own folder is created on first
// use; a folder that is missing or cannot be written throws PrintError with what the user is
// told, in Italian.
void PrepareDocumentFolder(const QString& folder);
