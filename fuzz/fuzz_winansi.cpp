// Any text turned into the Windows ANSI bytes of the PDF fonts.
#include "FuzzSupport.h"

#include "core/printing/WinAnsi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& text : textsOf(data, size)) {
        const QByteArray bytes = ToWinAnsi(text);
        // At least one byte for every character, a surrogate pair being one character: a letter
        // of another alphabet may take several ("Щ" is "SHCH").
        qsizetype pairs = 0;
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
                ++pairs, ++i;
        FUZZ_REQUIRE(bytes.size() >= text.size() - pairs);
        // No control character and none of the codes without a glyph.
        for (const char b : bytes) {
            const auto c = uchar(b);
            FUZZ_REQUIRE(c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D);
        }
    }
    return 0;
}
