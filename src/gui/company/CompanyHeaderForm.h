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
    QLineEdit* phone1Box;                  // Text1
    QLineEdit* phone2Box;                  // Text2
    QLineEdit* phone3Box;                  // Text3
    QLineEdit* mobile1Box;                 // Text4
    QLineEdit* mobile2Box;                 // Text5
    QLineEdit* faxBox;                     // Text6
    QLineEdit* websiteBox;                 // Text7
    QLineEdit* emailBox;                   // Text8
    QPlainTextEdit* senderNameBox;         // Text9
    QPlainTextEdit* senderEmailBox;        // Text10
    QPlainTextEdit* smtpBox;               // Text11
    QPlainTextEdit* archivePathBox;        // Text12
    QPlainTextEdit* dailyNotesBox;         // Text21
    QLineEdit* fiscalDocumentsPlaceBox;    // Text23
    QLineEdit* privacyOfficerBox;          // Text34
    QLabel* logoPicture;                   // Image4
    QPushButton* saveButton;               // cmdUpdate
    QPushButton* closeButton;              // Command9
    // Between the two buttons: the dealer's tax regime on its invoices and its privacy form.
    QComboBox* taxRegimeCombo;     // cmbRegimeFiscale
    QCheckBox* privacyNoticeCheck; // chkPrivacyGDPR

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
