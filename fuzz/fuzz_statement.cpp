// The recordset's classification of a statement: read when its rows are needed, or run at
// once; and which table, if any, it reads whole.
#include "FuzzSupport.h"

#include "storage/StatementKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& statement : textsOf(data, size)) {
        const StatementKind kind = classifyStatement(statement);
        // A statement that reads a table whole is a SELECT, and so is run later.
        FUZZ_REQUIRE(kind.wholeTable.isEmpty() || kind.plainRead);
        // The table it names is a plain name, as the statement wrote it.
        FUZZ_REQUIRE(!kind.wholeTable.contains(u'"') && !kind.wholeTable.contains(u' '));
    }
    return 0;
}
