#pragma once

#include "core/shell/RowMerge.h"
#include "storage/Attempt.h"
#include "storage/DbError.h"
#include "storage/DbRecordset.h"
#include "storage/OpenTable.h"

#include <functional>
#include <optional>

// Opens row on the one row of table whose keyColumn holds key (none when no row does).
// Throws DbError.
void OpenRowByKey(DbRecordset& row, const DbConnection& connection, const QString& table, const QString& keyColumn,
                  const QVariant& key);

// The one row a window shows, found by its key through a recordset of its own, and what the
// window showed of it when it read it (Values, a struct with Fields()). A save writes only the
// boxes the user changed since, so that a value the user never typed is never written over
// another workstation's change; with no row shown a save adds one with every box.
template <class Values> class ShownRow final {
public:
    // How the window shows a row: every box of the current row, and one box written back.
    struct Binding {
        QString table; // as the schema names it
        QString keyColumn;
        std::function<Values(DbRecordset& row)> read;
        // Writes the field named field of shown into the row. Throws DbError when the value does
        // not fit its column.
        std::function<void(DbRecordset& row, const Values& shown, const QString& field)> write;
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
        MergedRow<Values> merged;     // Merged: what the window shows now and the boxes both sides changed
        std::optional<DbError> error; // why it was not done
        QString field;                // Refused by the value of this field, if that was the cause
    };

    explicit ShownRow(Binding binding) : m_binding(std::move(binding)) {}

    // Reads the row with key; none is shown when it is not there. Throws DbError.
    void open(const DbConnection& connection, const QVariant& key)
    {
        clear();
        if (key.isNull())
            return;
        OpenRowByKey(m_row, connection, m_binding.table, m_binding.keyColumn, key);
        if (m_row.Eof())
            return;
        m_read = m_binding.read(m_row);
        m_key = key;
    }

    // No row is shown: the next save adds one.
    void clear()
    {
        m_row = DbRecordset();
        m_new = DbRecordset();
        m_key.clear();
        m_read = Values();
    }

    // Begins the row the next save adds, so that its key is known before it is stored; none is
    // shown until then. Returns the key. Throws DbError.
    QVariant beginNew(const DbConnection& connection)
    {
        clear();
        // Opened on the whole table only to append: the table is not read.
        OpenTable(m_new, connection, m_binding.table);
        m_new.AddNew();
        return m_new.Fields(m_binding.keyColumn).Value();
    }

    bool isShown() const { return !m_key.isNull(); }
    const QVariant& key() const { return m_key; }
    // What the window showed of the row as read (or as saved); empty when none is shown.
    const Values& read() const { return m_read; }

    // Stores typed: a new row with every box when none is shown (it is shown from then on),
    // else the boxes changed since the row was read.
    Outcome save(const DbConnection& connection, const Values& typed)
    {
        if (!isShown())
            return add(connection, typed);
        const QStringList changed = ChangedValues(m_read, typed);
        if (changed.isEmpty())
            return {};
        for (const QString& field : changed)
            if (const auto error = attempt([&] { m_binding.write(m_row, typed, field); })) {
                attempt([&] { m_row.CancelUpdate(); });
                return {Outcome::Refused, {}, error, field};
            }
        if (const auto error = attempt([&] { m_row.Update(); })) {
            if (error->number() == DbCode::RowChanged)
                return readAgain(typed, *error);
            attempt([&] { m_row.CancelUpdate(); });
            return {Outcome::Refused, {}, error, {}};
        }
        m_read = typed;
        return {};
    }

    // Deletes the row shown; afterwards none is shown. Refused because another workstation
    // changed the row, it is read again and merged with typed, so that a second delete works.
    Outcome remove(const Values& typed)
    {
        if (!isShown())
            return {Outcome::Refused, {}, DbError(DbCode::NoCurrentRow, QStringLiteral("no row is shown")), {}};
        if (const auto error = attempt([&] { m_row.Delete(); })) {
            if (error->number() == DbCode::RowChanged)
                return readAgain(typed, *error);
            return {Outcome::Refused, {}, error, {}};
        }
        clear();
        return {};
    }

private:
    Outcome add(const DbConnection& connection, const Values& typed)
    {
        // The row beginNew began, else one opened on the whole table only to append: the table
        // is not read.
        DbRecordset fresh;
        const bool begun = m_new.isOpen();
        DbRecordset& row = begun ? m_new : fresh;
        QVariant key;
        if (const auto error = attempt([&] {
                if (!begun) {
                    OpenTable(row, connection, m_binding.table);
                    row.AddNew();
                }
                key = row.Fields(m_binding.keyColumn).Value();
            }))
            return {Outcome::Refused, {}, error, {}};
        for (const ShownField<Values>& field : Values::Fields()) {
            const QString name = QString::fromLatin1(field.name);
            if (const auto error = attempt([&] { m_binding.write(row, typed, name); }))
                return {Outcome::Refused, {}, error, name};
        }
        if (const auto error = attempt([&] { row.Update(); }))
            return {Outcome::Refused, {}, error, {}};
        // From now on the new row is the one shown, held by its key like any other; should reading
        // it fail, the next save says why.
        attempt([&] { open(connection, key); });
        m_key = key;
        m_read = typed;
        return {};
    }

    Outcome readAgain(const Values& typed, const DbError& refusal)
    {
        attempt([&] { m_row.CancelUpdate(); });
        bool gone = false;
        if (const auto error = attempt([&] {
                m_row.Requery();
                gone = m_row.Eof();
            }))
            return {Outcome::Refused, {}, error, {}};
        if (gone) {
            clear();
            return {Outcome::Gone, {}, refusal, {}};
        }
        const Values stored = m_binding.read(m_row);
        Outcome outcome{Outcome::Merged, MergeStoredRow(m_read, typed, stored), refusal, {}};
        m_read = stored;
        return outcome;
    }

    Binding m_binding;
    DbRecordset m_row;
    DbRecordset m_new; // the row beginNew began, until it is stored or dropped
    QVariant m_key;
    Values m_read;
};

enum class Step { First, Previous, Next, Last };
// The row a navigation button leads to in a list of count rows from position (count stands
// for past the last row): it stops at either end; -1 for an empty list.
int StepTo(int position, int count, Step step);

// The row (from 0) of list whose keyColumn holds key; -1 when none does. Throws DbError.
int RowOfKey(DbRecordset& list, QStringView keyColumn, const QVariant& key);
