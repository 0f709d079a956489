#pragma once

#include "storage/Amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// A sheet for the accountant, written as .xlsx (through libxlsxwriter) or as CSV the Italian way
// (";" between the cells, a decimal comma, UTF-8 with a byte-order mark, so that a spreadsheet
// program opens it as it is). Either file is written whole or not at all.

// One cell: empty, a text, a whole number, an amount (shown with two decimals) or a date.
using SheetCell = std::variant<std::monostate, QString, qint64, Amount, QDate>;
using SheetRow = QList<SheetCell>;

struct Sheet {
    QString name;         // the worksheet's tab in an .xlsx of several sheets (31 characters at most)
    QString title;        // the first row, in bold
    QStringList headers;  // the row of column names, in bold
    QList<double> widths; // of the columns, in characters
    QList<SheetRow> rows;
    QList<SheetRow> totals; // bold rows after the others
};

// Throw PrintError naming the file and the cause, in Italian; a file of that name already there
// is replaced only once the new one is whole.
void WriteXlsx(const Sheet& sheet, const QString& path);
void WriteCsv(const Sheet& sheet, const QString& path);
// Several sheets in one file: a worksheet each in the .xlsx, one after another in the CSV with
// an empty line between them.
void WriteXlsx(const QList<Sheet>& sheets, const QString& path);
void WriteCsv(const QList<Sheet>& sheets, const QString& path);
