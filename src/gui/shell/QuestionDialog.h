#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

// The question dialog of AskBox: the message and up to four buttons. A button with an empty
// caption is hidden and the others keep their places; the leftmost one shown has the focus,
// so Enter or Space presses it.
class QuestionDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionDialog)

public:
    explicit QuestionDialog(QWidget* parent = nullptr);

    QLabel* messageLabel;                  // lblVersion
    QLabel* bellPicture;                   // Image1
    std::array<QPushButton*, 4> buttons{}; // Cmd1 to Cmd4, left to right

    // The number of the button pressed, 1 to 4; 0 while none. Kept after the dialog closes.
    qint16 answer = 0;

    // Only the buttons close the dialog: Escape and the window's close do nothing.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
};
