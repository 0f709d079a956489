#pragma once

#include "core/shell/ShownRow.h"
#include "storage/DbConnection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <span>

// A code table as its editor sees it: the key, the one text column it edits and the order of
// its rows (empty: as the server returns them).
struct LookupTable {
    QString table;
    QString key;
    QString column;
    QString order;
};

// One row of a code table as its editor lists it.
struct LookupEntry {
    QVariant key;
    QVariant text; // Null when the row has none
};

// The rows of the table in its order. Throws DbError.
QList<LookupEntry> ReadLookupEntries(const DbConnection& connection, const LookupTable& table);
// The index of the first entry whose text is exactly text (letter case and blanks count); -1
// when none has it.
int FirstEntryWithText(const QList<LookupEntry>& entries, const QString& text);
// The index of the entry with key; -1 when none has it.
int EntryOfKey(const QList<LookupEntry>& entries, const QVariant& key);

// The editor's one box. Its field is named TEXT whatever the column.
struct ShownLookupText {
    QString text;

    static std::span<const ShownField<ShownLookupText>> Fields();
};

// How the editor shows a row of table and writes its box back: the text as stored, blanks
// included, a Null as an empty text.
ShownRow<ShownLookupText>::Binding LookupTextBinding(const LookupTable& table);
