#pragma once

#include "core/shell/Settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login window. It closes when a user has logged in (Session().LoggedIn is then -1) or by
// its close box (LoggedIn stays 0, and the start-up shows it again); "F I N E" ends it with
// the result Finish.
class LoginWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginWindow)

public:
    // The result of exec() when the user chose to end the program here.
    static constexpr int Finish = 2;

    explicit LoginWindow(const AppSettings& settings, QWidget* parent = nullptr);

    QLineEdit* userBox;      // Text1
    QLineEdit* passwordBox;  // txtPassword
    QPushButton* okButton;   // Command1
    QPushButton* exitButton; // Command12

protected:
    // Escape does nothing: the window has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CheckLogin();
    void GuestShortcut();

    AppSettings m_settings;
};
