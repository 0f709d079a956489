// DbRecordset: reading a statement's rows when they are first needed, and keeping the rows
// added before that among them.

#include "storage/DbRecordset.h"

#include "storage/RowReader.h"

#include <QHash>
#include <numeric>

void DbRecordset::fetch()
{
    keepForTransaction(m_connection);
    RowsRead result = readRows(*m_connection, m_statement, m_binds);

    // Rows added before the first read keep the columns they were added with until they are
    // merged below.
    const QStringList addedNames = m_names;
    std::vector<std::vector<QVariant>> added;
    for (int row : m_rows)
        if (row < 0)
            added.push_back(std::move(m_local[size_t(-1 - row)]));

    m_hasRows = result.hasRows;
    setColumns(std::move(result.names));
    m_read = std::make_shared<const PackedRows>(std::move(result.rows));
    m_query = std::move(result.query);
    m_epoch = m_connection->epoch();
    m_local.clear();
    m_rows.resize(size_t(result.count));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_fetched = true;
    m_position = 0;
    m_onDeletedRow = false;
    if (!added.empty())
        mergeAdded(addedNames, std::move(added));
}

// Rows added before the first read are among the rows just read unless the statement's filter
// leaves them out: those stay as they were, their values moved to the statement's columns by
// name. Either way the current row stays the one added last.
void DbRecordset::mergeAdded(const QStringList& addedNames, std::vector<std::vector<QVariant>> added)
{
    std::vector<int> from; // for each column read, the added rows' column of that name, or -1
    for (const QString& name : std::as_const(m_names)) {
        const auto found = std::find_if(addedNames.cbegin(), addedNames.cend(), [&](const QString& addedName) {
            return addedName.compare(name, Qt::CaseInsensitive) == 0;
        });
        from.push_back(found == addedNames.cend() ? -1 : int(found - addedNames.cbegin()));
    }
    std::vector<int> rowOf(added.size(), -1);
    const int addedKey = m_keyColumn >= 0 ? from[size_t(m_keyColumn)] : -1;
    if (addedKey >= 0) {
        QHash<qlonglong, size_t> byKey;
        for (size_t i = 0; i < added.size(); ++i)
            byKey.insert(added[i][size_t(addedKey)].toLongLong(), i);
        for (int row = 0; row < heldRows(); ++row) {
            const auto found = byKey.constFind(cell(row, m_keyColumn).toLongLong());
            if (found != byKey.cend())
                rowOf[*found] = row;
        }
    }
    for (size_t i = 0; i < added.size(); ++i) {
        if (rowOf[i] < 0) {
            std::vector<QVariant> values;
            values.reserve(from.size());
            for (int column : from)
                values.push_back(column >= 0 ? std::move(added[i][size_t(column)]) : QVariant());
            m_local.push_back(std::move(values));
            m_rows.push_back(-int(m_local.size()));
            rowOf[i] = heldRows() - 1;
        }
        m_position = rowOf[i];
    }
}
