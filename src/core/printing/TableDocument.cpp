/*
 * Prints Sheet tables as a PDF of A4 landscape pages. layOut first splits every sheet into Page
 * entries, so the page count is known when each page is numbered. PrintTableDocument then draws
 * page by page, making a TableWriter at a sheet's first page and keeping it over the sheet's later
 * pages. TableWriter divides the table's width among the columns, prints headers and rows, and
 * keeps running sums of the amount columns, which carried() prints at page breaks.
 */
#include "core/printing/TableDocument.h"

#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"

#include <QLocale>

namespace {

// Table span and vertical positions in cm, y measured down the page; RowStep is the distance
// between baselines, Pad the gap between a text and its column edge.
constexpr double Left = 1.0;
constexpr double Right = 28.7;
constexpr double TitleY = 1.3;
constexpr double SheetTitleY = 1.9;
constexpr double HeadersY = 2.6;
constexpr double FirstRowY = 3.15;
constexpr double RowStep = 0.46;
constexpr double Size = 7.5;
constexpr double Pad = 0.08;

// The pages of the document, laid out before any is drawn so that each knows the count.
struct Page {
    int sheet;
    int first; // the sheet's rows [first, end)
    int end;
    bool carriedIn;  // goes on from the page before
    bool carriedOut; // the sheet goes on to the next page
};

// A sheet fills pages of TableRowsFirstPage, then TableRowsNextPage rows, and its totals must fit
// on its last page. With 40 rows and 1 total: 34 rows, then 6 rows and the total. With 34 rows and
// 1 total, 35 > 34, so the first page takes all 34 rows and carries out, and the second holds only
// RIPORTO and the total.
QList<Page> layOut(const QList<Sheet>& sheets)
{
    QList<Page> pages;
    for (int s = 0; s < sheets.size(); ++s) {
        const int rows = int(sheets[s].rows.size());
        const int totals = int(sheets[s].totals.size());
        int first = 0;
        bool carried = false;
        for (;;) {
            const int room = carried ? TableRowsNextPage : TableRowsFirstPage;
            if (rows - first + totals <= room) {
                pages << Page{s, first, rows, carried, false};
                break;
            }
            const int end = std::min(rows, first + room);
            pages << Page{s, first, end, carried, true};
            first = end;
            carried = true;
        }
    }
    return pages;
}

// Printed text of a cell: whole numbers in the user's locale, amounts through EuroText, dates as
// dd/MM/yyyy, an empty cell as nothing.
QString cellText(const SheetCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell))
        return *text;
    if (const auto* whole = std::get_if<qint64>(&cell))
        return QLocale().toString(*whole);
    if (const auto* amount = std::get_if<Amount>(&cell))
        return EuroText(*amount);
    if (const auto* date = std::get_if<QDate>(&cell))
        return date->toString(QStringLiteral("dd/MM/yyyy"));
    return {};
}

// Numbers line up on the right edge of their column; texts and dates start at the left.
bool rightAligned(const SheetCell& cell)
{
    return std::holds_alternative<Amount>(cell) || std::holds_alternative<qint64>(cell);
}

// The text shortened with "…" until it fits the width.
QString fitted(const QString& text, double width, bool bold)
{
    if (PrintTextWidth(text, Size, bold) <= width)
        return text;
    // Binary search over prefix lengths: low is always a length whose prefix plus "…" fits, or 0.
    // mid rounds up, so the range shrinks at every step. When not even one character fits, the
    // result is "…" alone.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (PrintTextWidth(text.left(mid) + u'…', Size, bold) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low) + u'…';
}

class TableWriter {
public:
    // Column widths are the sheet's widths scaled to fill Right − Left, a column without a width
    // counting as 10: widths {10, 20} give 9.23 cm and 18.47 cm. There is one column per header,
    // so cells beyond the headers are never drawn or summed.
    explicit TableWriter(const Sheet& sheet) : m_sheet(sheet), m_sums(sheet.headers.size())
    {
        double total = 0;
        for (qsizetype i = 0; i < sheet.headers.size(); ++i)
            total += i < sheet.widths.size() ? sheet.widths[i] : 10;
        double x = Left;
        for (qsizetype i = 0; i < sheet.headers.size(); ++i) {
            const double width = (i < sheet.widths.size() ? sheet.widths[i] : 10) * (Right - Left) / total;
            m_columns << std::pair{x, width};
            x += width;
        }
    }

