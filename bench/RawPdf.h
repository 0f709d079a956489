#pragma once

// A page drawn with libharu's own calls, as a plain user of it would: the reference the
// documents are measured against.
#include <QFile>
#include <QString>
#include <hpdf.h>

inline constexpr double kCm = 72 / 2.54;

struct Raw {
    HPDF_Doc doc;
    HPDF_Page page = nullptr;
    HPDF_Font bold = nullptr;
    HPDF_Font regular = nullptr;

    // A document of one A4 page with the fonts the program's documents define.
    static Raw Begin()
    {
        Raw raw{HPDF_New(nullptr, nullptr)};
        HPDF_SetCompressionMode(raw.doc, HPDF_COMP_ALL);
        raw.bold = HPDF_GetFont(raw.doc, "Times-Bold", "WinAnsiEncoding");
        HPDF_GetFont(raw.doc, "Times-Italic", "WinAnsiEncoding");
        raw.regular = HPDF_GetFont(raw.doc, "Times-Roman", "WinAnsiEncoding");
        raw.page = HPDF_AddPage(raw.doc);
        HPDF_Page_SetWidth(raw.page, 595.2f);
        HPDF_Page_SetHeight(raw.page, 842);
        return raw;
    }
    void Save(const QString& path)
    {
        HPDF_SaveToFile(doc, QFile::encodeName(path).constData());
        HPDF_Free(doc);
    }

    static float X(double x) { return float(x * kCm); }
    static float Y(double y) { return float((29.6 - y) * kCm); }

    void Fill(int r, int g, int b) { HPDF_Page_SetRGBFill(page, float(r / 255.0), float(g / 255.0), float(b / 255.0)); }

    // In bold unless another font is given.
    void Text(double x, double y, const QString& text, double size, bool right, HPDF_Font font = nullptr)
    {
        const QByteArray bytes = text.toLatin1();
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font ? font : bold, float(size));
        const float width = right ? HPDF_Page_TextWidth(page, bytes.constData()) : 0;
        HPDF_Page_TextOut(page, X(x) - width, Y(y), bytes.constData());
        HPDF_Page_EndText(page);
    }

    void Box(double x1, double y1, double x2, double y2)
    {
        const float left = X(x1), right = X(x2), top = Y(y1), bottom = Y(y2);
        const float r = float(0.12 * kCm), k = r * 0.5522847f;
        HPDF_Page_MoveTo(page, left + r, bottom);
        HPDF_Page_LineTo(page, right - r, bottom);
        HPDF_Page_CurveTo(page, right - r + k, bottom, right, bottom + r - k, right, bottom + r);
        HPDF_Page_LineTo(page, right, top - r);
        HPDF_Page_CurveTo(page, right, top - r + k, right - r + k, top, right - r, top);
        HPDF_Page_LineTo(page, left + r, top);
        HPDF_Page_CurveTo(page, left + r - k, top, left, top - r + k, left, top - r);
        HPDF_Page_LineTo(page, left, bottom + r);
        HPDF_Page_CurveTo(page, left, bottom + r - k, left + r - k, bottom, left + r, bottom);
        HPDF_Page_ClosePath(page);
        HPDF_Page_Fill(page);
    }

    void FieldBox(double x1, double y1, double x2, double y2, double size, const char* caption, const QString& value,
                  bool right)
    {
        Fill(171, 205, 239);
        Box(x1 + 0.015, y1 + 0.03, x2 + 0.075, y2 + 0.06);
        Fill(160, 0, 0);
        Box(x1 - 0.015, y1 - 0.015, x2 + 0.015, y2 + 0.015);
        Fill(239, 239, 239);
        Box(x1, y1, x2, y2);
        Fill(10, 10, 10);
        Text(x1 + 0.15, y1 + size / 48, QLatin1String(caption), size - 4, false);
        Fill(160, 0, 0);
        if (!value.isEmpty())
            Text(right ? x2 - 0.1 : x1 + 0.1, y2 - 0.15, value, size, right);
        Fill(0, 0, 0);
    }
};
