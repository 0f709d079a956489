#pragma once

#include <QAbstractTableModel>
#include <QVariant>
#include <vector>

class DbRecordset;

// The clients a search of the sale window found: name, tax number and town, with their keys.
// It keeps what it was filled with until the next fill.
class BuyerList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyerList)

public:
    explicit BuyerList(QObject* parent = nullptr);

    // Takes every row of clients; rows that cannot be read are left empty.
    void fill(DbRecordset& clients);
    QVariant keyAt(int row) const;
    // The row of the client with key; -1 when it is not listed.
    int rowOf(const QVariant& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QVariant key;
        QString name;
        QString taxNumber;
        QString town;
    };
    std::vector<Row> m_rows;
};
