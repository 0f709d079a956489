#pragma once

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

// The client register: one client at a time from the shared recordset Session().Clients, in
// surname order; finds, adds, changes, deletes and prints clients. Only "FINE" closes it.
class FClienti final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FClienti)

public:
    explicit FClienti(QWidget* parent = nullptr);

    // The data boxes by their index; txtFields(9), the notes, has several lines. Indexes
    // without a box hold nullptr.
    std::array<QWidget*, 23> txtFields{};
    QLineEdit* Text7;
    QPushButton* Command2;
    std::array<QPushButton*, 5> Command11{}; // there is no Command11(1)
    QPushButton* XPButton2;
    QPushButton* XPButton1;
    QPushButton* CmdDelete;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* CmdClose;

    // No close box, and Escape does nothing.
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenClients();
    void ClearClient();
    void ShowClient();
    void FindClient();
    void Navigate(int index);
    void NewClient();
    void SaveClient();
    void DeleteClient();
    void PrintWindow();
    void PrintPrivacy();
};
