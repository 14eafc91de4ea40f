/*
 * Builds the labels and entry lines for today and the days after it from the one-off legacy
 * entries. The entries are first read into memory in list order, up to the first failure; then the
 * days are walked one by one and each is compared with every entry read. A failure travels beside
 * the partial result instead of replacing it, so the entries read before it still count.
 */
#include "overviews/next_days.h"

#include "import/legacy_files.h"
#include "overviews/all_in_one.h"
#include "storage/integer_text.h"

namespace plendra {

namespace {

constexpr std::size_t kDate = 0;
constexpr std::size_t kText = 3;

struct LegacyOneOff {
    CalendarDay date;
    std::string text;
};

// The one-off legacy entries with their dates as integers, in list order, up to the first
// failure.
struct OneOffs {
    std::vector<LegacyOneOff> entries;
    std::optional<Error> failure;
};

OneOffs ReadOneOffs(const std::filesystem::path& base) {
    OneOffs read;
    const std::filesystem::path folder = LegacyCalendarFolder(base, LegacyCalendarKind::OneOff);
    const Result<void> visited =
        ForEachLegacyRecord(folder, kLegacyRecordExtension, [&](const LegacyRecord& record) {
            // Only the date line is required: a record that ends before its text is kept with an
            // empty text.
            if (const Result<void> whole =
                    RequireLines(record, folder, kLegacyRecordExtension, kDate + 1);
                !whole) {
                return whole;
            }
            const std::array<std::string, 3> parts = DateParts(record.lines[kDate]);
            long long values[3] = {};
            for (std::size_t i = 0; i < 3; ++i) {
                // The parts are taken in the order day, month, year; one that is no integer fails
                // the record before anything of it is added.
                const Result<long long> value = ParseInteger(parts[i]);
                if (!value) {
                    return Result<void>(value.Error());
                }
                values[i] = *value;
            }
            const bool hasText = record.lines.size() > kText;
            read.entries.push_back(
                {{values[0], values[1], values[2]}, hasText ? record.lines[kText] : std::string()});
            return Result<void>();
        });
    if (!visited) {
        read.failure = visited.Error();
    }
    return read;
}

bool SameDay(CalendarDay a, CalendarDay b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

}  // namespace

CalendarDay NextCalendarDay(CalendarDay day) {
    // From 31.12.2023 the day becomes 32, past the month's 31, so it turns to 1; the month becomes
    // 13 and turns to 1, and the year becomes 2024.
    if (++day.day > DaysInMonth(day.month, day.year)) {
        day.day = 1;
        if (++day.month > 12) {
            day.month = 1;
            ++day.year;
        }
    }
    return day;
}

NextDays ReadNextDays(const std::filesystem::path& base, CalendarDay today) {
    NextDays next;
    // The folder is read once: the labels are all compared with the same entries.
    const OneOffs oneOffs = ReadOneOffs(base);
    CalendarDay day = today;
    // The day moves on only after its label is made, so the first label is today itself.
    for (int k = 0; k < kNextDaysCount; ++k, day = NextCalendarDay(day)) {
        DayLabel label{day.day, false};
        for (const LegacyOneOff& entry : oneOffs.entries) {
            if (SameDay(entry.date, day)) {
                label.marked = true;
                next.entries.push_back(std::to_string(day.day) + "." + std::to_string(day.month) +
                                       "." + std::to_string(day.year) + ": " + entry.text);
            }
        }
        next.labels.push_back(label);
        // Each label goes through the whole folder, so the first meets the failure, marked by
        // the entries before it.
        if (oneOffs.failure) {
            next.failure = oneOffs.failure;
            return next;
        }
    }
    return next;
}

}  // namespace plendra
