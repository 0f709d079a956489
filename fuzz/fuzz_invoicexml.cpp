// A file of the document folder read back as an invoice (a backup restored leaves documents the
// database does not know): any bytes as the file. A document read is written again as this
// program writes it, and that reads back to the same number, date and total: what the read-back
// stores, so that a number is never issued twice.
#include "FuzzSupport.h"

#include "core/sales/Invoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<InvoiceDocument> read = ReadInvoiceXml(bytesOf(data, size));
    if (!read)
        return 0;
    FUZZ_REQUIRE(read->date.isValid());
    const std::optional<InvoiceDocument> again = ReadInvoiceXml(InvoiceXml(*read));
    FUZZ_REQUIRE(again.has_value());
    FUZZ_REQUIRE(again->date == read->date);
    FUZZ_REQUIRE(CentsText(again->amounts.total) == CentsText(read->amounts.total));
    const auto number = [](const InvoiceDocument& d) { return d.number.section(u'/', 0, 0).toLongLong(); };
    FUZZ_REQUIRE(number(*again) == number(*read));
    return 0;
}
