// The print layer's word wrap of user text. The first input line holds the wrap's settings,
// "lineLength lastLine width" (width in cm, 0 for none), the rest is the text.
#include "FuzzSupport.h"

#include "core/printing/PdfWriter.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"

#include <cmath>

namespace {

PdfWriter* writer = nullptr;

// A number of the settings line within what the documents pass; 0 when it is not one.
double setting(const QStringList& words, int i, double low, double high)
{
    const double value = i < words.size() ? words[i].toDouble() : 0;
    return std::isfinite(value) ? std::clamp(value, low, high) : 0;
}

qsizetype characters(const QString& text)
{
    return text.toUcs4().size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startApplication(argc, argv);
    writer = new PdfWriter;
    writer->SetScaleMode(ScaleMode::Centimetres);
    writer->LoadFont(QStringLiteral("Fnt1"), QStringLiteral("Arial"), FontStyle::Bold);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList fields = fieldsOf(data, size, 2);
    const QStringList words = fields[0].split(u' ', Qt::SkipEmptyParts);
    const double lineLength = setting(words, 0, 0, 200);
    const int lastLineIn = int(setting(words, 1, -1, 60));
    const double width = setting(words, 2, 0, 30);
    const QString& text = fields[1];

    // As PrintWrappedText measures a line: up to its last character that is not a space.
    const auto fits = [&](const QString& line) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        return writer->TextWidth(line.left(end), QStringLiteral("Fnt1"), 10) <= width;
    };
    int lastLine = lastLineIn;
    const QStringList lines = width > 0 ? WrapLines(text, lineLength, lastLine, fits)
                                        : WrapLines(text, lineLength, lastLine);

    FUZZ_REQUIRE(!lines.isEmpty());
    const qsizetype longest = std::max<qsizetype>(std::lround(lineLength), 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool ellipsis = i == lines.size() - 1 && lines[i].endsWith(QChar(0x2026));
        FUZZ_REQUIRE(characters(lines[i]) <= longest + (ellipsis ? 1 : 0));
        if (width > 0)
            FUZZ_REQUIRE(fits(lines[i]) || characters(lines[i].trimmed()) <= 1);
    }
    if (lastLineIn <= 0) {
        // Every line printed: no character of the text is lost, only spaces move.
        FUZZ_REQUIRE(lines.size() == lastLine + 1);
        const QString shown = lines.join(QString()).remove(u' ');
        const QString typed = TextOf(text).remove(u' ');
        FUZZ_REQUIRE(shown.toUcs4() == typed.toUcs4());
    }
    return 0;
}
