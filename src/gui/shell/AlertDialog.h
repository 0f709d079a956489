#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The alert of AskBox: a message and "OK", without frame or title bar.
class AlertDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDialog)

public:
    explicit AlertDialog(QWidget* parent = nullptr);

    QLabel* messageLabel;  // Label1
    QLabel* bellPicture;   // C
    QPushButton* okButton; // Command4

    // Only "OK" closes the alert: Escape does nothing.
    void reject() override {}
};
