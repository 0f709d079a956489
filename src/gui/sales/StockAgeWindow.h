#pragma once

#include "storage/DbRecordset.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <vector>

class QPushButton;
class QSpinBox;
class QTableView;
class StockList;

// The vehicles in stock for more than a number of days, longest in stock first. A double click
// on one closes the window and names it for the vehicle form.
class StockAgeWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAgeWindow)

public:
    explicit StockAgeWindow(QWidget* parent = nullptr);

    QSpinBox* daysBox;
    QPushButton* searchButton;
    QTableView* stockGrid;
    QPushButton* closeButton;

    StockList* stock() const { return m_stock; }
    // The ID_CNT of the vehicle double-clicked; Null when none was.
    QVariant chosen() const { return m_chosen; }

    void reject() override {}

private:
    void FillStock();

    DbRecordset m_rows;
    StockList* m_stock = nullptr;
    QVariant m_chosen;
};

// The rows of the list: plate, description, load date and days in stock.
class StockList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockList)

public:
    explicit StockList(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void fill(DbRecordset& vehicles, const QDate& today);
    QVariant keyAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QVariant key;
        QString plate;
        QString description;
        QDate loaded;
        qint64 days = 0;
    };
    std::vector<Row> m_rows;
};
