#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <vector>

class DbRecordset;

// The rows of the vehicle list MSF1: "NR", "TARGA", "DESCRIZIONE". It keeps the plates and
// descriptions of the rows it was filled from: the list stays as it was filled until the next
// fill. A sold vehicle keeps its row and columns, on another colour, its sale date in the
// tooltip.
class VehicleList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleList)

public:
    explicit VehicleList(QObject* parent = nullptr);

    // Takes every row of vehicles; rows that cannot be read are left empty.
    void fill(DbRecordset& vehicles);
    QString plateAt(int row) const;
    // The sale date of the vehicle in row; a null date while it is in stock.
    QDate soldAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString plate;
        QString description;
        QDate sold;
    };
    std::vector<Row> m_rows;
};
