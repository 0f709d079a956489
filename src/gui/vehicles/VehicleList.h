#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class DbRecordset;

// The rows of the vehicle list MSF1: "NR", "TARGA", "DESCRIZIONE". It keeps the plates and
// descriptions of the rows it was filled from: the list stays as it was filled until the next
// fill.
class VehicleList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleList)

public:
    explicit VehicleList(QObject* parent = nullptr);

    // Takes every row of vehicles; rows that cannot be read are left empty.
    void fill(DbRecordset& vehicles);
    QString plateAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString plate;
        QString description;
    };
    std::vector<Row> m_rows;
};
