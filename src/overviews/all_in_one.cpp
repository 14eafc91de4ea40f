/*
 * Builds the plain text of what is due on a given day from the record files of the earlier
 * releases, and collects the categories used in them. The public functions choose the sections;
 * WriteEntryBlocks and WriteTaskBlocks walk a folder through ForEachLegacyRecord, test each record
 * against the day and append a block for those that pass. Lines are read by index, so a length
 * check goes before each step that does so. The first error ends a text and is kept in its
 * failure, beside the lines already written.
 */
#include "overviews/all_in_one.h"

#include "import/legacy_files.h"
#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <functional>

namespace plendra {

namespace {

// Lines of a legacy calendar entry file.
constexpr std::size_t kDate = 0, kCategory = 1, kPlace = 2, kText = 3, kStart = 4, kEnd = 5,
                      kSignalHour = 7, kSignalMinute = 8, kSignalOn = 10, kWeekday = 11;
// Lines of a legacy task file.
constexpr std::size_t kDone = 0, kPriority = 1, kTaskText = 2, kDueDay = 6, kDueMonth = 7,
                      kDueYear = 8;

const std::string kSectionRule(35, '-');
// The fixed texts are converted once to Cp1251, because they are compared byte for byte with lines
// of the record files.
const std::string kYes = Cp1251FromUtf8("Да");
const std::string kNo = Cp1251FromUtf8("Нет");
const std::string kHigh = Cp1251FromUtf8("1.Высокий");
const std::string kNormal = Cp1251FromUtf8("2.Средний");
const std::string kLow = Cp1251FromUtf8("3.Низкий");
const std::string kBlockRule(20, '-');

// The section title in UTF-8.
std::string_view SectionTitle(LegacyCalendarKind kind) {
    switch (kind) {
        case LegacyCalendarKind::OneOff:
            return "Однократные:";
        case LegacyCalendarKind::Daily:
            return "Ежедневные:";
        case LegacyCalendarKind::Weekly:
            return "Еженедельные:";
        case LegacyCalendarKind::Monthly:
            return "Ежемесячные:";
        case LegacyCalendarKind::Yearly:
            return "Ежегодные:";
    }
    return "";
}

// Indexes lines without a check, so the caller first requires LinesOfDueCheck(kind) lines. A
// weekly entry whose day is no number is an error and ends the reading; a malformed date in the
// other kinds just does not match.
Result<bool> EntryDueToday(LegacyCalendarKind kind, const Lines& lines, CalendarDay today) {
    switch (kind) {
        case LegacyCalendarKind::Daily:
            return true;
        case LegacyCalendarKind::Weekly: {
            const Result<long long> day = ParseInteger(lines[kWeekday]);
            if (!day) {
                return day.Error();
            }
            return *day == today.day;
        }
        default:
            break;
    }
    // One date line serves three kinds, each using fewer of its parts. "05.3.2004" splits into
    // "05", "3" and "2004": as a one-off entry it is due on 5 March 2004 alone, as a yearly one on
    // 5 March of every year, as a monthly one on the 5th of every month.
    const std::array<std::string, 3> parts = DateParts(lines[kDate]);
    const bool day = DayOrMonthMatches(parts[0], today.day);
    switch (kind) {
        case LegacyCalendarKind::OneOff:
            return day && DayOrMonthMatches(parts[1], today.month) &&
                   YearMatches(parts[2], today.year);
        case LegacyCalendarKind::Monthly:
            return day;
        case LegacyCalendarKind::Yearly:
            return day && DayOrMonthMatches(parts[1], today.month);
        default:
            return false;
    }
}

// Needs at least kSignalMinute + 1 lines; it does not check the count itself.
bool HasSignal(const Lines& lines) {
    return !lines[kSignalHour].empty() && !lines[kSignalMinute].empty();
}

// The lines the due check of kind reads: the date line, or the day of the month of a weekly
// entry; a daily entry is always due.
std::size_t LinesOfDueCheck(LegacyCalendarKind kind) {
    // Has to stay in step with EntryDueToday: a line read there but not counted here could lie
    // past the end of a short file.
    switch (kind) {
        case LegacyCalendarKind::Daily:
            return 0;
        case LegacyCalendarKind::Weekly:
            return kWeekday + 1;
        default:
            return kDate + 1;
    }
}

// The lines the block of a due entry reads: up to the signal minute, and the signal switch when
// there is a signal.
std::size_t LinesOfBlock(const Lines& lines) {
    const std::size_t count = kSignalMinute + 1;
    return lines.size() >= count && HasSignal(lines) ? kSignalOn + 1 : count;
}

void WriteEntryBlock(Lines& out, LegacyCalendarKind kind, const Lines& lines) {
    std::string dateLine;
    if (kind == LegacyCalendarKind::Daily) {
        dateLine = lines[kDate];
    } else {
        // Rebuilt from its parts, the date gets both full stops even when a part is missing: "5.3"
        // is shown as "5.3.". A daily entry's line is shown as it stands.
        const std::array<std::string, 3> parts = DateParts(lines[kDate]);
        dateLine = parts[0] + "." + parts[1] + "." + parts[2];
    }
    if (!lines[kCategory].empty()) {
        dateLine.append(" - ").append(lines[kCategory]);
    }
    out.push_back(std::move(dateLine));
    // An entry without both times gets no time line.
    if (!lines[kStart].empty() && !lines[kEnd].empty()) {
        // With place "Office", start "10:00" and end "11:30" the line reads "(Office, 10:00 -
        // 11:30)". The place is shown here or not at all, so an entry lacking a time shows no
        // place either.
        std::string timeLine = "(";
        if (!lines[kPlace].empty()) {
            timeLine.append(lines[kPlace]).append(", ");
        }
        timeLine.append(lines[kStart]).append(" - ").append(lines[kEnd]).append(")");
        out.push_back(std::move(timeLine));
    }
    if (HasSignal(lines) && (lines[kSignalOn] == kYes || lines[kSignalOn] == kNo)) {
        out.push_back(Cp1251FromUtf8("Сигнал: ") + lines[kSignalHour] + ":" + lines[kSignalMinute] +
                      Cp1251FromUtf8(lines[kSignalOn] == kYes ? " (Вкл.)" : " (Откл.)"));
    }
    out.push_back(lines[kText]);
    out.push_back(kBlockRule);
}

// The blocks of kind's due entries (of category, when one is given), in list order.
Result<void> WriteEntryBlocks(Lines& out, const std::filesystem::path& base, CalendarDay today,
                              LegacyCalendarKind kind,
                              std::optional<std::string_view> category = std::nullopt) {
    const std::filesystem::path folder = LegacyCalendarFolder(base, kind);
    return ForEachLegacyRecord(
        folder, kLegacyRecordExtension, [&](const LegacyRecord& record) -> Result<void> {
            const Lines& lines = record.lines;
            // Each step needs only the lines it reads: an entry that is not due may be short.
            const auto require = [&](std::size_t count) {
                return RequireLines(record, folder, kLegacyRecordExtension, count);
            };
            if (const Result<void> read = require(LinesOfDueCheck(kind)); !read) {
                return read;
            }
            const Result<bool> due = EntryDueToday(kind, lines, today);
            if (!due) {
                return due.Error();
            }
            if (!*due) {
                return {};
            }
            // Returning an empty result passes over this record and lets the walk go on; an error
            // would end it. The category is compared as bytes, so it has to come in the encoding
            // of the files.
            if (category) {
                if (const Result<void> read = require(kCategory + 1); !read) {
                    return read;
                }
                if (lines[kCategory] != *category) {
                    return {};
                }
            }
            if (const Result<void> read = require(LinesOfBlock(lines)); !read) {
                return read;
            }
            WriteEntryBlock(out, kind, lines);
            return {};
        });
}

void WriteSectionTitle(Lines& out, std::string_view titleUtf8) {
    out.push_back(kSectionRule);
    out.push_back(Cp1251FromUtf8(titleUtf8));
    out.push_back(kSectionRule);
}

Result<void> WriteCalendarSection(Lines& out, const std::filesystem::path& base, CalendarDay today,
                                  LegacyCalendarKind kind) {
    // The title goes out before the folder is read, so a kind with nothing due, or whose list
    // cannot be read, still shows its heading.
    WriteSectionTitle(out, SectionTitle(kind));
    return WriteEntryBlocks(out, base, today, kind);
}

std::optional<long long> Decimal(std::string_view text) {
    // The digit test turns away signs and blanks before the parser sees them: "05" goes on, while
    // "-5", " 5" and an empty part give nothing.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return TryParseInteger(text);
}

Result<void> WriteTaskBlocks(Lines& out, const std::filesystem::path& base, CalendarDay today,
                             TaskSelection selection) {
    const std::filesystem::path folder = LegacyTasksFolder(base);
    return ForEachLegacyRecord(
        folder, kLegacyTaskExtension, [&](const LegacyRecord& record) -> Result<void> {
            const Lines& lines = record.lines;
            // Only the done line is required at first, so a finished task may be shorter than the
            // 9 lines an open one needs.
            if (const Result<void> read =
                    RequireLines(record, folder, kLegacyTaskExtension, kDone + 1);
                !read) {
                return read;
            }
            // Anything but the exact word for "no" counts as done, an empty line included.
            if (lines[kDone] != kNo) {
                return {};
            }
            if (const Result<void> whole =
                    RequireLines(record, folder, kLegacyTaskExtension, kDueYear + 1);
                !whole) {
                return whole;
            }
            const std::string& priority = lines[kPriority];
            const std::string& day = lines[kDueDay];
            const std::string& month = lines[kDueMonth];
            const std::string& year = lines[kDueYear];
            // Compared as text, unlike the overdue test below, which compares numbers: a day
            // written "005" is not due on the 5th, yet can become overdue.
            const bool dueToday = DayOrMonthMatches(day, today.day) &&
                                  DayOrMonthMatches(month, today.month) &&
                                  YearMatches(year, today.year);
            // A due date with a part that is no decimal number is never overdue.
            const std::optional<long long> d = Decimal(day), m = Decimal(month), y = Decimal(year);
            const bool overdue = d && m && y && IsPastDay({*d, *m, *y}, today);
            bool shown = false;
            // The three priority choices show tasks due today and leave out those that are merely
            // overdue; the priority has to equal the stored text in full, digit included.
            switch (selection) {
                case TaskSelection::DueOrOverdue:
                    shown = dueToday || overdue;
                    break;
                case TaskSelection::Overdue:
                    shown = overdue;
                    break;
                case TaskSelection::High:
                    shown = dueToday && priority == kHigh;
                    break;
                case TaskSelection::Normal:
                    shown = dueToday && priority == kNormal;
                    break;
                case TaskSelection::Low:
                    shown = dueToday && priority == kLow;
                    break;
            }
            if (!shown) {
                return {};
            }
            out.push_back(Cp1251FromUtf8("Приоритет: ") + priority);
            out.push_back(lines[kTaskText]);
            out.push_back(Cp1251FromUtf8("Срок: ") + day + "." + month + "." + year +
                          (overdue ? Cp1251FromUtf8(" (Просрочено!)") : ""));
            out.push_back(kBlockRule);
            return {};
        });
}

// The text one writer builds, with its failure.
AllInOneText Build(const std::function<Result<void>(Lines&)>& write) {
    // Lines written before a failure stay in the text, so the caller gets both.
    AllInOneText text;
    if (const Result<void> written = write(text.lines); !written) {
        text.failure = written.Error();
    }
    return text;
}

AllInOneText CalendarSections(const std::filesystem::path& base, CalendarDay today,
                              AllInOneText text = {}) {
    for (const LegacyCalendarKind kind : kLegacyCalendarKinds) {
        // Tested at the top, so that a failure already in the text handed in also keeps sections
        // from being added.
        if (text.failure) {
            break;
        }
        if (const Result<void> written = WriteCalendarSection(text.lines, base, today, kind);
            !written) {
            text.failure = written.Error();
        }
    }
    return text;
}

}  // namespace

std::filesystem::path LegacyCalendarFolder(const std::filesystem::path& base,
                                           LegacyCalendarKind kind) {
    // The one-off folder is also the parent of the other four, and each kind's folder is read
    // through a list file of its own.
    const std::filesystem::path oneOff = LegacyOneOffFolder(base);
    switch (kind) {
        case LegacyCalendarKind::OneOff:
            return oneOff;
        case LegacyCalendarKind::Daily:
            return oneOff / "daily";
        case LegacyCalendarKind::Weekly:
            return oneOff / "weekly";
        case LegacyCalendarKind::Monthly:
            return oneOff / "monthly";
        case LegacyCalendarKind::Yearly:
            return oneOff / "yearly";
    }
    return oneOff;
}

bool DayOrMonthMatches(std::string_view part, long long value) {
    // Accepts the number plain or with one zero in front: 5 matches "5" and "05", and 12 matches
    // "12" and also "012". An empty part matches nothing.
    const std::string decimal = std::to_string(value);
    return part == decimal || part == "0" + decimal;
}

bool YearMatches(std::string_view part, long long value) {
    // The year has to be written in full: "04" does not match 2004.
    return part == std::to_string(value);
}

AllInOneText AllInOneOnShow(const std::filesystem::path& base, CalendarDay today) {
    // Tasks follow only when every calendar section was read; after a failure even their title is
    // left out.
    AllInOneText text = CalendarSections(base, today);
    if (!text.failure) {
        WriteSectionTitle(text.lines, "Дела:");
        if (const Result<void> written =
                WriteTaskBlocks(text.lines, base, today, TaskSelection::DueOrOverdue);
            !written) {
            text.failure = written.Error();
        }
    }
    return text;
}

AllInOneText AllInOneCalendar(const std::filesystem::path& base, CalendarDay today,
                              std::optional<LegacyCalendarKind> kind) {
    if (!kind) {
        return CalendarSections(base, today);
    }
    return Build([&](Lines& out) { return WriteCalendarSection(out, base, today, *kind); });
}

AllInOneText AllInOneCategory(const std::filesystem::path& base, CalendarDay today,
                              std::string_view category) {
    // Unlike the calendar view this writes no section titles: blocks of the kinds follow one
    // another directly. A failure in one kind ends the text, and the later kinds are not read.
    AllInOneText text;
    for (const LegacyCalendarKind kind : kLegacyCalendarKinds) {
        if (const Result<void> written = WriteEntryBlocks(text.lines, base, today, kind, category);
            !written) {
            text.failure = written.Error();
            break;
        }
    }
    return text;
}

AllInOneText AllInOneTasks(const std::filesystem::path& base, CalendarDay today,
                           TaskSelection selection) {
    return Build([&](Lines& out) { return WriteTaskBlocks(out, base, today, selection); });
}

Lines LegacyCategories(const std::filesystem::path& base) {
    Lines categories;
    // The result of the walk is dropped on purpose: a folder that cannot be read, or breaks off at
    // a bad file, contributes what came before, and the next kind is still read.
    for (const LegacyCalendarKind kind : kLegacyCalendarKinds) {
        (void)ForEachLegacyRecord(
            LegacyCalendarFolder(base, kind), kLegacyRecordExtension,
            [&](const LegacyRecord& record) {
                // A record too short to have a category is passed over instead of ending the walk.
                // The search keeps each category once, in the order first met.
                if (record.lines.size() > kCategory) {
                    const std::string& category = record.lines[kCategory];
                    if (!category.empty() && std::find(categories.begin(), categories.end(),
                                                       category) == categories.end()) {
                        categories.push_back(category);
                    }
                }
                return Result<void>();
            });
    }
    return categories;
}

}  // namespace plendra
