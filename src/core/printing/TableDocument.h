#pragma once

#include "core/printing/Spreadsheet.h"

#include <QList>
#include <QString>

// A register printed as a table on A4 landscape pages: the sheets one after another, each from
// a new page, with the document's title, the sheet's title and the column names on every page.
// Amount columns are added up as the rows go: the running sums close each page that a sheet
// goes on from ("A RIPORTARE") and open the next ("RIPORTO"); the sheet's own totals follow its
// last row. Every page is numbered "PAGINA n DI m". A text too wide for its column is shortened
// with "…". Written to fileName and handed to the PDF viewer, as ClosePrintDocument does;
// throws PrintError.
void PrintTableDocument(const QString& title, const QList<Sheet>& sheets, const QString& fileName);

// How many rows a page holds, first page of a sheet and the pages it goes on to.
inline constexpr int TableRowsFirstPage = 34;
inline constexpr int TableRowsNextPage = 33; // one row less for "RIPORTO"
