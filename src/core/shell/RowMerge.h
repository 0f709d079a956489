#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a window shows of one row, by the name of the box that shows it (a text, a tick, a date,
// a list of ticked entries), in the form the window shows it. A window keeps these as it read
// them from the database, so that a save can tell the user's changes from what the window was
// given, and writes only those.
using ShownValues = QHash<QString, QVariant>;

// The names whose value in now differs from the value in read (a name missing from one side
// counts as changed when the other side has it).
QStringList ChangedValues(const ShownValues& read, const ShownValues& now);

// After a save refused because another workstation changed the row meanwhile, the row is read
// again (stored). The boxes the user did not change take the stored values; the boxes the user
// changed keep what was typed; a box both sides changed, to different values, is named in
// conflicts (it keeps what the user typed). The window then shows shown, keeps stored as what
// it read, and the next save writes only what the user changed.
struct MergedRow {
    ShownValues shown;
    QStringList conflicts;
};
MergedRow MergeStoredRow(const ShownValues& read, const ShownValues& typed, const ShownValues& stored);

// The message of a save refused because another workstation changed the row: what the window
// now shows and, when there are any, the captions of the boxes both sides changed.
QString RowMergedMessage(const QStringList& conflictCaptions);
