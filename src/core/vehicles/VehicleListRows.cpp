#include "core/vehicles/VehicleListRows.h"

#include "storage/OpenTable.h"

#include <QHash>
#include <QSet>

namespace {

const QString Vehicles = QStringLiteral("VEICOLI");
// What the list shows of a vehicle, read on the table so that each value reads as its column
// does (the sale date a date on both backends).
const QString Shown = QStringLiteral("ID_CNT, VER_RIGA, TARGA, DESCRIZIONE, DVENDITA");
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
                        from.valueAt(row, 2).toString(), from.valueAt(row, 3).toString(),
                        from.valueAt(row, 4).toDate()});
}

std::vector<VehicleListRows::Row> readAll(const DbConnection& connection)
{
    DbRecordset all;
    OpenTable(all, connection, Vehicles,
              QStringLiteral("SELECT %1 FROM %2 ORDER BY TARGA").arg(Shown, reference(connection)), {});
    std::vector<VehicleListRows::Row> rows;
    append(rows, all);
    return rows;
}

// The rows of these keys, in any order.
std::vector<VehicleListRows::Row> readRows(const DbConnection& connection, const QVariantList& keys)
{
    std::vector<VehicleListRows::Row> rows;
    for (qsizetype first = 0; first < keys.size(); first += KeysPerStatement) {
        const QVariantList some = keys.mid(first, KeysPerStatement);
        DbRecordset read;
        OpenTable(read, connection, Vehicles,
                  QStringLiteral("SELECT %1 FROM %2 WHERE ID_CNT IN (%3)")
                      .arg(Shown, reference(connection), QStringList(some.size(), QStringLiteral("?")).join(u',')),
                  some);
        append(rows, read);
    }
    return rows;
}

} // namespace

bool VehicleListRows::refresh(const DbConnection& connection, const std::function<void()>& aboutToChange)
{
    DbRecordset keys;
    OpenTable(keys, connection, QString(),
              QStringLiteral("SELECT ID_CNT, VER_RIGA FROM %1 ORDER BY TARGA").arg(reference(connection)), {});
    const int count = keys.rowCount();
    std::vector<std::pair<qint64, int>> now(static_cast<size_t>(count)); // key and version, in plate order
    for (int row = 0; row < count; ++row)
        now[size_t(row)] = {keys.valueAt(row, 0).toLongLong(), keys.valueAt(row, 1).toInt()};

    // Mostly every vehicle is where it was and one of them changed: then rows are matched by
    // place, otherwise by key.
    bool inPlace = now.size() == m_rows.size();
    for (size_t row = 0; inPlace && row < now.size(); ++row)
        inPlace = now[row].first == m_rows[row].id;
    QHash<qint64, size_t> held;
    if (!inPlace) {
        held.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            held.insert(m_rows[i].id, i);
    }
    const auto heldRow = [&](size_t row) -> Row* {
        if (inPlace)
            return &m_rows[row];
        const auto found = held.constFind(now[row].first);
        return found == held.cend() ? nullptr : &m_rows[*found];
    };
    QVariantList wanted; // added or changed since the last read
    QSet<qint64> wantedKeys;
    for (size_t row = 0; row < now.size(); ++row) {
        const Row* was = heldRow(row);
        if (!was || was->version != now[row].second) {
            wanted << now[row].first;
            wantedKeys.insert(now[row].first);
        }
    }
    if (inPlace && wanted.isEmpty())
        return false;

    // Most of the list changed: it is read whole.
    const bool whole = wanted.size() > count / 4;
    std::vector<Row> fresh = whole ? readAll(connection) : readRows(connection, wanted);
    if (aboutToChange)
        aboutToChange();
    if (whole) {
        m_rows = std::move(fresh);
        return true;
    }
    QHash<qint64, size_t> freshIndex;
    for (size_t i = 0; i < fresh.size(); ++i)
        freshIndex.insert(fresh[i].id, i);
    // In the new order: the rows read now, and those held that did not change; a row deleted
    // between the two statements is left out.
    std::vector<Row> rows;
    rows.reserve(now.size());
    for (size_t row = 0; row < now.size(); ++row) {
        if (!wantedKeys.contains(now[row].first))
            rows.push_back(std::move(*heldRow(row)));
        else if (const auto found = freshIndex.constFind(now[row].first); found != freshIndex.cend())
            rows.push_back(std::move(fresh[*found]));
    }
    m_rows = std::move(rows);
    return true;
}