    void headers(double y)
    {
        for (qsizetype i = 0; i < m_sheet.headers.size(); ++i)
            PrintText(m_columns[i].first + Pad, y, fitted(m_sheet.headers[i], m_columns[i].second - 2 * Pad, true),
                      QStringLiteral("S"), Size, true, 0);
        PrintLine(Left, y + 0.15, Right, y + 0.15);
    }

    void row(double y, const SheetRow& cells, bool bold)
    {
        for (qsizetype i = 0; i < cells.size() && i < m_columns.size(); ++i) {
            const auto [x, width] = m_columns[i];
            const QString text = fitted(cellText(cells[i]), width - 2 * Pad, bold);
            if (text.isEmpty())
                continue;
            if (rightAligned(cells[i]))
                PrintText(x + width - Pad, y, text, QStringLiteral("D"), Size, bold, 0);
            else
                PrintText(x + Pad, y, text, QStringLiteral("S"), Size, bold, 0);
        }
    }

    // Sums raw units column by column. A column has a sum only once an amount has appeared in it,
    // so text columns stay blank in the carried rows.
    void add(const SheetRow& cells)
    {
        for (qsizetype i = 0; i < cells.size() && i < m_sums.size(); ++i)
            if (const auto* amount = std::get_if<Amount>(&cells[i]))
                m_sums[i] = Amount{(m_sums[i] ? m_sums[i]->units : 0) + amount->units};
    }

    // The running sums under a caption in the first column.
    // The caption runs across the columns left of the first amount.
    void carried(double y, const QString& caption)
    {
        // Column 0 stays empty, because the caption is drawn there on its own.
        SheetRow cells{SheetCell{}};
        for (qsizetype i = 1; i < m_sums.size(); ++i)
            cells << (m_sums[i] ? SheetCell{*m_sums[i]} : SheetCell{});
        PrintText(Left + Pad, y, caption, QStringLiteral("S"), Size, true, 0);
        row(y, cells, true);
    }

private:
    const Sheet& m_sheet;
    QList<std::pair<double, double>> m_columns; // x and width in cm
    QList<std::optional<Amount>> m_sums;
};

} // namespace

void PrintTableDocument(const QString& title, const QList<Sheet>& sheets, const QString& fileName)
{
    OpenPrintDocument(title, fileName, QString(), QStringLiteral("O"));
    const QList<Page> pages = layOut(sheets);
    // Replaced at each sheet's first page and kept on the pages it carries on to, so the sums run
    // across a sheet and restart with the next. A sheet's first page is never carriedIn, so table
    // is set before its first use.
    std::unique_ptr<TableWriter> table;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        const Sheet& sheet = sheets[page.sheet];
        if (!page.carriedIn)
            table = std::make_unique<TableWriter>(sheet);
        NewPrintPage();
        PrintText(Left, TitleY, title, QStringLiteral("S"), 11, true, 0);
        PrintText(Left, SheetTitleY, sheet.title, QStringLiteral("S"), 9, true, 0);
        table->headers(HeadersY);
        double y = FirstRowY;
        if (page.carriedIn) {
            // The sums as they stood at the bottom of the page before.
            table->carried(y, QStringLiteral("RIPORTO"));
            y += RowStep;
        }
        for (int r = page.first; r < page.end; ++r) {
            table->row(y, sheet.rows[r], false);
            // Added after drawing, so the sums carried out cover every row up to this page's end.
            table->add(sheet.rows[r]);
            y += RowStep;
        }
        if (page.carriedOut) {
            PrintLine(Left, y - 0.3, Right, y - 0.3);
            table->carried(y + 0.1, QStringLiteral("A RIPORTARE"));
        } else {
            PrintLine(Left, y - 0.3, Right, y - 0.3);
            y += 0.1;
            for (const SheetRow& total : sheet.totals) {
                table->row(y, total, true);
                y += RowStep;
            }
        }
        // Page number at the right, 0.7 cm above the bottom edge.
        PrintText(Right, Printing().pageHeight - 0.7, QStringLiteral("PAGINA %1 DI %2").arg(p + 1).arg(pages.size()),
                  QStringLiteral("D"), 8, false, 0);
    }
    ClosePrintDocument();
}
