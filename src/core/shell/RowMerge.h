#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>
#include <variant>

// What a window shows of one row is a struct with one member per box (Shown...). Its static
// Fields() names each member by the column it shows, so that a save can tell the user's changes
// from what the window was given and write only those, and a merge can go box by box. A window
// keeps one such struct as it read it from the database.
template <class Values> struct ShownField {
    const char* name;
    std::variant<QString Values::*, bool Values::*, QDate Values::*, QList<int> Values::*> member;

    bool differs(const Values& a, const Values& b) const
    {
        return std::visit([&](auto m) { return a.*m != b.*m; }, member);
    }
    void copy(Values& to, const Values& from) const
    {
        std::visit([&](auto m) { to.*m = from.*m; }, member);
    }
    QVariant value(const Values& values) const
    {
        return std::visit([&](auto m) { return QVariant::fromValue(values.*m); }, member);
    }
};

// The name of the field of member.
template <class Values, class T> QString FieldName(T Values::*member)
{
    for (const ShownField<Values>& field : Values::Fields())
        if (const auto* held = std::get_if<T Values::*>(&field.member); held && *held == member)
            return QString::fromLatin1(field.name);
    return {};
}

// The names of the fields whose value in now differs from the value in read, in field order.
template <class Values> QStringList ChangedValues(const Values& read, const Values& now)
{
    QStringList changed;
    for (const ShownField<Values>& field : Values::Fields())
        if (field.differs(read, now))
            changed << QString::fromLatin1(field.name);
    return changed;
}

// After a save refused because another workstation changed the row meanwhile, the row is read
// again (stored). The boxes the user did not change take the stored values; the boxes the user
// changed keep what was typed; a box both sides changed, to different values, is named in
// conflicts (it keeps what the user typed). The window then shows shown, keeps stored as what
// it read, and the next save writes only what the user changed.
template <class Values> struct MergedRow {
    Values shown;
    QStringList conflicts;
    QStringList theirs; // the stored value of each conflict as ShownValueText shows it
};

// A value of a box as a message shows it: ticks as SI/NO, dates day first, an empty text as
// "(vuoto)"; a list has no text ("").
QString ShownValueText(const QVariant& value);

template <class Values> MergedRow<Values> MergeStoredRow(const Values& read, const Values& typed, const Values& stored)
{
    MergedRow<Values> merged{stored, {}, {}};
    for (const ShownField<Values>& field : Values::Fields()) {
        if (!field.differs(read, typed))
            continue;
        field.copy(merged.shown, typed);
        if (field.differs(read, stored) && field.differs(typed, stored)) {
            merged.conflicts << QString::fromLatin1(field.name);
            merged.theirs << ShownValueText(field.value(stored));
        }
    }
    return merged;
}

// The message of a save refused because another workstation changed the row: what the window
// now shows and, when there are any, the captions of the boxes both sides changed, each with
// the other workstation's value (theirs, in the same order) where it has one.
QString RowMergedMessage(const QStringList& conflictCaptions, const QStringList& theirs = {});
