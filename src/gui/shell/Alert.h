#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The alert of AskBox: a message and "OK", without frame or title bar.
class ALERT final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ALERT)

public:
    explicit ALERT(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* C;
    QPushButton* Command4;

    // Only "OK" closes the alert: Escape does nothing.
    void reject() override {}
};
