#pragma once

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QRgb>
#include <QString>
#include <hpdf.h>
#include <stdexcept>
#include <utility>
#include <vector>

// Failures of printing, for the support log.
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)

// A failure of the PDF writer: an error libharu reported, or a file that could not be
// written. The print layer lets it pass to the document routine that called it.
class PrintError final : public std::runtime_error {
public:
    explicit PrintError(const QString& message, quint32 code = 0, quint32 detail = 0);
    // libharu's error and detail numbers; 0 for errors of our own.
    quint32 Code() const { return m_code; }
    quint32 Detail() const { return m_detail; }

private:
    quint32 m_code;
    quint32 m_detail;
};

// The unit of every position, length, radius and dash length (font sizes are points).
enum class ScaleMode { Points = 0, Inches = 1, Millimetres = 2, Centimetres = 3 };
// The sheets of the paper-code table.
enum class PaperSize { A4 = 0, A3 = 1, Inch85x11 = 2, Inch85x12 = 3, A4Landscape = 4 };
// Landscape turns each page by 90 degrees.
enum class Orientation { Portrait = 0, Landscape = 1 };
enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
// Where the anchor of a text is: at its start, at its end or at its middle.
enum class TextAlign { Start = 0, End = 1, Centre = 2 };

// "~" + the upper-case hexadecimal form of the number whose decimal digits are digit followed
// by the day of the month (no leading zero), hour, minutes and seconds of at, + ".pdf".
QString TemporaryFileName(int digit, const QDateTime& at);

// A one-file PDF 1.3 writer over libharu with the operations the print layer draws with.
// Coordinates are in the scale mode's unit, x from the left edge and y up from the bottom
// edge of the sheet. The file is created by InitFile and written whole by Close.
class PdfWriter final {
public:
    PdfWriter();
    ~PdfWriter();
    Q_DISABLE_COPY_MOVE(PdfWriter)

    // Document settings; the paper, margin and orientation apply to pages begun afterwards.
    void SetTitle(const QString& title);
    void SetScaleMode(ScaleMode mode);
    void SetPaperSize(PaperSize size);
    void SetMargin(double margin);
    void SetOrientation(Orientation orientation);

    // Creates (or empties) the file at path; now is the document's creation date.
    void InitFile(const QString& path, const QDateTime& now);
    // Creates a new file in folder (which ends with a separator) under the temporary name of a
    // random digit and now, drawing other digits while the name is taken; returns its path.
    QString InitTemporaryFile(const QString& folder, const QDateTime& now);

    // Defines the font resource name on baseFont ("Times New Roman", "Arial", "Courier New",
    // matched regardless of case and spaces) with Windows ANSI encoding.
    void LoadFont(const QString& name, const QString& baseFont, FontStyle style);
    // The same as a resource of its own even when an equal font is loaded already.
    void LoadStandardFont(const QString& name, const QString& baseFont, FontStyle style);
    // Defines the colour image name from a Windows bitmap file; false, and no image, for any
    // file that is not an uncompressed 1, 4, 8 or 24-bit bitmap.
    bool LoadBitmapImage(const QString& name, const QString& path);
    bool HasImage(const QString& name) const;

    void BeginPage();
    void EndPage();

    // The colour of filled shapes and text; black at the start of every page.
    void SetFillColor(QRgb colour);
    // Draws text with its baseline anchor at (x, y), rotated counter-clockwise about it.
    void DrawText(double x, double y, const QString& text, const QString& font, double size, TextAlign align,
                  double rotation);
    // The width of text drawn in font at size points, in the scale mode's unit.
    double TextWidth(const QString& text, const QString& font, double size) const;
    // Fills the rectangle with lower-left corner (x, y); radius > 0 rounds its corners.
    void FillRectangle(double x, double y, double width, double height, double radius);
    // The dash pattern of later lines; 0 and 0 is a solid line.
    void SetDash(double dash, double gap);
    // Strokes a line, black and 1 point wide.
    void DrawLine(double x1, double y1, double x2, double y2);
    // Draws the image name stretched to width x height with its top-left corner at (x, top).
    void DrawImage(const QString& name, double x, double top, double width, double height);

    // Writes the document into its file and closes the file.
    void Close();

private:
    static void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* writer);
    void Check(HPDF_STATUS status);
    template <typename Handle> Handle Checked(Handle handle);
    [[noreturn]] void Fail();
    HPDF_Page Page() const;
    HPDF_Font Font(const QString& name) const;
    void SetCreationDate(const QDateTime& now);
    void ApplyFill();

    HPDF_Doc m_doc = nullptr;
    HPDF_STATUS m_error = HPDF_OK;
    HPDF_STATUS m_errorDetail = HPDF_OK;
    QFile m_file;

    double m_unit = 1; // points per unit of the scale mode
    double m_margin = 0;
    float m_paperWidth = 595.2f; // points; A4 portrait unless set
    float m_paperHeight = 842;
    Orientation m_orientation = Orientation::Portrait;
    double m_dash = 0; // points
    double m_gap = 0;

    std::vector<std::pair<QString, HPDF_Font>> m_fonts;
    std::vector<std::pair<QString, HPDF_Image>> m_images;

    HPDF_Page m_page = nullptr;
    HPDF_UINT m_pageDepth = 0; // graphics-state depth at the start of the page
    QRgb m_fill = qRgb(0, 0, 0);
    QRgb m_pageFill = qRgb(0, 0, 0); // the fill colour the page's content has in force
    HPDF_Font m_pageFont = nullptr;
    float m_pageFontSize = 0;
};
