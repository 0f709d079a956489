#include "core/printing/PdfWriter.h"

#include "core/printing/WinAnsi.h"
#include "core/printing/WindowsBitmap.h"

#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <hpdf_doc.h>
#include <hpdf_font.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <numbers>

Q_LOGGING_CATEGORY(lcPrinting, "veltris.printing")

namespace {

constexpr const char* kEncoding = "WinAnsiEncoding";

struct FontFamily {
    const char* key;                  // the base font name in lower case without spaces
    std::array<const char*, 4> faces; // regular, bold, italic, bold italic
};

// The base-14 faces that stand for the Windows fonts of the same metrics.
constexpr std::array<FontFamily, 3> kFamilies = {{
    {"timesnewroman", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"arial", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"couriernew", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
}};

const char* FaceName(const QString& baseFont, FontStyle style)
{
    const QByteArray key = baseFont.toLower().remove(QLatin1Char(' ')).toLatin1();
    for (const FontFamily& family : kFamilies)
        if (key == family.key)
            return family.faces[size_t(style)];
    throw PrintError(QStringLiteral("font \"%1\" is not available").arg(baseFont));
}

struct Sheet {
    PaperSize size;
    float width; // points
    float height;
};

constexpr std::array<Sheet, 5> kSheets = {{
    {PaperSize::A4, 595.2f, 842},
    {PaperSize::A3, 842, 1190.5f},
    {PaperSize::Inch85x11, 612, 792},
    {PaperSize::Inch85x12, 612, 864},
    {PaperSize::A4Landscape, 842, 595.2f},
}};

// Points per unit, indexed by ScaleMode.
constexpr std::array<double, 4> kUnits = {1, 72, 72 / 25.4, 72 / 2.54};

// The control-point distance of a cubic Bezier quarter circle, per unit of radius.
constexpr double kQuarterCircle = 0.5522847498;

// A text string of the information dictionary: UTF-16BE with its byte order mark, so that any
// title reaches the viewer's window bar unchanged.
QByteArray Utf16Text(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

} // namespace

PrintError::PrintError(const QString& message, quint32 code, quint32 detail)
    : std::runtime_error(message.toStdString()), m_code(code), m_detail(detail)
{
    // Every failure once, for the support log.
    qCWarning(lcPrinting).noquote() << message << code << detail;
}

QString TemporaryFileName(int digit, const QDateTime& at)
{
    const QDate date = at.date();
    const QTime time = at.time();
    const quint64 clock = quint64(date.day()) * 1000000 + quint64(time.hour()) * 10000 + quint64(time.minute()) * 100 +
                          quint64(time.second());
    const quint64 number = quint64(digit) * (date.day() < 10 ? 10000000 : 100000000) + clock;
    return QLatin1Char('~') + QString::number(number, 16).toUpper() + QStringLiteral(".pdf");
}

PdfWriter::PdfWriter()
{
    m_doc = HPDF_New(&PdfWriter::OnError, this);
    if (!m_doc)
        throw PrintError(QStringLiteral("the PDF writer could not be created"));
    try {
        // The output standard is PDF 1.3 whatever libharu's default version is.
        m_doc->pdf_version = HPDF_VER_13;
        Check(HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL));
        Check(HPDF_SetPageLayout(m_doc, HPDF_PAGE_LAYOUT_ONE_COLUMN));
        Check(HPDF_SetPageMode(m_doc, HPDF_PAGE_MODE_USE_NONE));
        // libharu 2.3 has no setters for these two catalogue entries.
        Check(HPDF_Dict_Add(m_doc->catalog, "Lang", Checked(HPDF_String_New(m_doc->mmgr, "it", nullptr))));
        HPDF_Dict preferences = Checked(HPDF_Dict_New(m_doc->mmgr));
        Check(HPDF_Dict_Add(m_doc->catalog, "ViewerPreferences", preferences));
        Check(HPDF_Dict_AddBoolean(preferences, "DisplayDocTitle", HPDF_TRUE));
    } catch (...) {
        HPDF_Free(m_doc);
        throw;
    }
}

PdfWriter::~PdfWriter()
{
    // A document never written whole leaves no file behind (a device named as the file stays).
    if (m_file.isOpen()) {
        m_file.close();
        if (QFileInfo(m_file.fileName()).isFile())
            m_file.remove();
    }
    HPDF_Free(m_doc);
}

// libharu calls this from inside its C code, where an exception must not pass; the error is
// kept and the call that failed turns it into a PrintError once libharu has returned.
void PdfWriter::OnError(HPDF_STATUS error, HPDF_STATUS detail, void* writer)
{
    auto* self = static_cast<PdfWriter*>(writer);
    self->m_error = error;
    self->m_errorDetail = detail;
}

void PdfWriter::Check(HPDF_STATUS status)
{
    if (status != HPDF_OK)
        Fail();
}

template <typename Handle> Handle PdfWriter::Checked(Handle handle)
{
    if (!handle)
        Fail();
    return handle;
}

void PdfWriter::Fail()
{
    const HPDF_STATUS error = m_error != HPDF_OK ? m_error : HPDF_GetError(m_doc);
    const HPDF_STATUS detail = m_error != HPDF_OK ? m_errorDetail : HPDF_GetErrorDetail(m_doc);
    // The document may go on after a failed call: no text or path object is left open and no
    // graphics state saved, so the page takes the next call.
    HPDF_ResetError(m_doc);
    if (m_page) {
        const HPDF_UINT16 mode = HPDF_Page_GetGMode(m_page);
        if (mode == HPDF_GMODE_TEXT_OBJECT)
            HPDF_Page_EndText(m_page);
        else if (mode == HPDF_GMODE_PATH_OBJECT)
            HPDF_Page_EndPath(m_page);
        while (HPDF_Page_GetGStateDepth(m_page) > m_pageDepth)
            if (HPDF_Page_GRestore(m_page) != HPDF_OK)
                break;
    }
    HPDF_ResetError(m_doc);
    m_error = m_errorDetail = HPDF_OK;
    throw PrintError(
        QStringLiteral("PDF writer error 0x%1 (detail %2)").arg(error, 4, 16, QLatin1Char('0')).arg(detail),
        quint32(error), quint32(detail));
}

HPDF_Page PdfWriter::Page() const
{
    if (!m_page)
        throw PrintError(QStringLiteral("no page is begun"));
    return m_page;
}

HPDF_Font PdfWriter::Font(const QString& name) const
{
    for (const auto& [fontName, font] : m_fonts)
        if (fontName == name)
            return font;
    throw PrintError(QStringLiteral("font resource \"%1\" is not loaded").arg(name));
}

void PdfWriter::SetTitle(const QString& title)
{
    QByteArray text = Utf16Text(title);
    Check(HPDF_Dict_Add(
        m_doc->info, "Title",
        Checked(HPDF_Binary_New(m_doc->mmgr, reinterpret_cast<HPDF_BYTE*>(text.data()), HPDF_UINT(text.size())))));
}

void PdfWriter::SetScaleMode(ScaleMode mode)
{
    m_unit = kUnits[size_t(mode)];
}

void PdfWriter::SetPaperSize(PaperSize size)
{
    for (const Sheet& sheet : kSheets)
        if (sheet.size == size)
            m_paperWidth = sheet.width, m_paperHeight = sheet.height;
}

void PdfWriter::SetMargin(double margin)
{
    m_margin = margin * m_unit;
}

void PdfWriter::SetOrientation(Orientation orientation)
{
    m_orientation = orientation;
}

void PdfWriter::SetCreationDate(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    const int offset = now.offsetFromUtc() / 60; // minutes east of UTC
    HPDF_Date created{};
    created.year = date.year();
    created.month = date.month();
    created.day = date.day();
    created.hour = time.hour();
    created.minutes = time.minute();
    created.seconds = time.second();
    created.ind = offset == 0 ? 'Z' : offset > 0 ? '+' : '-';
    created.off_hour = std::abs(offset) / 60;
    created.off_minutes = std::abs(offset) % 60;
    Check(HPDF_SetInfoDateAttr(m_doc, HPDF_INFO_CREATION_DATE, created));
}

void PdfWriter::InitFile(const QString& path, const QDateTime& now)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PrintError(QStringLiteral("%1: %2").arg(path, m_file.errorString()));
    SetCreationDate(now);
}

