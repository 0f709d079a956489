#pragma once

#include "core/vehicles/Lookups.h"
#include "core/vehicles/VehicleRecord.h"

#include <QDialog>
#include <QHash>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class VehicleList;

// The vehicle form: one vehicle of the shared Vehicles recordset in its fields, the list of all
// vehicles, the six lookups and the fitted equipment, with the commands on the record.
class Veicol final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Veicol)

public:
    explicit Veicol(QWidget* parent = nullptr);

    QLineEdit* Text4;
    // (2), (4) and (6) are boxes of several lines; read and write them with Controls::textOf.
    std::array<QWidget*, 10> txtFields{};
    QLineEdit* Text3;
    QLineEdit* Text5;
    QLineEdit* Text9;
    QProgressBar* PB1;
    QProgressBar* PB2;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QCheckBox* Check5;
    QComboBox* March;
    QComboBox* DGCat;
    QComboBox* DcCLR;
    QComboBox* TipM;
    QComboBox* DGAlim;
    QComboBox* DGMod;
    QPushButton* Command12; // "+" beside March
    QPushButton* Command13; // DGCat
    QPushButton* Command4;  // DcCLR
    QPushButton* Command15; // TipM
    QPushButton* Command20; // DGAlim
    QPushButton* Command3;  // DGMod
    QDateEdit* DTim;
    QDateEdit* DTP1;
    QDateEdit* DTP2;
    QTableView* MSF1;
    QTreeWidget* TreeM;
    QPushButton* CmdNew;
    QPushButton* CmdRefresh;
    QPushButton* CmdDelete;
    QPushButton* Command9;
    QPushButton* Command29;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* CmdClose;

    VehicleList* vehicleList() const { return m_list; }

    void LoadVehicle();
    void ClearVehicleForm();
    void NewVehicle();
    void FindVehicle(const QString& text);
    void FillVehicleList();

    // Closed only by "FINE".
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void PrintSheet();
    void ShowPhotos();

private:
    void buildControls();
    void wireCommands();
    // Runs the save; true when the row was stored.
    bool SaveVehicle();
    void SaveClicked();
    void DeleteVehicle();
    void DuplicateVehicle();
    void FillLookupCombo(int lookup);
    void QuickAdd(int lookup);
    void FillEquipmentTree();
    void SetRatingBars();
    void ShowScreen(const VehicleScreen& screen);
    VehicleScreen Screen() const;
    void lockPlate(bool locked);
    void showSearchBox(bool typing);
    void alert(const QString& message);
    bool enterKey(QObject* watched);

    std::array<QComboBox*, Lookup::Count> m_combos{};
    std::array<QPushButton*, Lookup::Count> m_addButtons{};
    QHash<QString, QWidget*> m_controls; // by the names the record mapping uses
    VehicleList* m_list = nullptr;
};
