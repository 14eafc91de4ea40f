#include "records/task_records.h"

#include "records/record_reading.h"
#include "records/record_save.h"
#include "storage/integer_text.h"

#include <algorithm>

namespace plendra {

// "Да" in Windows-1251.
const std::string kTaskDoneText = "\xC4\xE0";

// "1.Высокий", "2.Средний", "3.Низкий" in Windows-1251.
const std::array<std::string, 3> kTaskPriorities = {"1.\xC2\xFB\xF1\xEE\xEA\xE8\xE9",
                                                    "2.\xD1\xF0\xE5\xE4\xED\xE8\xE9",
                                                    "3.\xCD\xE8\xE7\xEA\xE8\xE9"};

namespace {

constexpr std::size_t kPriorityOffset = task_line::kPriority;
constexpr std::size_t kCommentOffset = task_line::kComment;
constexpr std::size_t kDayOffset = task_line::kDay;
constexpr std::size_t kMonthOffset = task_line::kMonth;
constexpr std::size_t kYearOffset = task_line::kYear;
constexpr std::size_t kDoneOffset = task_line::kDone;

const std::string kNotDone = "0";
const std::string kDone = "1";
// "Нет" in Windows-1251.
const std::string kNoText = "\xCD\xE5\xF2";

// The task whose block's line at offset is at(offset).
template <typename LineAt>
TaskContent TaskOf(const LineAt& at) {
    return {std::string(at(kPriorityOffset)), std::string(at(kCommentOffset)),
            std::string(at(kDayOffset)),      std::string(at(kMonthOffset)),
            std::string(at(kYearOffset)),     std::string(at(kDoneOffset))};
}

TaskContent TaskAt(TextLines lines, std::size_t tagLine, std::size_t /*length*/) {
    return TaskOf([&](std::size_t offset) { return lines[tagLine + offset]; });
}

// An empty field has no value, so the date correction leaves a half-typed date alone.
std::optional<long long> Value(const std::string& digits) {
    return digits.empty() ? std::nullopt : TryParseInteger(digits);
}

// A year field holds a year once its four digits are typed: on the way to 2024 it holds 202,
// which must not cut a 29 February.
constexpr std::size_t kYearDigits = 4;
// Stands for a year not typed in full: February keeps its 29th.
constexpr long long kYearNotTyped = 0;

}  // namespace

TaskContent ReadTask(const DatabaseText& text, std::size_t tagLine) {
    return TaskAt(text.Lines(), tagLine, 0);
}

TaskContent TaskOfBlock(std::span<const std::string_view> block) {
    return TaskOf([&](std::size_t offset) { return block[offset]; });
}

// Matches by prefix, whereas TaskRows wants the whole line to be equal: a stored item text with
// something after it still selects its item here but gets no row there.
std::optional<int> TaskPriorityIndex(std::string_view storedPriority) {
    return ItemStartingLine(storedPriority, kTaskPriorities);
}

RecordRows TaskRows(const DatabaseText& text) {
    // Groups in list order: open tasks by priority, then done tasks by priority.
    std::array<RecordRows, 6> groups;
    const TextLines lines = text.Lines();
    ForEachWholeRecordFetchedAhead(
        text, RecordKind::Task, TagsOf(RecordKind::Task).fixedLength,
        [&](std::size_t tagLine, std::size_t) {
            const std::string_view stored = lines[tagLine + kPriorityOffset];
            const std::string_view done = lines[tagLine + kDoneOffset];
            const auto priority = std::find(kTaskPriorities.begin(), kTaskPriorities.end(), stored);
            if (priority == kTaskPriorities.end() || (done != kNotDone && done != kDone)) {
                return;
            }
            RecordRows& group =
                groups[std::size_t(priority - kTaskPriorities.begin()) + (done == kDone ? 3 : 0)];
            group.AddToCell(stored);
            group.EndCell();
            group.AddToCell(done == kNotDone ? kNoText : kTaskDoneText);
            group.EndCell();
            group.AddToCell(lines[tagLine + kCommentOffset]);
            group.EndCell();
            group.AddToCell(lines[tagLine + kDayOffset]);
            group.AddToCell(".");
            group.AddToCell(lines[tagLine + kMonthOffset]);
            group.AddToCell(".");
            group.AddToCell(lines[tagLine + kYearOffset]);
            group.EndCell();
            group.EndRow(lines[tagLine + 1]);
        });
    RecordRows rows;
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const RecordRows& group : groups) {
        count += group.size();
        bytes += group.Text().size();
    }
    rows.Reserve(count, 4, bytes);
    for (const RecordRows& group : groups) {
        rows.Append(group);
    }
    return rows;
}

Result<std::optional<TaskContent>> FindTask(const DatabaseText& text, RecordNumber number) {
    return FindContent(text, RecordKind::Task, number, TaskAt);
}

Result<int> DeleteTask(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Task, number);
}

