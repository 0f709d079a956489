#pragma once

#include "core/purchases/Purchase.h"
#include "core/sales/Sale.h"
#include "core/shell/ShownRow.h"

#include <QDialog>
#include <optional>

class BuyerList;
class DatePicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The sale of one vehicle behind "FATTURA ELETTRONICA": the buyer from the client register, the
// date, the price and its VAT treatment, the payment, and one command that records the sale
// and writes the invoice. On a sold vehicle it shows the invoice, prints its courtesy copy
// again and reverses it by a credit note. It reads the vehicle through a row of its own and
// tells the other windows of what it stored.
class SaleWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleWindow)

public:
    // The vehicle with ID_CNT vehicle.
    explicit SaleWindow(const QVariant& vehicle, QWidget* parent = nullptr);

    QLineEdit* plateBox;
    QLineEdit* descriptionBox;
    QLabel* statusLabel;
    QLineEdit* searchBox;
    QPushButton* searchButton;
    QPushButton* newClientButton;
    QTableView* buyerGrid;
    QLabel* buyerLabel;
    DatePicker* dateBox;
    QLineEdit* priceBox;
    QComboBox* vatBox;
    QComboBox* paymentBox;
    QLabel* amountsLabel;
    // A vehicle the buyer hands in as part of the payment.
    QLineEdit* tradeInPlateBox;
    QLineEdit* tradeInDescriptionBox;
    QLineEdit* tradeInKmBox;
    DatePicker* tradeInRegistrationBox;
    QLineEdit* tradeInValueBox;
    QPushButton* saleButton;
    QPushButton* copyButton;
    QPushButton* creditNoteButton;
    QPushButton* closeButton;

    BuyerList* buyers() const { return m_buyerList; }
    // The buyer chosen; Null while none is.
    QVariant buyer() const { return m_buyer; }
    // The invoice shown on a sold vehicle.
    const std::optional<StoredDocument>& invoice() const { return m_invoice; }

    // Only "FINE" closes it.
    void reject() override {}

private:
    void buildControls();
    void ShowVehicle();
    // Reads the vehicle again: the price box keeps what the user typed, the rest shows what is
    // stored now.
    void RefreshVehicle();
    void SearchBuyers();
    void ChooseBuyer(const QVariant& key);
    void AddClient();
    void ShowAmounts();
    // The margin scheme chosen for a vehicle whose purchase does not allow it: refused.
    void CheckTreatment();
    void IssueInvoice();
    // "FINE": with a buyer chosen and no invoice issued, asks first.
    void CloseWindow();
    void PrintCopy();
    void IssueCreditNote();
    // Tells what became of a document (what: "LA FATTURA", "LA NOTA DI CREDITO"); a stored one is
    // announced, its courtesy copy printed and the place of its XML told, with done after its name.
    // The trade-in typed; nothing when none is; a box that is no amount is named in problem.
    std::optional<TradeIn> TypedTradeIn(QString& problem) const;
    void ShowIssued(const SaleOutcome& outcome, const QString& what, const QString& done);
    void TableChanged(const QString& table, const QVariant& key);

    DbConnection m_db;
    QVariant m_key;
    ShownRow<SaleVehicle> m_vehicle;
    std::optional<StoredDocument> m_invoice;
    DbRecordset m_found;
    BuyerList* m_buyerList = nullptr;
    QVariant m_buyer;
    QVariant m_buyerVersion; // the row version of the buyer as shown
    QDate m_offeredDay;      // the date the date box was given as today
    // The vehicle's purchase and costs, which decide its VAT treatment and its margin.
    std::optional<Purchase> m_purchase;
    QList<VehicleCost> m_costs;
    SaleTreatmentRule m_rule;
};
