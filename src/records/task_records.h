#pragma once

#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A task block: "<todo>", number, priority, comment, due day, month, year (digits as typed),
// done flag "0"/"1", "</todo>".
// The lines of a task block, counted from its tag line "<todo>".
namespace task_line {
inline constexpr std::size_t kNumber = 1;
inline constexpr std::size_t kPriority = 2;
inline constexpr std::size_t kComment = 3;
inline constexpr std::size_t kDay = 4;
inline constexpr std::size_t kMonth = 5;
inline constexpr std::size_t kYear = 6;
inline constexpr std::size_t kDone = 7;
}  // namespace task_line

struct TaskContent {
    std::string priority;
    std::string comment;
    std::string day;
    std::string month;
    std::string year;
    std::string done;
};

// The task of the whole task block at tagLine (see ForEachWholeRecord).
TaskContent ReadTask(const DatabaseText& text, std::size_t tagLine);
// The task of a whole block's lines, its tag line first.
TaskContent TaskOfBlock(std::span<const std::string_view> block);

// The priority item texts of the task editor, in their order (Windows-1251).
extern const std::array<std::string, 3> kTaskPriorities;

// The editor's priority item for a stored priority line: the first item the line starts with;
// none when it starts with none of them.
std::optional<int> TaskPriorityIndex(std::string_view storedPriority);

// Rows of the tasks list: open tasks of priority 1, 2, 3, then done tasks of priority 1, 2, 3,
// each group in database order. Cells: priority, "Нет"/"Да", comment, day.month.year; tasks
// with another priority or flag text are not listed.
RecordRows TaskRows(const DatabaseText& text);
// The column of those rows that says whether the task is done, and its text for a done task.
inline constexpr int kTaskDoneColumn = 1;
extern const std::string kTaskDoneText;

// The first task with number, none when there is none; an error for a broken block on the way.
Result<std::optional<TaskContent>> FindTask(const DatabaseText& text, RecordNumber number);

// Removes every task block with number; how many were removed.
Result<int> DeleteTask(DatabaseText& text, RecordNumber number);

// Switches the done flag of every task with number between "0" and "1" (another value stays);
// how many tasks were found. Nothing changes on an error.
Result<int> ToggleTaskDone(DatabaseText& text, RecordNumber number);

// The open tasks (done flag "0") due before today, their due date compared as integers; a task
// whose date is no number is not counted.
int CountOverdueTasks(const DatabaseText& text, CalendarDay today);

// The field whose text changed and started the correction.
enum class DateField { Day, Month, Year };

struct TypedDate {
    std::string day;
    std::string month;
    std::string year;
};

// The task editor's automatic correction of day and month after day, month or year changed: a
// day above 31 becomes "31" and a month above 12 becomes "12" (each only when it changed
// itself); then a day beyond the length of the month (by its value: "02" is February) becomes
// the month's last day, February having 28 days once the year is typed in full (four digits)
// and is no leap year. Nothing is ever raised, and the year is never changed.
TypedDate CorrectDayAndMonth(const TypedDate& typed, DateField changed);

// The editor's checks in their order: "Приоритет не задан.", "Отсутствует комментарий.",
// "Дата выполнения задана не полностью.", "Дата выполнения уже прошла." (today is accepted).
Result<void> ValidateTask(const TaskContent& task, bool priorityChosen, CalendarDay today);

// The first three checks of ValidateTask, and the conversion error of a date line that is no
// number, without the check against today: for tasks that come from outside the editor (an
// import), which may be overdue or done long ago.
Result<void> ValidateTaskFields(const TaskContent& task, bool priorityChosen);

// The lines of a task block between the number and the closing tag, in order.
Lines TaskFields(const TaskContent& task);

// Appends the task as not done, or replaces the edited one (which is then not done either);
// the new record number.
Result<RecordNumber> SaveTask(DatabaseText& text, std::optional<RecordNumber> edited,
                              const TaskContent& task, const std::filesystem::path& counterBase);

}  // namespace plendra