QString PdfWriter::InitTemporaryFile(const QString& folder, const QDateTime& now)
{
    // The file is created exclusively, so a name still held by a document open in the viewer
    // is never reused; another digit gives another name within the same second.
    QList<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    while (!digits.isEmpty()) {
        const int digit = digits.takeAt(QRandomGenerator::global()->bounded(int(digits.size())));
        const QString path = folder + TemporaryFileName(digit, now);
        m_file.setFileName(path);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            SetCreationDate(now);
            return path;
        }
        if (!m_file.exists())
            throw PrintError(QStringLiteral("%1: %2").arg(path, m_file.errorString()));
    }
    throw PrintError(QStringLiteral("every temporary name of this second is taken in %1").arg(folder));
}

void PdfWriter::LoadFont(const QString& name, const QString& baseFont, FontStyle style)
{
    m_fonts.emplace_back(name, Checked(HPDF_GetFont(m_doc, FaceName(baseFont, style), kEncoding)));
}

void PdfWriter::LoadStandardFont(const QString& name, const QString& baseFont, FontStyle style)
{
    // HPDF_GetFont hands back the one font object of a face and encoding; a resource of its own
    // needs a font object of its own.
    HPDF_FontDef definition = Checked(HPDF_GetFontDef(m_doc, FaceName(baseFont, style)));
    HPDF_Encoder encoder = Checked(HPDF_GetEncoder(m_doc, kEncoding));
    m_fonts.emplace_back(name, Checked(HPDF_Type1Font_New(m_doc->mmgr, definition, encoder, m_doc->xref)));
}

