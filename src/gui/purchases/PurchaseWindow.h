#pragma once

#include "core/purchases/Purchase.h"

#include <QDialog>
#include <optional>

class BuyerList;
class DatePicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Where one vehicle came from and what it cost until it was sold: its purchase (date, seller,
// how it was bought, price, document), its costs, and what that makes of its margin. Opened by
// "ACQUISTO..." of the vehicle form; it reads and writes the purchase and the costs itself.
class PurchaseWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseWindow)

public:
    // The vehicle with ID_CNT vehicle.
    explicit PurchaseWindow(const QVariant& vehicle, QWidget* parent = nullptr);

    QLineEdit* plateBox;
    QLineEdit* descriptionBox;
    QLabel* usedLabel; // used for an intra-EU sale or not
    DatePicker* dateBox;
    QComboBox* kindBox;
    QLineEdit* sellerBox;
    QPushButton* sellerSearchButton;
    QTableView* sellerGrid;
    QLineEdit* priceBox;
    QLineEdit* documentBox;
    DatePicker* documentDateBox;
    QTableView* costGrid;
    DatePicker* costDateBox;
    QLineEdit* costDescriptionBox;
    QLineEdit* costSupplierBox;
    QLineEdit* costAmountBox;
    QCheckBox* costVatCheck;
    QLabel* marginLabel;
    QPushButton* addCostButton;
    QPushButton* deleteCostButton;
    QPushButton* saveButton;
    QPushButton* closeButton;

    // The client chosen as the seller; Null when the seller is only named.
    QVariant seller() const { return m_seller; }

    // Only "FINE" closes it.
    void reject() override {}

private:
    void buildControls();
    void ShowVehicle();
    void ShowCosts();
    void ShowMargin();
    void SearchSellers();
    void ChooseSeller(const QVariant& key);
    // What the boxes show as a purchase; the stored one, when shown, keeps its key.
    Purchase TypedPurchase(const Amount& price) const;
    // Whether the purchase boxes or the boxes of a new cost hold something not stored.
    bool HasUnsavedInput() const;
    // FINE: what was typed and not stored is saved, left or kept on the screen, as asked.
    void CloseWindow();
    bool SavePurchase();
    void AddCost();
    void DeleteCost();

    DbConnection m_db;
    QVariant m_key;
    std::optional<Purchase> m_purchase;
    QList<Cost> m_costs;
    BuyerList* m_sellers = nullptr;
    QStandardItemModel* m_costRows = nullptr;
    QVariant m_seller;
};
