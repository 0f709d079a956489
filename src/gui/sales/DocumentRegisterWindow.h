#pragma once

#include "core/sales/DocumentRegister.h"
#include "core/sales/Sale.h"

#include <QAbstractTableModel>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

// The documents of the register window, one row a document.
class DocumentList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentList)

public:
    explicit DocumentList(QObject* parent = nullptr);

    void fill(std::vector<RegisterRow> rows);
    const std::vector<RegisterRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<RegisterRow> m_rows;
};

// "DOCUMENTI": every invoice and credit note of a year, newest first, filtered by kind and
// state; the courtesy copy printed again, a file written again from the database or shown in
// its folder, the exchange system's receipts imported, a rejected document sent again, the
// register exported for the accountant, the first numbers of a year and the closed VAT year.
class DocumentRegisterWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentRegisterWindow)

public:
    explicit DocumentRegisterWindow(QWidget* parent = nullptr);

    QSpinBox* yearBox;
    QComboBox* kindBox;
    QComboBox* stateBox;
    QTableView* documentGrid;
    QLabel* totalsLabel;
    QPushButton* copyButton;
    QPushButton* writeButton;
    QPushButton* folderButton;
    QPushButton* receiptsButton;
    QPushButton* resendButton;
    QPushButton* exportButton;
    QPushButton* yearButton;
    QPushButton* closeButton;

    DocumentList* documents() const { return m_list; }

    // Reads the documents again as the filters say; the row of key stays chosen.
    void FillRegister();
    // Writes the register shown as a spreadsheet (.xlsx) and as CSV beside it, in the document
    // folder; the paths written.
    QStringList ExportRegister();

private:
    RegisterFilter filter() const;
    // The document of the chosen row; nothing when none is chosen (said to the user).
    std::optional<RegisterRow> chosen();
    // The stored document of a row; nothing when it cannot be read (said to the user).
    std::optional<StoredDocument> storedDocument(const RegisterRow& row);
    void PrintCopy();
    void WriteFileAgain();
    void ShowInFolder();
    void ImportReceiptFiles();
    void SendAgain();
    void EditYear();

    DocumentList* m_list = nullptr;
};
