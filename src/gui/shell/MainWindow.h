#pragma once

#include "core/shell/Settings.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <array>

class AgendaWindow;
class CompanyHeaderForm;
class DocumentRegisterWindow;
class LookupEditor;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class Shape;

// The main window: today's date, the connection light, the agenda list and the buttons that
// open the management windows. Load() runs the start-up before the window is shown.
class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(AppSettings settings, QWidget* parent = nullptr);

    // Connects to the accounts, logs in, connects to the user's own database and fills the
    // window. False when the user ended the program on the way.
    bool Load();

    QLabel* showroomPicture;       // Image1
    QLabel* dateLabel;             // Label1
    Shape* connectionLight;        // Shape3
    QListWidget* agendaList;       // List1
    QPushButton* companyButton;    // Command1
    QPushButton* vehiclesButton;   // Command2
    QPushButton* clientsButton;    // Command3
    QPushButton* agendaButton;     // Command4
    QPushButton* equipmentButton;  // Command5
    QPushButton* fuelsButton;      // Command6
    QPushButton* categoriesButton; // Command7
    QPushButton* modelsButton;     // Command8
    QPushButton* coloursButton;    // Command9
    QPushButton* typesButton;      // Command10
    QPushButton* brandsButton;     // Command11
    QPushButton* exitButton;       // Command12
    QPushButton* documentsButton;  // the register of invoices and credit notes
    QPushButton* registersButton;  // the registers of the used-car business
    QPushButton* chartButton;      // the business of the year by month
    QTimer* dayTimer;

private:
    bool ConnectCentralDatabase();
    bool Login();
    void FillMainWindow();
    // The date of today in the date label, read again when the day changes.
    void ShowToday();
    void ShowDate(const QString& date);
    void FillAgendaList();
    // Every stored document's file in the document folder: missing ones written again, unknown
    // ones read back, told once.
    void CheckDocuments();
    void ShowCompanyHeader();
    void ShowClients();
    void ShowAgenda();
    // The modeless editors: ALIMENTAZIONE, CATEGORIE, COLORI; one already open is raised.
    void ShowLookupEditor(int index);
    void Exit();

    AppSettings m_settings;
    QPointer<CompanyHeaderForm> m_companyHeader;
    std::array<QPointer<LookupEditor>, 3> m_lookupEditors;
    QPointer<AgendaWindow> m_agenda;
    QPointer<DocumentRegisterWindow> m_documents;
    QDate m_shownDay;
};
