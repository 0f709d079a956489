#pragma once

#include "core/company/CompanyHeader.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The company header form: shows and edits the header row, read by its key on opening (a new
// row when the table has none). "SALVA" stores what the user changed and closes; "FINE" closes
// without storing.
class CompanyHeaderForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompanyHeaderForm)

public:
    explicit CompanyHeaderForm(QWidget* parent = nullptr);

    std::array<QLineEdit*, 9> txtFields{}; // there is no txtFields(7)
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QLineEdit* Text6;
    QLineEdit* Text7;
    QLineEdit* Text8;
    QPlainTextEdit* Text9;
    QPlainTextEdit* Text10;
    QPlainTextEdit* Text11;
    QPlainTextEdit* Text12;
    QPlainTextEdit* Text21;
    QLineEdit* Text23;
    QLineEdit* Text34;
    QLabel* Image4;
    QPushButton* cmdUpdate;
    QPushButton* Command9;
    // Between the two buttons: the dealer's tax regime on its invoices and its privacy form.
    QComboBox* cmbRegimeFiscale;
    QCheckBox* chkPrivacyGDPR;

    // Only its buttons close the form: it has no close box, and Escape does nothing.
    void reject() override {}

private:
    // The boxes in focus order.
    std::array<QWidget*, 23> boxes() const;
    void LoadCompanyHeader();
    void ShowValues(const ShownHeader& shown);
    void SaveCompanyHeader();

    ShownRow<ShownHeader> m_header;
    std::vector<std::pair<QWidget*, QString ShownHeader::*>> m_boxes; // which box shows which value
    QHash<QString, QString> m_captions;                               // by field: how a message names its box
};
