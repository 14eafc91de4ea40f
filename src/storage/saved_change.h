#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace plendra {

// Writes the database text to the user's file (SaveDatabase with the user and folder bound).
using DatabaseSaver = std::function<Result<void>(const DatabaseText&)>;

namespace detail {
template <typename R>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};
}  // namespace detail

// Every command that changes the database text goes through here: change edits the text (and
// returns a Result), then save writes it. The change is kept only when both succeeded; on any
// error the text is exactly as before and the error is returned ("Ошибка!" for a failed save).
// The edits are undone from what they replaced, never from a copy of the whole text.
template <typename Change>
auto ChangeAndSave(DatabaseText& text, const DatabaseSaver& save, Change&& change)
    -> std::invoke_result_t<Change, DatabaseText&> {
    using Outcome = std::invoke_result_t<Change, DatabaseText&>;
    static_assert(detail::IsResult<Outcome>::value, "a change returns a Result");
    text.BeginChange();
    try {
        Outcome outcome = std::forward<Change>(change)(text);
        if (!outcome) {
            text.UndoChange();
            return outcome;
        }
        if (const Result<void> saved = save(text); !saved) {
            text.UndoChange();
            return saved.Error();
        }
        text.KeepChange();
        return outcome;
    } catch (...) {
        text.UndoChange();
        throw;
    }
}

}  // namespace plendra
