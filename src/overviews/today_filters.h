#pragma once

#include "records/calendar_day.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The filters of the Today window, texts in Windows-1251. A filter whose box is not ticked is
// empty (or false); the hour texts are read whether or not the range box is ticked.
struct TodayFilters {
    std::optional<std::string> priority;  // keep tasks of this priority text
    bool onlyOverdue = false;             // keep tasks due strictly before the viewed day
    std::optional<std::string> category;  // keep entries of this category
    std::optional<std::string> place;     // keep entries of this place
    std::optional<std::string> repeat;    // keep entries of the repeat rule named by this text
    bool hourRange = false;               // keep entries that touch fromHour to toHour
    std::string fromHour;
    std::string toHour;
    bool signalOn = false;  // keep entries whose signal is switched on
};

// The repeat rule texts of the Today window, in their order: "Без повтора", "Ежедневный",
// "Еженедельный", "Ежемесячный", "Ежегодный" (Windows-1251).
extern const std::array<std::string, 5> kTodayRepeatTexts;

// The repeat code ("n", "d", "w", "m", "y") a repeat rule text names; none for any other text.
std::optional<std::string_view> RepeatCodeOfText(std::string_view text);

// An hour typed into the range edits: a value above 24 becomes "24"; other texts stay.
std::string CappedHour(std::string_view typed);

// The rows of the Today list for the viewed day, each "Календарь" or "Задача", the entry's
// text or the task's comment, and the record number (Windows-1251), calendar entries first,
// each kind in database order:
// - calendar entries whose next-signal date is the viewed day, daily entries, monthly entries
//   on their day of the month and yearly entries on their day and month, narrowed by the
//   category, place, repeat, hour range and signal filters;
// - tasks due on or before the viewed day, done or not, narrowed by the priority and overdue
//   filters.
// Refusals: "Ошибка промежутка времени: час начала больше или совпадает с часом окончания."
// when both hours are given and the first is not below the second (even with the range filter
// off), "Поля промежутка времени не заполнены." when the range filter is on and an hour is
// missing. A stored date or time that is no number is a failure. Blocks that are not whole
// (cut off by the end of the text) are passed over, as the lists pass them over.
Result<RecordRows> RunTodayFilters(const DatabaseText& text, CalendarDay viewed,
                                   const TodayFilters& filters);

}  // namespace plendra
