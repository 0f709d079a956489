#pragma once

#include <QWidget>

class QCalendarWidget;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class AgendaGridModel;

// The appointment book: every appointment of Session().Agenda in a grid ordered by date, the
// calendar and three boxes for the appointment being edited, and the commands to add, store,
// delete and move through the rows. The current row of Session().Agenda is the appointment
// being edited.
class AGENDA final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AGENDA)

public:
    explicit AGENDA(QWidget* parent = nullptr);

    QCalendarWidget* Calendar1;
    QPlainTextEdit* Text1;
    QPlainTextEdit* Text2;
    QPlainTextEdit* Text12;
    QTableView* MSF1;
    QPushButton* Command1; // NUOVO
    QPushButton* Command2; // ELIMINA
    QPushButton* Command3; // SALVA
    QPushButton* Command4; // FINE
    QPushButton* Command5; // <<
    QPushButton* Command6; // <
    QPushButton* Command7; // >
    QPushButton* Command8; // >>

private:
    void FillAgendaGrid();
    void ShowAppointment();
    void FindAppointment(const QString& number);
    void GridDoubleClicked(const QModelIndex& index);
    void MoveToFirst();
    void MoveBack();
    void MoveForward();
    void MoveToLast();
    void NewAppointment();
    void SaveAppointment();
    void DeleteAppointment();

    AgendaGridModel* m_grid;
};
