/*
 * Checks which calendar entries and tasks RunTodayFilters lists for a viewed day, with and without
 * filters, and how typed repeat texts and hours are read. A test fills an EmptyDatabase through
 * AppendEntry and AppendTask and hands it to Listed, which runs the filters and shortens the rows
 * to names such as c1 and t2. The expected lists are compared in order, so they fix the sequence
 * of rows as well as their choice. Tests of error kinds and messages call RunTodayFilters
 * directly, because Listed counts an error as a test failure.
 */
#include "calendar/calendar_entry.h"
#include "overviews/today_filters.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"
#include "support/empty_database.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using test::EmptyDatabase;

// "Календарь" and "Задача" in Windows-1251.
const std::string kCalendarWord = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
const std::string kTaskWord = "\xC7\xE0\xE4\xE0\xF7\xE0";

// The fields of a calendar entry the Today list reads; the rest are left as a fresh entry has
// them.
struct Entry {
    // The default next-signal date is the day kViewed names, so an untouched Entry is listed and a
    // test sets just the fields it is about.
    std::string repeat = "n";
    std::string nextDay = "15";
    std::string nextMonth = "3";
    std::string nextYear = "2006";
    std::string startHour;
    std::string startMinute;
    std::string endHour;
    std::string category;
    std::string place;
    std::string signalOn = "0";
};

void AppendEntry(DatabaseText& text, RecordNumber number, const Entry& e) {
    // The entry date lies far from every viewed date: only the next-signal date counts.
    AppendRecord(text, RecordKind::Calendar, number,
                 {"1", "1", "2030", e.category, e.place, "entry " + std::to_string(number),
                  e.startHour, e.startMinute, e.endHour, "", e.repeat, "", "", e.signalOn,
                  e.nextDay, e.nextMonth, e.nextYear});
}

void AppendTask(DatabaseText& text, RecordNumber number, const std::string& day,
                const std::string& month, const std::string& year,
                const std::string& priority = kTaskPriorities[0], const std::string& done = "0") {
    // The block wants priority and text ahead of the date and the done mark after it, while the
    // helper takes the date first so that the other two can have defaults.
    AppendRecord(text, RecordKind::Task, number,
                 {priority, "task " + std::to_string(number), day, month, year, done});
}

constexpr CalendarDay kViewed{15, 3, 2006};

// The rows as "c<number>" for calendar rows and "t<number>" for task rows.
std::vector<std::string> Listed(const DatabaseText& text, const TodayFilters& filters = {},
                                CalendarDay viewed = kViewed) {
    const Result<RecordRows> rows = RunTodayFilters(text, viewed, filters);
    // A failed run is recorded here and gives an empty list, so a test that expects no rows cannot
    // pass by accident when the run ends in an error.
    EXPECT_TRUE(rows.Ok()) << (rows.Ok() ? "" : rows.Error().message);
    std::vector<std::string> listed;
    if (!rows) {
        return listed;
    }
    for (const RecordRow& row : rows->Copy()) {
        EXPECT_EQ(row.cells.size(), 3u);
        EXPECT_EQ(row.cells[2], row.number);
        // A first cell that is neither word becomes "?", which no expected list contains, so it
        // shows up as a difference.
        listed.push_back((row.cells[0] == kCalendarWord ? "c"
                          : row.cells[0] == kTaskWord   ? "t"
                                                        : "?") +
                         row.number);
    }
    return listed;
}

using Numbers = std::vector<std::string>;

// Against 15.3.2006 code n needs day, month and year to match, y the day and month, m the day
// alone, and d nothing. Entry 5 is weekly from 8.3.2006, exactly seven days earlier, and is still
// absent: a weekly entry counts on its stored next-signal date, as entry 6 shows.
TEST(TodayFilters, EntriesOccurByNextSignalDateAndRepeatCode) {
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {.repeat = "n"});  // that day
    AppendEntry(text, 2, {.repeat = "d", .nextDay = "1", .nextMonth = "1", .nextYear = "2000"});
    AppendEntry(text, 3, {.repeat = "m", .nextMonth = "1"});    // 15.1.2006
    AppendEntry(text, 4, {.repeat = "y", .nextYear = "2005"});  // 15.3.2005
    AppendEntry(text, 5, {.repeat = "w", .nextDay = "8"});      // 8.3.2006
    AppendEntry(text, 6, {.repeat = "w"});                      // its own date
    AppendEntry(text, 7, {.repeat = "n", .nextYear = "2005"});
    AppendEntry(text, 8, {.repeat = "m", .nextDay = "14"});
    AppendEntry(text, 9, {.repeat = "y", .nextMonth = "4", .nextYear = "2005"});
    // Stored digits are compared as integers.
    AppendEntry(text, 10, {.nextDay = "015", .nextMonth = "03"});
    // Whole numbers: 2^32 + 15 is no 15th, and 2^32 + 2006 no year 2006.
    AppendEntry(text, 11, {.repeat = "m", .nextDay = "4294967311"});
    // Cut to 32 bits, the day of entry 11 would become 15 and the year of this one 2006, and both
    // would be listed.
    AppendEntry(text, 12, {.nextYear = "4294969302"});
    EXPECT_EQ(Listed(text), (Numbers{"c1", "c2", "c3", "c4", "c6", "c10"}));

    // A daily entry occurs on any day, before its entry date as well.
    EXPECT_EQ(Listed(text, {}, {2, 2, 1990}), (Numbers{"c2"}));
}

