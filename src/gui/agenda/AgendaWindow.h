#pragma once

#include "core/agenda/Appointments.h"

#include <QWidget>

class QCalendarWidget;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class AgendaGridModel;

// The appointment book: every appointment in a grid ordered by date, the calendar and three
// boxes for the appointment being edited, and the commands to add, store, delete and move
// through the rows. The grid lists the appointments as last read; the appointment being edited
// is the one the boxes show, found by its key. The grid is read again whenever AGENDA changes.
class AgendaWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgendaWindow)

public:
    explicit AgendaWindow(QWidget* parent = nullptr);

    QCalendarWidget* calendar;   // Calendar1
    QPlainTextEdit* timeBox;     // Text1
    QPlainTextEdit* nameBox;     // Text2
    QPlainTextEdit* reasonBox;   // Text12
    QTableView* appointmentGrid; // MSF1
    QPushButton* newButton;      // Command1
    QPushButton* deleteButton;   // Command2
    QPushButton* saveButton;     // Command3
    QPushButton* closeButton;    // Command4
    QPushButton* firstButton;    // Command5
    QPushButton* previousButton; // Command6
    QPushButton* nextButton;     // Command7
    QPushButton* lastButton;     // Command8

private:
    // Reads the rows again; afterwards no row of the grid is current.
    void FillAgendaGrid();
    // Reads the rows again after a change of AGENDA, keeping the grid's place.
    void RefreshAgendaGrid();
    void ShowAppointment(int row);
    void ShowValues(const ShownAppointment& shown);
    ShownAppointment TypedValues() const;
    void ShowGridRow(const QModelIndex& index);
    void Move(Step step);
    void NewAppointment();
    void SaveAppointment();
    void DeleteAppointment();

    int m_position = 0; // in the grid; its row count stands for past the last row
    ShownRow<ShownAppointment> m_appointment;
    bool m_adding = false; // "NUOVO" was pressed: "SALVA" adds what the boxes show
    AgendaGridModel* m_grid;
};
