#pragma once

#include "core/purchases/Registers.h"

#include <QDialog>

class DatePicker;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The registers of the used-car business ("REGISTRI USATO..." of the main window): the period
// report of a month, quarter or year by the dealer's margin method, and the stock book of a
// date range, each printed as a PDF or written as .xlsx and CSV into the archive folder.
class RegistersWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistersWindow)

public:
    explicit RegistersWindow(QWidget* parent = nullptr);

    QComboBox* kindBox; // MESE, TRIMESTRE, ANNO
    QSpinBox* yearBox;
    QComboBox* periodBox; // the month or the quarter
    QComboBox* methodBox; // the dealer's margin method, kept as chosen
    QLabel* summaryLabel;
    QPushButton* reportPdfButton;
    QPushButton* reportSheetButton;
    DatePicker* fromBox;
    DatePicker* toBox;
    QPushButton* stockPdfButton;
    QPushButton* stockSheetButton;
    QPushButton* closeButton;

    // The period chosen.
    Period period() const;
    // The files written by the last command that wrote any.
    const QStringList& written() const { return m_written; }

private:
    void FillPeriods();
    void ShowSummary();
    void SaveMethod();
    void PrintReport();
    void WriteReport();
    void PrintStockBook();
    void WriteStockBook();
    // A path in the archive folder.
    QString fileBase(const QString& name) const;
    QString reportBase(const PeriodReport& report) const;
    bool readReport(PeriodReport& report);
    bool readStockBook(Sheet& sheet, QString& base);
    // The sheets as a PDF shown in the viewer, or as .xlsx and CSV beside base; a failure told.
    void print(const QList<Sheet>& sheets, const QString& file);
    void write(const QList<Sheet>& sheets, const QString& base);

    QStringList m_written;
};
