// The recordset's classification of a statement: read when its rows are needed, or run at
// once; and whether it reads one of the program's tables whole.
#include "FuzzSupport.h"

#include "storage/StatementKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& statement : textsOf(data, size)) {
        const bool later = runsLater(statement);
        auto wholeRead = [&](const TableDef& table) {
            // A statement that reads a table whole is a SELECT, and so is run later.
            FUZZ_REQUIRE(!readsWholeTable(statement, table) || later);
        };
        wholeRead(Schema::accountTable());
        for (const TableDef& table : Schema::dealerTables())
            wholeRead(table);
    }
    return 0;
}