bool PdfWriter::LoadBitmapImage(const QString& name, const QString& path)
{
    const QImage picture = ReadWindowsBitmap(path).convertToFormat(QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    // libharu takes the rows without the padding QImage may keep at their ends.
    const qsizetype rowBytes = qsizetype(picture.width()) * 3;
    const uchar* rows = picture.constBits();
    QByteArray packed;
    if (picture.bytesPerLine() != rowBytes) {
        packed.resize(rowBytes * picture.height());
        for (int row = 0; row < picture.height(); ++row)
            std::copy_n(picture.constScanLine(row), rowBytes, packed.data() + row * rowBytes);
        rows = reinterpret_cast<const uchar*>(packed.constData());
    }
    HPDF_Image image = Checked(HPDF_LoadRawImageFromMem(m_doc, rows, HPDF_UINT(picture.width()),
                                                        HPDF_UINT(picture.height()), HPDF_CS_DEVICE_RGB, 8));
    std::erase_if(m_images, [&](const auto& entry) { return entry.first == name; });
    m_images.emplace_back(name, image);
    return true;
}

bool PdfWriter::HasImage(const QString& name) const
{
    return std::any_of(m_images.begin(), m_images.end(), [&](const auto& entry) { return entry.first == name; });
}

void PdfWriter::BeginPage()
{
    m_page = Checked(HPDF_AddPage(m_doc));
    Check(HPDF_Page_SetWidth(m_page, m_paperWidth));
    Check(HPDF_Page_SetHeight(m_page, m_paperHeight));
    if (m_orientation == Orientation::Landscape)
        Check(HPDF_Page_SetRotate(m_page, 90));
    // Every loaded font is a resource of the page, drawn with or not.
    for (const auto& entry : m_fonts)
        Checked(HPDF_Page_GetLocalFontName(m_page, entry.second));
    if (m_margin != 0)
        Check(HPDF_Page_Concat(m_page, 1, 0, 0, 1, float(m_margin), float(-m_margin)));
    m_pageDepth = HPDF_Page_GetGStateDepth(m_page);
    m_pageFill = qRgb(0, 0, 0);
    m_pageFont = nullptr;
    m_pageFontSize = 0;
}

void PdfWriter::EndPage()
{
    Page();
    m_page = nullptr;
}

void PdfWriter::SetFillColor(QRgb colour)
{
    m_fill = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
}

// The colour goes into the page only when something is filled with it, so that the print
// layer's habit of resetting to black between texts of one colour costs nothing.
void PdfWriter::ApplyFill()
{
    if (m_fill == m_pageFill)
        return;
    Check(HPDF_Page_SetRGBFill(m_page, float(qRed(m_fill) / 255.0), float(qGreen(m_fill) / 255.0),
                               float(qBlue(m_fill) / 255.0)));
    m_pageFill = m_fill;
}

void PdfWriter::DrawText(double x, double y, const QString& text, const QString& font, double size, TextAlign align,
                         double rotation)
{
    HPDF_Page page = Page();
    HPDF_Font pdfFont = Font(font);
    const QByteArray bytes = ToWinAnsi(text);
    if (bytes.isEmpty())
        return;
    const float points = float(size);
    double px = x * m_unit;
    double py = y * m_unit;
    const double angle = rotation * std::numbers::pi / 180;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    if (align != TextAlign::Start) {
        const HPDF_TextWidth measure = HPDF_Font_TextWidth(
            pdfFont, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), HPDF_UINT(bytes.size()));
        const double shift = measure.width * double(points) / 1000 * (align == TextAlign::End ? 1 : 0.5);
        px -= shift * cosine;
        py -= shift * sine;
    }
    ApplyFill();
    Check(HPDF_Page_BeginText(page));
    if (pdfFont != m_pageFont || points != m_pageFontSize) {
        Check(HPDF_Page_SetFontAndSize(page, pdfFont, points));
        m_pageFont = pdfFont;
        m_pageFontSize = points;
    }
    if (rotation == 0)
        Check(HPDF_Page_MoveTextPos(page, float(px), float(py)));
    else
        Check(HPDF_Page_SetTextMatrix(page, float(cosine), float(sine), float(-sine), float(cosine), float(px),
                                      float(py)));
    Check(HPDF_Page_ShowText(page, bytes.constData()));
    Check(HPDF_Page_EndText(page));
}

