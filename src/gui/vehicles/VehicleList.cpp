#include "gui/vehicles/VehicleList.h"

#include "storage/Attempt.h"
#include "storage/DbRecordset.h"

#include "core/shell/CommonRoutines.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

VehicleList::VehicleList(QObject* parent) : QAbstractTableModel(parent) {}

void VehicleList::fill(DbRecordset& vehicles)
{
    beginResetModel();
    m_rows.clear();
    attempt([&] {
        const int plate = vehicles.columnIndex(u"TARGA");
        const int description = vehicles.columnIndex(u"DESCRIZIONE");
        const int sold = vehicles.columnIndex(u"DVENDITA");
        const int count = vehicles.rowCount();
        m_rows.resize(size_t(count));
        for (int row = 0; row < count; ++row) {
            m_rows[size_t(row)].plate = vehicles.valueAt(row, plate).toString();
            m_rows[size_t(row)].description = vehicles.valueAt(row, description).toString();
            m_rows[size_t(row)].sold = vehicles.valueAt(row, sold).toDate();
        }
    });
    endResetModel();
}

QString VehicleList::plateAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].plate : QString();
}

QDate VehicleList::soldAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].sold : QDate();
}

int VehicleList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VehicleList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant VehicleList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return QString::number(index.row() + 1);
        case 1:
            return row.plate;
        case 2:
            return row.description;
        }
        return {};
    case Qt::BackgroundRole:
        // The running number is a fixed column, drawn as the header.
        if (index.column() == 0)
            return QApplication::palette().button();
        if (row.sold.isValid())
            return QColor(255, 224, 192);
        return {};
    case Qt::ToolTipRole:
        if (row.sold.isValid())
            return QStringLiteral("VENDUTO IL ") + TextOf(row.sold);
        return {};
    default:
        return {};
    }
}

QVariant VehicleList::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString Captions[] = {QStringLiteral("NR"), QStringLiteral("TARGA"), QStringLiteral("DESCRIZIONE")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return Captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
