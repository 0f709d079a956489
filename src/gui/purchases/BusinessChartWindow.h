#pragma once

#include "core/purchases/Business.h"

#include <QDialog>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The business of a year by month ("ANDAMENTO..." of the main window): vehicles bought and sold
// as bars, revenue and margin as lines, the figures in a table beside the chart, and the stock's
// value today. "STAMPA" prints the window.
class BusinessChartWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessChartWindow)

public:
    explicit BusinessChartWindow(QWidget* parent = nullptr);

    QSpinBox* yearBox;
    QChartView* chartView;
    QTableWidget* figuresGrid;
    QLabel* stockLabel;
    QPushButton* printButton;
    QPushButton* closeButton;

    const BusinessYear& shown() const { return m_year; }

private:
    void ShowYear();

    BusinessYear m_year;
};
