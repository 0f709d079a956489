#pragma once

// Reading the program's PDFs back with poppler (pdftotext -bbox, pdfinfo) and qpdf, in the
// print layer's centimetres.

#include "RecordingViewer.h"

#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace PdfReadBack {

inline constexpr double kPointsPerCm = 72 / 2.54;
inline constexpr double kTolerance = 0.05; // cm
// poppler places a Times word's box bottom 0.217 em below its baseline (the face's descent).
inline constexpr double kTimesDescent = 0.217;

using ::RecordingViewer;

struct Run {
    int exitCode = -1;
    QString out;
};

inline Run RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// A word of pdftotext -bbox, in centimetres from the top-left corner of the sheet.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline QList<Word> ReadWords(const QString& pdf)
{
    const Run run = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(run.out)) {
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({text, m.captured(1).toDouble() / kPointsPerCm, m.captured(2).toDouble() / kPointsPerCm,
                      m.captured(3).toDouble() / kPointsPerCm, m.captured(4).toDouble() / kPointsPerCm});
    }
    return words;
}

inline std::optional<Word> FindWord(const QList<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text)
            return w;
    return std::nullopt;
}

inline QMap<QString, QString> ReadInfo(const QString& pdf)
{
    QMap<QString, QString> info;
    const Run run = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), pdf});
    for (const QString& line : run.out.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// The sheet is 842 points high; the print layer's y runs down from a line pageHeight above
// its bottom edge.
inline double SheetY(double layerY, double pageHeight = 29.6)
{
    return 842 / kPointsPerCm - pageHeight + layerY;
}

// The layer y of the baseline of a Times word drawn at size points.
inline double Baseline(const Word& word, double size, double pageHeight = 29.6)
{
    return word.yMax - kTimesDescent * size / kPointsPerCm - (842 / kPointsPerCm - pageHeight);
}

// Words of one size that share a baseline and stand less than 1 cm apart, left to right,
// joined by single spaces.
struct Line {
    QString text;
    double xMin, xMax, yMax;
};

inline QList<Line> ReadLines(const QString& pdf)
{
    QList<Word> words = ReadWords(pdf);
    const auto row = [](const Word& w) { return qRound(w.yMax * 1000); };
    std::sort(words.begin(), words.end(),
              [&](const Word& a, const Word& b) { return std::pair(row(a), a.xMin) < std::pair(row(b), b.xMin); });
    QList<Line> lines;
    for (const Word& w : words) {
        if (!lines.isEmpty() && qRound(lines.last().yMax * 1000) == row(w) && w.xMin - lines.last().xMax < 1) {
            lines.last().text += u' ' + w.text;
            lines.last().xMax = w.xMax;
        } else {
            lines.append({w.text, w.xMin, w.xMax, w.yMax});
        }
    }
    return lines;
}

inline std::optional<Line> FindLine(const QList<Line>& lines, const QString& text)
{
    for (const Line& l : lines)
        if (l.text == text)
            return l;
    return std::nullopt;
}

// A region of the sheet rendered by pdftoppm; colours are looked up in layer coordinates.
struct Rendering {
    QImage image;
    double dpi = 0;
    double left = 0; // cm
    double top = 0;  // cm, layer y

    QColor At(double x, double layerY) const
    {
        const int px = int((x - left) * dpi / 2.54);
        const int py = int((layerY - top) * dpi / 2.54);
        return image.pixelColor(px, py);
    }
};

inline Rendering Render(const QString& pdf, double dpi, double left, double top, double width, double height)
{
    QTemporaryDir dir;
    const auto pixels = [dpi](double cm) { return QString::number(qRound(cm * dpi / 2.54)); };
    const QString out = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"), pixels(left), QStringLiteral("-y"),
             pixels(SheetY(top)), QStringLiteral("-W"), pixels(width), QStringLiteral("-H"), pixels(height),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, out});
    // Pixel positions are computed from the rounded crop origin.
    return {QImage(out + QStringLiteral(".png")), dpi, qRound(left * dpi / 2.54) * 2.54 / dpi,
            top + (qRound(SheetY(top) * dpi / 2.54) * 2.54 / dpi - SheetY(top))};
}

} // namespace PdfReadBack
