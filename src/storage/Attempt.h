#pragma once

#include "storage/DbError.h"

#include <optional>
#include <utility>

// Runs one step of a command. Most commands go on past a step whose database call fails;
// the caught error is handed back so that a caller can skip the step or decide by its number.
template <typename Step> std::optional<DbError> attempt(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return std::nullopt;
    } catch (const DbError& error) {
        return error;
    }
}
