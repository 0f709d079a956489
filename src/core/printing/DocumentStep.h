#pragma once

#include "core/printing/PdfWriter.h"
#include "storage/DbError.h"

#include <utility>

// Runs one step of a printed document. A step whose database read or drawing call fails is
// left out and the document goes on with the next; true when the step ran to its end.
template <typename Step> bool DocumentStep(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DbError&) {
    } catch (const PrintError&) {}
    return false;
}
