#pragma once

#include "core/clients/ClientRegister.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

// The client register: one client at a time, in surname order; finds, adds, changes, deletes
// and prints clients. It walks a list of its own and acts only on the client its boxes show,
// found by key: with none shown (empty boxes on opening, after "NUOVO" or a search that found
// nothing) "SALVA" adds one. Only "FINE" closes it.
class ClientRegisterForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientRegisterForm)

public:
    explicit ClientRegisterForm(QWidget* parent = nullptr);

    // The data boxes by their index; txtFields(9), the notes, has several lines. Indexes
    // without a box hold nullptr. txtFields(23) and (24), the recipient code and the certified
    // e-mail of the client's electronic invoices, stand in a row under the commands.
    std::array<QWidget*, 25> txtFields{};
    QLineEdit* searchBox;                            // Text7
    QPushButton* searchButton;                       // Command2
    std::array<QPushButton*, 5> navigationButtons{}; // Command11(0), (2), (3), (4): << < > >>; no (1)
    QPushButton* newButton;                          // XPButton2
    QPushButton* saveButton;                         // XPButton1
    QPushButton* deleteButton;                       // CmdDelete
    QPushButton* printButton;                        // Command1
    QPushButton* privacyButton;                      // Command3
    QPushButton* closeButton;                        // CmdClose

    // No close box, and Escape does nothing.
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenClients();
    // Reads the list again after a change of CLIENTI, here or elsewhere, keeping its place on
    // the client shown.
    void RefreshClients();
    void ClearClient();
    // Shows the client in row of the list; none when there is no such client.
    void ShowClient(int row);
    void ShowValues(const ShownClient& shown);
    ShownClient TypedValues() const;
    void FindClient();
    void Navigate(Step step);
    void NewClient();
    // True when the client was stored.
    bool SaveClient();
    // "FINE": asks what to do with changes not saved, then closes unless the user stays.
    void CloseForm();
    void DeleteClient();
    void PrintWindow();
    void PrintPrivacy();

    DbRecordset m_list;
    int m_position = 0; // in m_list; its row count stands for past the last client
    ShownRow<ShownClient> m_client;
};
