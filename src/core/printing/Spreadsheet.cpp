/*
 * Writes Sheet values to an .xlsx through libxlsxwriter or to a semicolon-separated CSV. WriteXlsx
 * reserves a temporary name beside the target and fills a Workbook with one worksheet per Sheet:
 * title row, header row, data rows, then total rows. It closes the workbook and hands the file to
 * SyncAndRename. WriteCsv builds the whole text in memory with csvRow and csvText, then writes and
 * commits it through WholeFile. The single-sheet overloads wrap the sheet in a one-element list.
 */
#include "core/printing/Spreadsheet.h"

#include "core/printing/PdfWriter.h"
#include "core/printing/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

// Spreadsheet number-format codes: the cell holds the plain number or date, and the spreadsheet
// program shows it in this form.
constexpr char AmountFormat[] = "#,##0.00";
constexpr char DateFormat[] = "dd/mm/yyyy";

// Owns one lxw_workbook. The constructor throws PrintError when it cannot be created, and close()
// writes it and reports the error. The destructor closes it only when close() was not reached, as
// when an exception leaves the scope.
class Workbook final {
public:
    Workbook(const QString& path, const QString& folder)
        : m_folder(QFile::encodeName(folder)), m_path(QFile::encodeName(path))
    {
        lxw_workbook_options options{};
        // Rows go to the file as they are written, so that a long sheet takes little memory.
        options.constant_memory = LXW_TRUE;
        // options.tmpdir points into m_folder, so m_folder must live as long as m_book; the
        // destructor closes the book in its body, before the members are destroyed.
        options.tmpdir = m_folder.data();
        m_book = workbook_new_opt(m_path.constData(), &options);
        if (!m_book)
            throw PrintError(FileWriteFailure(path, QStringLiteral("NON SI PUO' CREARE")));
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Q_DISABLE_COPY_MOVE(Workbook)

    lxw_workbook* book() const { return m_book; }
    // Writes the file; the workbook is gone after it. lxw_strerror's text when it fails.
    std::optional<QString> close()
    {
        // std::exchange leaves m_book null before workbook_close runs, so the destructor never
        // closes it a second time, whatever the result.
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error == LXW_NO_ERROR)
            return std::nullopt;
        return QString::fromLatin1(lxw_strerror(error));
    }

private:
    QByteArray m_folder;
    QByteArray m_path;
    lxw_workbook* m_book = nullptr;
};

// The five formats of one workbook, made once in WriteXlsx and shared by every row; writeRow picks
// the bold ones for title, header and total rows.
struct Formats {
    lxw_format* bold;
    lxw_format* amount;
    lxw_format* date;
    lxw_format* boldAmount;
    lxw_format* boldDate;
};

lxw_format* format(lxw_workbook* book, const char* number, bool bold)
{
    lxw_format* f = workbook_add_format(book);
    if (number)
        format_set_num_format(f, number);
    if (bold)
        format_set_bold(f);
    return f;
}

// Writes cells into columns 0, 1, … of row. An empty text, an empty cell or an invalid date leaves
// the cell blank. Amounts and dates always carry their number format, in bold when bold is set;
// texts and whole numbers get a format only when bold.
void writeRow(lxw_worksheet* sheet, lxw_row_t row, const SheetRow& cells, const Formats& f, bool bold)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const auto column = lxw_col_t(i);
        const SheetCell& cell = cells[i];
        if (const auto* text = std::get_if<QString>(&cell)) {
            if (!text->isEmpty())
                worksheet_write_string(sheet, row, column, text->toUtf8().constData(), bold ? f.bold : nullptr);
        } else if (const auto* whole = std::get_if<qint64>(&cell)) {
            worksheet_write_number(sheet, row, column, double(*whole), bold ? f.bold : nullptr);
        } else if (const auto* amount = std::get_if<Amount>(&cell)) {
            worksheet_write_number(sheet, row, column, amount->toDouble(), bold ? f.boldAmount : f.amount);
        } else if (const auto* date = std::get_if<QDate>(&cell); date && date->isValid()) {
            lxw_datetime when{date->year(), date->month(), date->day(), 0, 0, 0};
            worksheet_write_datetime(sheet, row, column, &when, bold ? f.boldDate : f.date);
        }
    }
}

