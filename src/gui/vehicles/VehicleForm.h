#pragma once

#include "core/vehicles/Lookups.h"
#include "core/vehicles/VehicleRecord.h"
#include "storage/DbRecordset.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <utility>
#include <vector>

class DatePicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class VehicleList;

// The vehicle form: one vehicle in its fields, the list of all vehicles, the six lookups and the
// fitted equipment, with the commands on the record. It reads its rows itself and writes only
// the vehicle it shows: the row it read by key, or a new one when it shows none. It keeps the
// lookup tables and the catalogue as it read them, and reads them again when another window
// announces a change of them.
class VehicleForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleForm)

public:
    explicit VehicleForm(QWidget* parent = nullptr);

    QLineEdit* searchBox; // Text4
    // (2), (4) and (6) are boxes of several lines; read and write them with Controls::textOf.
    std::array<QWidget*, 10> txtFields{};
    QLineEdit* horsePowerBox;        // Text3
    QLineEdit* kilowattsBox;         // Text5
    QLineEdit* priceBox;             // Text9
    QProgressBar* priceQualityBar;   // PB1
    QProgressBar* ratingBar;         // PB2
    QCheckBox* rentalCheck;          // Check1
    QCheckBox* showcaseCheck;        // Check2
    QCheckBox* companyCarCheck;      // Check3
    QCheckBox* newCheck;             // Check4
    QCheckBox* warrantyCheck;        // Check5
    QComboBox* brandCombo;           // March
    QComboBox* categoryCombo;        // DGCat
    QComboBox* colourCombo;          // DcCLR
    QComboBox* typeCombo;            // TipM
    QComboBox* fuelCombo;            // DGAlim
    QComboBox* modelCombo;           // DGMod
    QPushButton* addBrandButton;     // Command12
    QPushButton* addCategoryButton;  // Command13
    QPushButton* addColourButton;    // Command4
    QPushButton* addTypeButton;      // Command15
    QPushButton* addFuelButton;      // Command20
    QPushButton* addModelButton;     // Command3
    DatePicker* registrationDateBox; // DTim
    DatePicker* loadDateBox;         // DTP1
    DatePicker* inspectionDateBox;   // DTP2
    QTableView* vehicleGrid;         // MSF1
    QTreeWidget* equipmentTree;      // TreeM
    QPushButton* newButton;          // CmdNew
    QPushButton* saveButton;         // CmdRefresh
    QPushButton* deleteButton;       // CmdDelete
    QPushButton* duplicateButton;    // Command9
    QPushButton* printButton;        // Command29
    QPushButton* invoiceButton;      // Command1
    QPushButton* photosButton;       // Command2
    QPushButton* closeButton;        // CmdClose
    // Beside the captions of the equipment and of the notes: the days in stock, the vehicles
    // long in stock, and the sale of a sold vehicle.
    QLabel* stockDaysLabel;      // lblGiacenza
    QPushButton* stockAgeButton; // cmdGiacenze
    QPushButton* purchaseButton; // cmdAcquisto
    QLabel* soldLabel;           // lblVenduto

    VehicleList* vehicleList() const { return m_list; }

    // Shows the vehicle whose ID_CNT is id; false, with a message, when it cannot be read or is
    // gone.
    bool LoadVehicle(const QVariant& id);
    void ClearVehicleForm();
    void NewVehicle();
    void FindVehicle(const QString& text);
    void FillVehicleList();

    // Closed only by "FINE".
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void PrintSheet();
    void ShowPhotos();
    void OpenSale();
    void OpenStock();
    void OpenPurchase();

private:
    void buildControls();
    void wireCommands();
    // Runs the save; true when the row was stored. The plate box is locked after a save and open
    // for typing when the plate is missing or refused.
    bool SaveVehicle();
    void DeleteVehicle();
    void DuplicateVehicle();
    // "FINE": asks what to do with changes not saved, then closes unless the user stays.
    void CloseForm();
    // The form shows what it showed when a vehicle was last shown, cleared or begun.
    void settle();
    // False when the table could not be read; the combo then stays as it was.
    bool FillLookupCombo(int lookup);
    void RefreshLookupCombo(int lookup);
    void FillEquipmentTree();
    void RefreshEquipmentTree();
    void TableChanged(const QString& table);
    void SetRatingBars();
    // Shows the vehicle read alone in vehicle, its current row; says so when it is not there.
    void ShowVehicle(DbRecordset vehicle);
    void ShowScreen(const ShownVehicle& shown, bool asStored);
    ShownVehicle Screen() const;
    void ShowChangedMeanwhile(const ShownVehicle& typed);
    // Reads the vehicle shown again and shows it merged with typed; false when it is gone, and
    // DbError thrown when it could not be read (the form is then left as it was). merged gets
    // what is shown and the boxes both sides changed.
    bool ReadShownVehicleAgain(const ShownVehicle& typed, MergedRow<ShownVehicle>& merged);
    // The days in stock and the sold mark of the vehicle shown, as stored.
    void ShowStockStatus();
    // The form shows no stored vehicle any more.
    void forgetVehicle();
    bool showsVehicle();
    void lockPlate(bool locked);
    // Empty and bold for typing, or showing its prompt.
    void showSearchBox(bool typing);
    bool enterKey(QObject* watched);

    std::array<QComboBox*, Lookup::Count> m_combos{};
    std::array<QPushButton*, Lookup::Count> m_addButtons{};
    // Which control shows which of the vehicle's values.
    std::vector<std::pair<QWidget*, QString ShownVehicle::*>> m_texts;
    std::vector<std::pair<QCheckBox*, bool ShownVehicle::*>> m_flags;
    std::vector<std::pair<DatePicker*, QDate ShownVehicle::*>> m_dates;
    QHash<QString, QString> m_captions; // by field name (ShownVehicle::Fields()): the caption the user knows it by
    VehicleList* m_list = nullptr;
    bool m_searchTyping = false; // the search box is ready for typing, not showing its prompt
    std::vector<int> m_nodeIds;  // the catalogue ID of each node of equipmentTree

    DbConnection m_db;
    DbRecordset m_vehicle; // the vehicle shown, alone; not open when the form shows no stored vehicle
    ShownVehicle m_read;   // what the form showed of it as read
    ShownVehicle m_settled; // what the form showed when it was last settled: what differs is not saved
    VehicleLookups m_lookups;
};