// What one listing read of the text is kept for the next; each listing sees the text as it is.
TEST(TodayFilters, EachListingSeesTheTextAsItIsNow) {
    // Both records start one day off, the entry on the 14th and the task due on the 16th, so the
    // first listing is empty and any answer kept from it would be wrong after the edits.
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {.nextDay = "14"});
    AppendTask(text, 2, "16", "3", "2006");
    EXPECT_TRUE(Listed(text).empty());
    // The first star unwraps the Result, the second the optional inside it. SetLine replaces a
    // line in place, so both start indexes stay valid for the rest of the test.
    const std::size_t entry = **FindRecord(text, RecordKind::Calendar, 1);
    const std::size_t task = **FindRecord(text, RecordKind::Task, 2);
    text.SetLine(entry + calendar_line::kNextDay, "15");
    text.SetLine(task + task_line::kDay, "15");
    EXPECT_EQ(Listed(text), (Numbers{"c1", "t2"}));
    text.SetLine(entry + calendar_line::kRepeat, "d");
    EXPECT_EQ(Listed(text, {}, {1, 1, 2000}), (Numbers{"c1"}));

    // The bad year has to be reported while it stands, and both rows have to return after
    // UndoChange. Taking a change back therefore counts as a change of the text, just as SetLine
    // does.
    text.BeginChange();
    text.SetLine(task + task_line::kYear, "year");
    EXPECT_EQ(RunTodayFilters(text, kViewed, {}).Error().message, NotAnIntegerMessage("year"));
    text.UndoChange();
    EXPECT_EQ(Listed(text), (Numbers{"c1", "t2"}));
    EXPECT_TRUE(Listed(EmptyDatabase()).empty());
    EXPECT_EQ(Listed(text), (Numbers{"c1", "t2"}));
}

TEST(TodayFilters, RowsHoldKindTextAndNumberCalendarFirst) {
    DatabaseText text = EmptyDatabase();
    // The task goes in first, so the calendar row can lead the result only because of its kind,
    // not its place in the text.
    AppendTask(text, 3, "1", "3", "2006");
    AppendEntry(text, 4, {});
    const Result<RecordRows> rows = RunTodayFilters(text, kViewed, {});
    ASSERT_TRUE(rows.Ok());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].cells, (Lines{kCalendarWord, "entry 4", "4"}));
    EXPECT_EQ((*rows)[1].cells, (Lines{kTaskWord, "task 3", "3"}));
}

