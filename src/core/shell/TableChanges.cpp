/*
 * One function-local static instance relays each announce() to its changed() listeners.
 */
#include "core/shell/TableChanges.h"

void TableChanges::announce(const QString& table, const QVariant& key)
{
    emit changed(table, key);
}

TableChanges& Changes()
{
    static TableChanges changes;
    return changes;
}