// Works in two passes: the first collects the tag lines and checks the blocks, the second writes.
// An error found late in the text therefore comes before any flag has been switched.
Result<int> ToggleTaskDone(DatabaseText& text, RecordNumber number) {
    std::vector<std::size_t> found;
    std::optional<Error> failure;
    ForEachRecord(text, RecordKind::Task, [&](std::size_t tagLine) {
        // The visitor has no way to end the walk, so after the first error the remaining calls
        // return at once and that error is kept.
        if (failure) {
            return;
        }
        const Result<RecordNumber> blockNumber = RecordNumberAt(text, tagLine);
        if (!blockNumber) {
            failure = blockNumber.Error();
        } else if (*blockNumber == number) {
            // Only blocks with the wanted number have their length checked; a broken block with
            // another readable number does not stop the switch.
            if (const Result<std::size_t> length = BlockLength(text, RecordKind::Task, tagLine)) {
                found.push_back(tagLine);
            } else {
                failure = length.Error();
            }
        }
    });
    if (failure) {
        return *failure;
    }
    for (const std::size_t tagLine : found) {
        const std::string& done = text.Line(tagLine + kDoneOffset);
        if (done == kNotDone || done == kDone) {
            text.SetLine(tagLine + kDoneOffset, done == kNotDone ? kDone : kNotDone);
        }
    }
    // Counts the tasks found, including those whose flag was neither "0" nor "1" and stayed as it
    // was.
    return int(found.size());
}

int CountOverdueTasks(const DatabaseText& text, CalendarDay today) {
    int overdue = 0;
    ForEachWholeRecord(text, RecordKind::Task, [&](std::size_t tagLine, std::size_t) {
        const TaskContent task = ReadTask(text, tagLine);
        const std::optional<long long> day = Value(task.day);
        const std::optional<long long> month = Value(task.month);
        const std::optional<long long> year = Value(task.year);
        if (task.done == kNotDone && day && month && year &&
            IsPastDay({*day, *month, *year}, today)) {
            ++overdue;
        }
    });
    return overdue;
}

TypedDate CorrectDayAndMonth(const TypedDate& typed, DateField changed) {
    TypedDate date = typed;
    if (changed == DateField::Day) {
        if (const auto day = Value(date.day); day && *day >= 32) {
            date.day = "31";
        }
    } else if (changed == DateField::Month) {
        if (const auto month = Value(date.month); month && *month > 12) {
            date.month = "12";
        }
    }
    const auto day = Value(date.day);
    const auto month = Value(date.month);
    if (!day || !month || *month < 1 || *month > 12) {
        return date;
    }
    const std::optional<long long> year =
        date.year.size() == kYearDigits ? Value(date.year) : std::nullopt;
    const long long days = DaysInMonth(*month, year.value_or(kYearNotTyped));
    if (*day > days) {
        date.day = std::to_string(days);
    }
    return date;
}

Result<void> ValidateTask(const TaskContent& task, bool priorityChosen, CalendarDay today) {
    if (const Result<void> fields = ValidateTaskFields(task, priorityChosen); !fields) {
        return fields;
    }
    // The dereferences rely on ValidateTaskFields having parsed the same three texts successfully
    // just before; keep that check first.
    const CalendarDay due{*TryParseInteger(task.day), *TryParseInteger(task.month),
                          *TryParseInteger(task.year)};
    if (IsPastDay(due, today)) {
        return Refusal("Дата выполнения уже прошла.");
    }
    return {};
}

// Stops at the first failing check, so one message is given at a time. The priority is judged by
// priorityChosen alone, not by the text in task.
Result<void> ValidateTaskFields(const TaskContent& task, bool priorityChosen) {
    if (!priorityChosen) {
        return Refusal("Приоритет не задан.");
    }
    if (task.comment.empty()) {
        return Refusal("Отсутствует комментарий.");
    }
    if (task.day.empty() || task.month.empty() || task.year.empty()) {
        return Refusal("Дата выполнения задана не полностью.");
    }
    // Year is tried first: with both year and day unreadable, the message names the year's text.
    for (const std::string* digits : {&task.year, &task.month, &task.day}) {
        if (!TryParseInteger(*digits)) {
            return Refusal(NotAnIntegerMessage(*digits));
        }
    }
    return {};
}

Result<RecordNumber> SaveTask(DatabaseText& text, std::optional<RecordNumber> edited,
                              const TaskContent& task, const std::filesystem::path& counterBase) {
    // A copy, because the done flag is overwritten whatever the caller passed in.
    TaskContent written = task;
    written.done = kNotDone;
    return SaveRecord(text, RecordKind::Task, edited, TaskFields(written), counterBase);
}

// The order must follow task_line from kPriority to kDone, since TaskAt reads the lines back by
// those offsets. The number is not among them, as it comes from the counter.
Lines TaskFields(const TaskContent& task) {
    return {task.priority, task.comment, task.day, task.month, task.year, task.done};
}

}  // namespace plendra