// The five entries share the viewed day as their next-signal date, so they occur under any of the
// repeat codes and whatever a case leaves out was dropped by its filter.
TEST(TodayFilters, CalendarFiltersKeepExactTexts) {
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {.category = "work", .place = "home", .signalOn = "1"});
    AppendEntry(text, 2, {.repeat = "d", .category = "Work", .place = "home "});
    AppendEntry(text, 3, {.repeat = "y", .category = "work", .signalOn = "1"});
    AppendEntry(text, 4, {.repeat = "m"});
    AppendEntry(text, 5, {.repeat = "w"});

    struct Case {
        TodayFilters filters;
        Numbers expected;
    };
    // A filter set to an empty text is not the same as an unset one: .category = "" keeps entries
    // 4 and 5, which have no category, while an unset category restricts nothing. Filters combine,
    // so "work" alone gives entries 1 and 3, and adding an empty place leaves entry 3.
    const Case cases[] = {
        {{.category = "work"}, {"c1", "c3"}},
        {{.category = ""}, {"c4", "c5"}},
        {{.place = "home"}, {"c1"}},
        {{.category = "work", .place = ""}, {"c3"}},
        {{.repeat = kTodayRepeatTexts[0]}, {"c1"}},
        {{.repeat = kTodayRepeatTexts[1]}, {"c2"}},
        {{.repeat = kTodayRepeatTexts[2]}, {"c5"}},
        {{.repeat = kTodayRepeatTexts[3]}, {"c4"}},
        {{.repeat = kTodayRepeatTexts[4]}, {"c3"}},
        // A typed text that names no rule keeps no entry, whatever the codes.
        {{.repeat = "n"}, {}},
        {{.repeat = kTodayRepeatTexts[0] + " "}, {}},
        {{.signalOn = true}, {"c1", "c3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(text, c.filters), c.expected);
    }
}

// With the range 9 to 12 both ends belong to it. Entry 1 ends in hour 9 and stays, entry 2 ends in
// hour 8 and goes; entry 3 starts at 12:00 and stays, entry 4 starts at 12:15 and goes. Tasks and
// entries without times pass through.
TEST(TodayFilters, HourRangeKeepsEntriesTouchingIt) {
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {.startHour = "8", .startMinute = "0", .endHour = "9"});    // 8:00-9:30
    AppendEntry(text, 2, {.startHour = "7", .startMinute = "0", .endHour = "8"});    // 7:00-8:59
    AppendEntry(text, 3, {.startHour = "12", .startMinute = "0", .endHour = "13"});  // 12:00-13:00
    AppendEntry(text, 4, {.startHour = "12", .startMinute = "15", .endHour = "13"});
    AppendEntry(text, 5, {.startHour = "13", .startMinute = "00", .endHour = "14"});
    AppendEntry(text, 6, {});
    // Without a start minute the entry counts as one without times.
    AppendEntry(text, 7, {.startHour = "20", .endHour = "21"});
    AppendEntry(text, 8, {.startHour = "10", .startMinute = "30", .endHour = "11"});
    AppendTask(text, 9, "15", "3", "2006");

    const TodayFilters range{.hourRange = true, .fromHour = "9", .toHour = "12"};
    EXPECT_EQ(Listed(text, range), (Numbers{"c1", "c3", "c6", "c7", "c8", "t9"}));
    // The hours alone filter nothing while the box is not ticked.
    EXPECT_EQ(Listed(text, {.fromHour = "9", .toHour = "12"}),
              (Numbers{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "t9"}));
}

TEST(TodayFilters, HourRangeErrorsStopTheRun) {
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {});
    AppendTask(text, 2, "1", "1", "2006");
    const std::string order =
        "Ошибка промежутка времени: час начала больше или совпадает с часом окончания.";
    const std::string missing = "Поля промежутка времени не заполнены.";

    struct Case {
        TodayFilters filters;
        std::string message;
    };
    // When both hours are given, the first must be the smaller, ticked or not. They compare as
    // numbers: "010" equals "10", and "12" to "9" is refused although "12" sorts before "9" as
    // text. An empty hour is an error only while the box is ticked.
    const Case cases[] = {
        {{.fromHour = "10", .toHour = "10"}, order},
        {{.hourRange = true, .fromHour = "10", .toHour = "10"}, order},
        {{.fromHour = "12", .toHour = "9"}, order},
        {{.fromHour = "010", .toHour = "10"}, order},
        {{.hourRange = true, .fromHour = "9"}, missing},
        {{.hourRange = true, .toHour = "9"}, missing},
        {{.hourRange = true}, missing},
    };
    for (const Case& c : cases) {
        const Result<RecordRows> rows = RunTodayFilters(text, kViewed, c.filters);
        ASSERT_FALSE(rows.Ok()) << c.filters.fromHour << "-" << c.filters.toHour;
        // Bad input from the user is a Refusal; stored numbers that cannot be read give a Failure
        // instead.
        EXPECT_EQ(rows.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(rows.Error().message, c.message);
    }
    // One hour given without the box ticked is no error.
    EXPECT_EQ(Listed(text, {.fromHour = "10"}), (Numbers{"c1", "t2"}));
}