double PdfWriter::TextWidth(const QString& text, const QString& font, double size) const
{
    const QByteArray bytes = ToWinAnsi(text);
    const HPDF_TextWidth measure =
        HPDF_Font_TextWidth(Font(font), reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), HPDF_UINT(bytes.size()));
    return measure.width * size / 1000 / m_unit;
}

void PdfWriter::FillRectangle(double x, double y, double width, double height, double radius)
{
    HPDF_Page page = Page();
    double left = x * m_unit;
    double bottom = y * m_unit;
    double w = width * m_unit;
    double h = height * m_unit;
    if (w < 0)
        left += w, w = -w;
    if (h < 0)
        bottom += h, h = -h;
    const double r = std::min({radius * m_unit, w / 2, h / 2});
    ApplyFill();
    if (r <= 0) {
        Check(HPDF_Page_Rectangle(page, float(left), float(bottom), float(w), float(h)));
    } else {
        const double right = left + w;
        const double top = bottom + h;
        const double k = r * kQuarterCircle;
        auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
            Check(HPDF_Page_CurveTo(page, float(x1), float(y1), float(x2), float(y2), float(x3), float(y3)));
        };
        Check(HPDF_Page_MoveTo(page, float(left + r), float(bottom)));
        Check(HPDF_Page_LineTo(page, float(right - r), float(bottom)));
        curve(right - r + k, bottom, right, bottom + r - k, right, bottom + r);
        Check(HPDF_Page_LineTo(page, float(right), float(top - r)));
        curve(right, top - r + k, right - r + k, top, right - r, top);
        Check(HPDF_Page_LineTo(page, float(left + r), float(top)));
        curve(left + r - k, top, left, top - r + k, left, top - r);
        Check(HPDF_Page_LineTo(page, float(left), float(bottom + r)));
        curve(left, bottom + r - k, left + r - k, bottom, left + r, bottom);
        Check(HPDF_Page_ClosePath(page));
    }
    Check(HPDF_Page_Fill(page));
}

