/*
 * Holds the clients found by a search as a three-column read-only table: name, tax number and
 * town. fill copies each recordset row into a Row, with its hidden key, and resets the model
 * around the copy. keyAt and rowOf map between grid rows and client keys for the window that shows
 * the list.
 */
#include "gui/sales/BuyerList.h"

#include "core/shell/CommonRoutines.h"
#include "storage/Attempt.h"
#include "storage/DbRecordset.h"

BuyerList::BuyerList(QObject* parent) : QAbstractTableModel(parent) {}

void BuyerList::fill(DbRecordset& clients)
{
    beginResetModel();
    m_rows.clear();
    // A failure inside attempt stops the copy. Rows already sized but not reached stay empty, and
    // the model is reset all the same.
    attempt([&] {
        const int count = clients.rowCount();
        const auto text = [&](int row, QStringView column) {
            return TextOf(clients.valueAt(row, clients.columnIndex(column)));
        };
        m_rows.resize(size_t(count));
        for (int row = 0; row < count; ++row) {
            Row& r = m_rows[size_t(row)];
            // The key comes from the schema's hidden key column; the grid never shows it.
            r.key = clients.valueAt(row, clients.columnIndex(QString::fromLatin1(Schema::HiddenKeyColumn)));
            const QString person = (text(row, u"Cognome") + u' ' + text(row, u"Nome")).trimmed();
            const QString company = text(row, u"RagioneSociale");
            // A company is shown as "company (surname name)"; a private client is shown as surname
            // and name only.
            r.name = company.isEmpty() ? person : company + QStringLiteral(" (") + person + u')';
            const QString vat = text(row, u"PIVA");
            // A VAT number wins and gets the "P.IVA " prefix; otherwise the fiscal code is shown.
            r.taxNumber = vat.isEmpty() ? text(row, u"CodiceFiscale") : QStringLiteral("P.IVA ") + vat;
            r.town = text(row, u"Citta");
        }
    });
    endResetModel();
}

QVariant BuyerList::keyAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].key : QVariant();
}

// The first row whose key has the same value as a long long is returned. A null key never matches
// and gives -1.
int BuyerList::rowOf(const QVariant& key) const
{
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (!key.isNull() && m_rows[row].key.toLongLong() == key.toLongLong())
            return int(row);
    return -1;
}

int BuyerList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BuyerList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant BuyerList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return row.name;
    case 1:
        return row.taxNumber;
    case 2:
        return row.town;
    }
    return {};
}

QVariant BuyerList::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString Captions[] = {QStringLiteral("CLIENTE"), QStringLiteral("C.F. / P.IVA"),
                                       QStringLiteral("CITTA")};
    // Horizontal captions for the three columns; anything else goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return Captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