TEST(TodayFilters, TasksDueByTheViewedDay) {
    // Year decides before month and month before day, without asking whether the date exists:
    // 31.2.2006 counts as earlier than 15.3.2006, and 15.4.2005 is overdue in spite of its later
    // month.
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 1, "15", "3", "2006");  // the viewed day
    AppendTask(text, 2, "16", "3", "2006");  // the next day
    AppendTask(text, 3, "31", "2", "2006");
    AppendTask(text, 4, "20", "12", "2005");
    AppendTask(text, 5, "1", "1", "2007");
    AppendTask(text, 6, "14", "3", "2006", kTaskPriorities[1], "1");  // done tasks too
    AppendTask(text, 7, "05", "03", "2006", kTaskPriorities[2]);
    AppendTask(text, 8, "15", "4", "2005", kTaskPriorities[1]);
    // Whole numbers: a year 2^32 + 2005 lies far ahead, a year below -2^32 far back.
    AppendTask(text, 9, "1", "1", "4294969301");
    AppendTask(text, 10, "1", "1", "-4294967296");

    EXPECT_EQ(Listed(text), (Numbers{"t1", "t3", "t4", "t6", "t7", "t8", "t10"}));
    // Overdue means strictly before the viewed day, so of the seven rows above just task 1, due on
    // that day, drops out.
    EXPECT_EQ(Listed(text, {.onlyOverdue = true}), (Numbers{"t3", "t4", "t6", "t7", "t8", "t10"}));
    EXPECT_EQ(Listed(text, {.priority = kTaskPriorities[1]}), (Numbers{"t6", "t8"}));
    EXPECT_EQ(Listed(text, {.priority = kTaskPriorities[0], .onlyOverdue = true}),
              (Numbers{"t3", "t4", "t10"}));
    // The calendar filters leave the tasks alone.
    EXPECT_EQ(Listed(text, {.category = "none", .signalOn = true}),
              (Numbers{"t1", "t3", "t4", "t6", "t7", "t8", "t10"}));
}

TEST(TodayFilters, StoredNumbersThatAreNoNumbersFail) {
    // One bad value per text. The empty year in badNext shows that a missing number is an error
    // and is not read as zero.
    DatabaseText badDue = EmptyDatabase();
    AppendTask(badDue, 1, "x", "3", "2006");
    DatabaseText badNext = EmptyDatabase();
    AppendEntry(badNext, 2, {.nextYear = ""});
    DatabaseText badTime = EmptyDatabase();
    AppendEntry(badTime, 3, {.startHour = "9", .startMinute = "a", .endHour = "10"});
    const TodayFilters range{.hourRange = true, .fromHour = "9", .toHour = "12"};

    for (const auto& [text, filters] :
         {std::pair{&badDue, TodayFilters{}}, std::pair{&badNext, TodayFilters{}},
          std::pair{&badTime, range}}) {
        const Result<RecordRows> rows = RunTodayFilters(*text, kViewed, filters);
        ASSERT_FALSE(rows.Ok());
        EXPECT_EQ(rows.Error().kind, ErrorKind::Failure);
        EXPECT_NE(rows.Error().message.find("не является целым числом"), std::string::npos);
    }
    // Times are read only by the range filter.
    EXPECT_EQ(Listed(badTime), (Numbers{"c3"}));
}

TEST(TodayFilters, BlocksCutOffByTheEndArePassedOver) {
    DatabaseText text = EmptyDatabase();
    AppendEntry(text, 1, {});
    AppendTask(text, 2, "1", "1", "2006");
    AppendEntry(text, 3, {});
    // Entry 3 was appended last, so these four lines are the end of its block. The cut block is
    // skipped without an error and the whole blocks before it are still listed.
    text.Erase(text.Size() - 4, 4);
    EXPECT_EQ(Listed(text), (Numbers{"c1", "t2"}));
}

TEST(TodayFilters, RepeatTextsNameTheirCodes) {
    const std::pair<std::string, std::optional<std::string_view>> cases[] = {
        {kTodayRepeatTexts[0], "n"}, {kTodayRepeatTexts[1], "d"}, {kTodayRepeatTexts[2], "w"},
        {kTodayRepeatTexts[3], "m"}, {kTodayRepeatTexts[4], "y"}, {"", std::nullopt},
        {"d", std::nullopt},
    };
    for (const auto& [typed, code] : cases) {
        EXPECT_EQ(RepeatCodeOfText(typed), code) << typed;
    }
}

TEST(TodayFilters, TypedHoursAboveTwentyFourBecomeTwentyFour) {
    // The typed text itself comes back unless it exceeds 24, so "07" keeps its leading zero and an
    // empty field stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"25", "24"}, {"99", "24"}, {"24", "24"}, {"7", "7"}, {"07", "07"}, {"", ""}, {"0", "0"},
    };
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(CappedHour(typed), shown) << typed;
    }
}

}  // namespace
}  // namespace plendra
