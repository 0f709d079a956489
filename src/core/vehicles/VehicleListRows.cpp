#include "core/vehicles/VehicleListRows.h"

#include "storage/OpenTable.h"

#include <QHash>
#include <QSet>

namespace {

const QString Vehicles = QStringLiteral("VEICOLI");
const QString Shown = QStringLiteral("ID_CNT, VER_RIGA, TARGA, DESCRIZIONE");
// Keys asked for in one statement at most.
constexpr qsizetype KeysPerStatement = 1000;

QString reference(const DbConnection& connection)
{
    return Schema::tableReference(connection.backend(), Vehicles);
}

// The rows of a statement that reads Shown.
void append(std::vector<VehicleListRows::Row>& rows, DbRecordset& from)
{
    const int count = from.rowCount();
    rows.reserve(rows.size() + size_t(count));
    for (int row = 0; row < count; ++row)
        rows.push_back({from.valueAt(row, 0).toLongLong(), from.valueAt(row, 1).toInt(),
                        from.valueAt(row, 2).toString(), from.valueAt(row, 3).toString()});
}

std::vector<VehicleListRows::Row> readAll(const DbConnection& connection)
{
    DbRecordset all;
    OpenTable(all, connection, QString(),
              QStringLiteral("SELECT %1 FROM %2 ORDER BY TARGA").arg(Shown, reference(connection)), {});
    std::vector<VehicleListRows::Row> rows;
    append(rows, all);
    return rows;
}

} // namespace

bool VehicleListRows::refresh(const DbConnection& connection, const std::function<void()>& aboutToChange)
{
    DbRecordset keys;
    OpenTable(keys, connection, QString(),
              QStringLiteral("SELECT ID_CNT, VER_RIGA FROM %1 ORDER BY TARGA").arg(reference(connection)), {});
    const int count = keys.rowCount();
    QHash<qint64, size_t> held;
    held.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        held.insert(m_rows[i].id, i);

    bool changed = size_t(count) != m_rows.size();
    QVariantList wanted; // added or changed since the last read
    QSet<qint64> wantedKeys;
    std::vector<qint64> order(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        order[size_t(row)] = keys.valueAt(row, 0).toLongLong();
        const auto found = held.constFind(order[size_t(row)]);
        if (found == held.cend() || m_rows[*found].version != keys.valueAt(row, 1).toInt()) {
            wanted << order[size_t(row)];
            wantedKeys.insert(order[size_t(row)]);
        } else if (*found != size_t(row)) {
            changed = true;
        }
    }
    if (wanted.isEmpty() && !changed)
        return false;
    // Most of the list changed: it is read again whole.
    if (wanted.size() > count / 4) {
        std::vector<Row> rows = readAll(connection);
        if (aboutToChange)
            aboutToChange();
        m_rows = std::move(rows);
        return true;
    }
    std::vector<Row> fresh;
    for (qsizetype first = 0; first < wanted.size(); first += KeysPerStatement) {
        const QVariantList some = wanted.mid(first, KeysPerStatement);
        DbRecordset changedRows;
        OpenTable(changedRows, connection, QString(),
                  QStringLiteral("SELECT %1 FROM %2 WHERE ID_CNT IN (%3)")
                      .arg(Shown, reference(connection), QStringList(some.size(), QStringLiteral("?")).join(u',')),
                  some);
        append(fresh, changedRows);
    }
    QHash<qint64, size_t> freshIndex;
    for (size_t i = 0; i < fresh.size(); ++i)
        freshIndex.insert(fresh[i].id, i);
    // In the new order: rows read now, and those held that did not change; a row deleted between
    // the two statements is left out.
    if (aboutToChange)
        aboutToChange();
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (qint64 id : order) {
        if (const auto added = freshIndex.constFind(id); added != freshIndex.cend())
            rows.push_back(std::move(fresh[*added]));
        else if (const auto kept = held.constFind(id); kept != held.cend() && !wantedKeys.contains(id))
            rows.push_back(std::move(m_rows[*kept]));
    }
    m_rows = std::move(rows);
    return true;
}
