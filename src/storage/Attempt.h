#pragma once

#include "storage/DbError.h"
#include "storage/DbTransaction.h"

#include <optional>
#include <utility>

// Runs one step of a command. Most commands go on past a step whose database call fails;
// the caught error is handed back so that a caller can skip the step or decide by its number.
// Inside a transaction a failed step is undone alone (a savepoint), so the transaction can go on
// with the next step: on PostgreSQL one failed statement would otherwise abort all of it.
template <typename Step> std::optional<DbError> attempt(Step&& step)
{
    try {
        DbStep mark;
        try {
            std::forward<Step>(step)();
        } catch (const DbError& error) {
            mark.undo();
            return error;
        }
        mark.keep();
        return std::nullopt;
    } catch (const DbError& error) {
        return error;
    }
}
