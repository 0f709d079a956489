#pragma once

#include "core/vehicles/VehicleListRows.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>

// The rows of the vehicle list MSF1: "NR", "TARGA", "DESCRIZIONE". It keeps the plates and
// descriptions of the rows it read, and their sale dates: the list stays as it was read until it
// is read again, and then only what changed is read. A sold vehicle keeps its row and columns,
// on another colour, its sale date in the tooltip.
class VehicleList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleList)

public:
    explicit VehicleList(QObject* parent = nullptr);

    // The list as the table is now: every vehicle the first time, afterwards only those added or
    // changed since; the list is empty when the table cannot be read.
    void refresh(const DbConnection& connection);
    QString plateAt(int row) const;
    // The key (ID_CNT) of the vehicle in row; null outside the list.
    QVariant keyAt(int row) const;
    // The sale date of the vehicle in row; a null date while it is in stock.
    QDate soldAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    VehicleListRows m_rows;
};
