#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Tells every window that shows a table that rows of it were added, changed or deleted, so
// that it reads them again. Windows never share a cursor: each reads its own rows and hears of
// the others' writes here.
class TableChanges final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableChanges)

public:
    TableChanges() = default;

    // table as the schema names it; key of the row written, Null when several rows changed.
    void announce(const QString& table, const QVariant& key = {});

signals:
    void changed(const QString& table, const QVariant& key);
};

// The one notice of the process.
TableChanges& Changes();
