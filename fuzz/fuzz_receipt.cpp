// An exchange system's receipt as the dealer imports it: any bytes as the file. What is read
// back names a document file and is one of the three kinds, with error lines only on a rejection.
#include "FuzzSupport.h"

#include "core/sales/Receipts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Receipt> receipt = ReadReceipt(bytesOf(data, size));
    if (!receipt)
        return 0;
    FUZZ_REQUIRE(!receipt->fileName.isEmpty());
    FUZZ_REQUIRE(receipt->kind == QLatin1String("RC") || receipt->kind == QLatin1String("NS") ||
                 receipt->kind == QLatin1String("MC"));
    FUZZ_REQUIRE(receipt->date.isNull() || receipt->date.isValid());
    return 0;
}
