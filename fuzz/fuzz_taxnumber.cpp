// Fiscal codes and VAT numbers as typed into the client boxes.
#include "FuzzSupport.h"

#include "core/clients/TaxNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& text : textsOf(data, size)) {
        TaxNumberWarning(text);
        FiscalCodeWarning(text);
        const qint16 expected = FiscalCodeWrong(text);
        if (expected == 0 || text.size() < 16)
            continue;
        // The check letter does not count towards itself: put in its place, it passes.
        QString corrected = text;
        corrected[15] = QChar(char16_t(expected));
        FUZZ_REQUIRE(FiscalCodeWrong(corrected) == 0);
    }
    return 0;
}
