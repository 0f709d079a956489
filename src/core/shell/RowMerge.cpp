#include "core/shell/RowMerge.h"

#include <QSet>

namespace {

QSet<QString> namesOf(const ShownValues& a, const ShownValues& b)
{
    QSet<QString> names(a.keyBegin(), a.keyEnd());
    for (auto name = b.keyBegin(); name != b.keyEnd(); ++name)
        names.insert(*name);
    return names;
}

bool differ(const ShownValues& a, const ShownValues& b, const QString& name)
{
    const auto x = a.constFind(name);
    const auto y = b.constFind(name);
    if (x == a.constEnd() || y == b.constEnd())
        return (x == a.constEnd()) != (y == b.constEnd());
    return *x != *y;
}

} // namespace

QStringList ChangedValues(const ShownValues& read, const ShownValues& now)
{
    QStringList changed;
    for (const QString& name : namesOf(read, now))
        if (differ(read, now, name))
            changed << name;
    changed.sort();
    return changed;
}

MergedRow MergeStoredRow(const ShownValues& read, const ShownValues& typed, const ShownValues& stored)
{
    MergedRow merged;
    merged.shown = stored;
    for (const QString& name : ChangedValues(read, typed)) {
        const bool storedChanged = differ(read, stored, name);
        if (typed.contains(name))
            merged.shown.insert(name, typed.value(name));
        else
            merged.shown.remove(name);
        if (storedChanged && differ(typed, stored, name))
            merged.conflicts << name;
    }
    return merged;
}

QString RowMergedMessage(const QStringList& conflictCaptions)
{
    QString message = QStringLiteral(
        "I DATI SONO STATI MODIFICATI DA UN'ALTRA POSTAZIONE E NON SONO STATI SALVATI.\rLa scheda ora mostra i dati "
        "registrati, con le modifiche inserite qui.");
    if (!conflictCaptions.isEmpty())
        message += QStringLiteral("\rModificati anche dall'altra postazione (resta il valore inserito qui): ") +
                   conflictCaptions.join(QStringLiteral(", ")) + u'.';
    return message + QStringLiteral("\rPremere SALVA per registrare le modifiche.");
}