// A text is quoted only when it holds the separator, a quote or a line break, with its quotes
// doubled: a"b becomes "a""b".
QString csvText(const SheetCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell)) {
        if (!text->contains(u';') && !text->contains(u'"') && !text->contains(u'\n') && !text->contains(u'\r'))
            return *text;
        return u'"' + QString(*text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    if (const auto* whole = std::get_if<qint64>(&cell))
        return QString::number(*whole);
    // The C locale gives a point and no group separator whatever the user's locale, and the point
    // then becomes a comma: 1234.5 becomes 1234,50.
    if (const auto* amount = std::get_if<Amount>(&cell))
        return QLocale::c().toString(amount->toDouble(), 'f', 2).replace(u'.', u',');
    if (const auto* date = std::get_if<QDate>(&cell))
        return date->toString(QStringLiteral("dd/MM/yyyy"));
    return {};
}

void csvRow(QByteArray& out, const SheetRow& cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ';';
        out += csvText(cells[i]).toUtf8();
    }
    out += "\r\n";
}

} // namespace

void WriteXlsx(const Sheet& sheet, const QString& path)
{
    WriteXlsx(QList<Sheet>{sheet}, path);
}

void WriteCsv(const Sheet& sheet, const QString& path)
{
    WriteCsv(QList<Sheet>{sheet}, path);
}

void WriteXlsx(const QList<Sheet>& sheets, const QString& path)
{
    // The temporary file lives in the target's folder, so the final rename stays on one file
    // system.
    const QString folder = QFileInfo(path).absolutePath();
    // libxlsxwriter writes to a name of its own beside the file's; the file takes its name once
    // it is whole and on the disk.
    QString temporary;
    {
        // QTemporaryFile only reserves a unique name. With auto-removal off, the empty file stays
        // when reserve closes at the end of the block, and libxlsxwriter then writes over it.
        QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral(".~XXXXXX.xlsx")));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw PrintError(FileWriteFailure(path, reserve.errorString()));
        temporary = reserve.fileName();
    }
    std::optional<QString> failure;
    {
        Workbook book(temporary, folder);
        const Formats f{format(book.book(), nullptr, true), format(book.book(), AmountFormat, false),
                        format(book.book(), DateFormat, false), format(book.book(), AmountFormat, true),
                        format(book.book(), DateFormat, true)};
        for (const Sheet& sheet : sheets) {
            // Names are cut to 31 characters, and an empty name lets libxlsxwriter choose its
            // default. A name it refuses gives a null worksheet.
            const QByteArray name = sheet.name.left(31).toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(book.book(), name.isEmpty() ? nullptr : name.constData());
            if (!ws)
                throw PrintError(FileWriteFailure(path, QStringLiteral("FOGLIO \"%1\" NON VALIDO").arg(sheet.name)));
            for (qsizetype i = 0; i < sheet.widths.size(); ++i)
                worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), sheet.widths[i], nullptr);
            // Rows are numbered from 0 and written strictly in order, as constant-memory mode
            // needs: title when set, headers even when empty, rows, totals.
            lxw_row_t row = 0;
            if (!sheet.title.isEmpty())
                writeRow(ws, row++, {sheet.title}, f, true);
            SheetRow headers;
            for (const QString& header : sheet.headers)
                headers << header;
            writeRow(ws, row++, headers, f, true);
            for (const SheetRow& cells : sheet.rows)
                writeRow(ws, row++, cells, f, false);
            for (const SheetRow& cells : sheet.totals)
                writeRow(ws, row++, cells, f, true);
        }
        // The close error is kept and handled after the block, once the Workbook is gone with
        // nothing left to close.
        failure = book.close();
    }
    if (failure) {
        // A failed close leaves a partial file under the temporary name, removed here; the target
        // is not touched.
        QFile::remove(temporary);
        throw PrintError(FileWriteFailure(path, *failure));
    }
    SyncAndRename(temporary, path);
}

void WriteCsv(const QList<Sheet>& sheets, const QString& path)
{
    // UTF-8 byte-order mark, once before the first sheet.
    QByteArray out("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const Sheet& sheet = sheets[i];
        if (i > 0)
            out += "\r\n";
        if (!sheet.title.isEmpty())
            csvRow(out, {sheet.title});
        SheetRow headers;
        for (const QString& header : sheet.headers)
            headers << header;
        csvRow(out, headers);
        for (const SheetRow& cells : sheet.rows)
            csvRow(out, cells);
        for (const SheetRow& cells : sheet.totals)
            csvRow(out, cells);
    }
    // write puts the bytes on the disk and name() then gives the file its place; each throws
    // PrintError on failure.
    WholeFile file(path);
    file.write(out);
    file.name();
}
