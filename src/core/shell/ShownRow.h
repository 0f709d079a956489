#pragma once

#include "core/shell/RowMerge.h"
#include "storage/DbError.h"
#include "storage/DbRecordset.h"

#include <functional>
#include <optional>

// The one row a window shows, found by its key through a recordset of its own, and what the
// window showed of it when it read it. A save writes only the boxes the user changed since, so
// that a value the user never typed is never written over another workstation's change; with
// no row shown a save adds one with every box.
class ShownRow final {
public:
    // How the window shows a row: every box of the current row, and one box written back.
    struct Binding {
        QString table; // as the schema names it
        QString keyColumn;
        std::function<ShownValues(DbRecordset& row)> read;
        // Throws DbError when the value does not fit its column.
        std::function<void(DbRecordset& row, const QString& box, const QVariant& shown)> write;
    };

    // What became of a save or a delete.
    struct Outcome {
        enum Kind {
            Done,
            Merged,  // another workstation changed the row: read again, merged with what was typed
            Gone,    // another workstation deleted the row: none is shown any more
            Refused, // nothing was written; what was read stays as it was
        };
        Kind kind = Done;
        MergedRow merged;             // Merged: what the window shows now and the boxes both sides changed
        std::optional<DbError> error; // why it was not done
        QString box;                  // Refused by the value of this box, if that was the cause
    };

    explicit ShownRow(Binding binding) : m_binding(std::move(binding)) {}

    // Reads the row with key; none is shown when it is not there. Throws DbError.
    void open(const DbConnection& connection, const QVariant& key);
    // No row is shown: the next save adds one.
    void clear();

    bool isShown() const { return !m_key.isNull(); }
    const QVariant& key() const { return m_key; }
    // What the window showed of the row as read (or as saved); empty when none is shown.
    const ShownValues& read() const { return m_read; }

    // Stores typed: a new row with every box when none is shown (it is shown from then on),
    // else the boxes changed since the row was read.
    Outcome save(const DbConnection& connection, const ShownValues& typed);
    // Deletes the row shown; afterwards none is shown. Refused because another workstation
    // changed the row, it is read again and merged with typed, so that a second delete works.
    Outcome remove(const ShownValues& typed);

private:
    Outcome add(const DbConnection& connection, const ShownValues& typed);
    Outcome readAgain(const ShownValues& typed, const DbError& refusal);

    Binding m_binding;
    DbRecordset m_row;
    QVariant m_key;
    ShownValues m_read;
};

enum class Step { First, Previous, Next, Last };
// The row a navigation button leads to in a list of count rows from position (count stands
// for past the last row): it stops at either end; -1 for an empty list.
int StepTo(int position, int count, Step step);

// Opens row on the one row of table whose keyColumn holds key (none when no row does).
// Throws DbError.
void OpenRowByKey(DbRecordset& row, const DbConnection& connection, const QString& table, const QString& keyColumn,
                  const QVariant& key);

// The row (from 0) of list whose keyColumn holds key; -1 when none does. Throws DbError.
int RowOfKey(DbRecordset& list, QStringView keyColumn, const QVariant& key);
