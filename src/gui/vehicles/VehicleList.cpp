/*
 * Serves the vehicle rows held by VehicleListRows to a table view as three columns: running
 * number, plate and description. refresh reads the rows again through the connection and wraps any
 * change in one model reset. The accessors by row return null values outside the list. data marks
 * a sold vehicle by its background and its tooltip.
 */
#include "gui/vehicles/VehicleList.h"

#include "core/shell/CommonRoutines.h"
#include "storage/Attempt.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

VehicleList::VehicleList(QObject* parent) : QAbstractTableModel(parent) {}

void VehicleList::refresh(const DbConnection& connection)
{
    // The view gets the whole list anew when it changed: rows may have come, gone or moved.
    bool changed = false;
    // The rows call beginResetModel themselves, and only when they change, so endResetModel below
    // is paired with exactly one begin. When attempt returns true, the list is emptied, and the
    // reset is begun here if the rows had not begun it.
    if (attempt([&] { changed = m_rows.refresh(connection, [this] { beginResetModel(); }); })) {
        if (!changed)
            beginResetModel();
        m_rows = VehicleListRows();
        changed = true;
    }
    if (changed)
        endResetModel();
}

QString VehicleList::plateAt(int row) const
{
    const auto& rows = m_rows.rows();
    // The bounds check turns a row of -1 or one past the end into an empty plate, not an
    // out-of-range read.
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].plate : QString();
}

QVariant VehicleList::keyAt(int row) const
{
    const auto& rows = m_rows.rows();
    return row >= 0 && row < int(rows.size()) ? QVariant(rows[size_t(row)].id) : QVariant();
}

QDate VehicleList::soldAt(int row) const
{
    const auto& rows = m_rows.rows();
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].sold : QDate();
}

int VehicleList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

int VehicleList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant VehicleList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The row is taken without a bounds check, relying on the view to ask only for rows below
    // rowCount.
    const VehicleListRows::Row& row = m_rows.rows()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            // The number is counted from one: row 0 shows "1".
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
    // Other sections, vertical headers and other roles fall through to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return Captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