void PdfWriter::SetDash(double dash, double gap)
{
    m_dash = std::max(0.0, dash * m_unit);
    m_gap = std::max(0.0, gap * m_unit);
}

void PdfWriter::DrawLine(double x1, double y1, double x2, double y2)
{
    HPDF_Page page = Page();
    if (m_dash == 0 && m_gap == 0) {
        Check(HPDF_Page_MoveTo(page, float(x1 * m_unit), float(y1 * m_unit)));
        Check(HPDF_Page_LineTo(page, float(x2 * m_unit), float(y2 * m_unit)));
        Check(HPDF_Page_Stroke(page));
        return;
    }
    // libharu 2.3 takes dash lengths only as whole numbers up to 100, too coarse for 0.5 cm
    // and 0.3 cm in points. The line is stroked in a space scaled so that the longer of the
    // two lengths is exactly 100 of its units; the line width stays 1 point.
    const double unit = std::max(m_dash, m_gap) / 100;
    const std::array<HPDF_UINT16, 2> pattern = {HPDF_UINT16(std::lround(m_dash / unit)),
                                                HPDF_UINT16(std::lround(m_gap / unit))};
    const double scale = m_unit / unit;
    Check(HPDF_Page_GSave(page));
    Check(HPDF_Page_Concat(page, float(unit), 0, 0, float(unit), 0, 0));
    Check(HPDF_Page_SetDash(page, pattern.data(), HPDF_UINT(pattern.size()), 0));
    Check(HPDF_Page_SetLineWidth(page, float(1 / unit)));
    Check(HPDF_Page_MoveTo(page, float(x1 * scale), float(y1 * scale)));
    Check(HPDF_Page_LineTo(page, float(x2 * scale), float(y2 * scale)));
    Check(HPDF_Page_Stroke(page));
    Check(HPDF_Page_GRestore(page));
}

void PdfWriter::DrawImage(const QString& name, double x, double top, double width, double height)
{
    HPDF_Page page = Page();
    const auto entry =
        std::find_if(m_images.begin(), m_images.end(), [&](const auto& image) { return image.first == name; });
    if (entry == m_images.end())
        throw PrintError(QStringLiteral("image \"%1\" is not loaded").arg(name));
    Check(HPDF_Page_DrawImage(page, entry->second, float(x * m_unit), float((top - height) * m_unit),
                              float(width * m_unit), float(height * m_unit)));
}

void PdfWriter::Close()
{
    if (!m_file.isOpen())
        throw PrintError(QStringLiteral("the PDF file was not created"));
    m_page = nullptr;
    Check(HPDF_SaveToStream(m_doc));
    HPDF_UINT32 size = HPDF_GetStreamSize(m_doc);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    Check(HPDF_ReadFromStream(m_doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size));
    bytes.truncate(qsizetype(size));
    const bool written = m_file.write(bytes) == bytes.size() && m_file.flush();
    const QString error = m_file.errorString();
    m_file.close();
    if (!written) {
        if (QFileInfo(m_file.fileName()).isFile())
            m_file.remove();
        throw PrintError(QStringLiteral("%1: %2").arg(m_file.fileName(), error));
    }
}
