#pragma once

#include "core/shell/Settings.h"

#include <QPointer>
#include <QWidget>

#include <array>

class AgendaWindow;
class CompanyHeaderForm;
class LookupEditor;
class QLabel;
class QListWidget;
class QPushButton;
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

    QLabel* Image1;
    QLabel* Label1;
    Shape* Shape3;
    QListWidget* List1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    QPushButton* Command9;
    QPushButton* Command10;
    QPushButton* Command11;
    QPushButton* Command12;

private:
    bool ConnectCentralDatabase();
    bool Login();
    void FillMainWindow();
    void ShowDate(const QString& date);
    void FillAgendaList();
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
};
