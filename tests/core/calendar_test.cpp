/*
 * Exercises the calendar code on an in-memory database: record layout, list rows, date stepping,
 * bulk and single advancing of next-signal dates, deletion, the signal switch, input correction
 * and validation, overlap search and saving. Many tests start from an empty database, plant
 * records directly as lines, run one operation and then compare the parsed entries or the raw
 * lines. Today and the current time are passed in as values, so those results do not depend on the
 * clock. Several tests copy the lines beforehand, because a refused or failed operation has to
 * leave the text exactly as it was.
 */
#include "calendar/calendar_editing.h"
#include "calendar/calendar_entry.h"
#include "calendar/calendar_records.h"
#include "calendar/next_signal_date.h"
#include "storage/line_file.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace plendra {

// Printing dates in the checks below.
static std::ostream& operator<<(std::ostream& out, const CalendarDay& date) {
    // The numbers go out without padding, so 1 March 2024 reads 1.3.2024 in a failure message.
    return out << date.day << "." << date.month << "." << date.year;
}

namespace {

using test::TempFolder;
using test::WriteBytes;

// No records; the lists hold a category and a place.
DatabaseText EmptyDatabase() {
    // Tests also call this for its Size(): it is the line index at which the first appended record
    // begins. The single place is the first item expected in the place list after a save.
    return test::EmptyDatabase({.categories = {"cat"}, .places = {"Дом"}});
}

// An entry dated day.month.year with the same next-signal date, no times and no signal.
CalendarEntry Entry(const std::string& day, const std::string& month, const std::string& year,
                    const std::string& repeat = "n") {
    // The signal fields keep the defaults of CalendarEntry. The switch tests rely on the default
    // status being "0", that is, off.
    CalendarEntry entry;
    entry.day = day;
    entry.month = month;
    entry.year = year;
    entry.text = "entry";
    entry.repeat = repeat;
    entry.nextDay = day;
    entry.nextMonth = month;
    entry.nextYear = year;
    return entry;
}

// Takes the entry by value and returns the changed copy, so it can wrap Entry() inside a table row
// without touching an entry the caller still holds.
CalendarEntry Timed(CalendarEntry entry, const std::string& startHour,
                    const std::string& startMinute, const std::string& endHour,
                    const std::string& endMinute) {
    entry.startHour = startHour;
    entry.startMinute = startMinute;
    entry.endHour = endHour;
    entry.endMinute = endMinute;
    return entry;
}

// Writes the record straight to the end of the text, without the counter, the validation or the
// overlap search. This lets tests plant duplicate numbers, past dates and unreadable fields under
// numbers of their own choosing.
void Append(DatabaseText& text, RecordNumber number, const CalendarEntry& entry) {
    AppendRecord(text, RecordKind::Calendar, number, CalendarEntryFields(entry));
}

// A missing entry is reported with EXPECT, which does not stop the test, so a blank entry is
// returned instead of dereferencing nothing. The caller's own comparison then usually fails as
// well.
CalendarEntry Stored(const DatabaseText& text, RecordNumber number) {
    const Result<std::optional<CalendarEntry>> found = FindCalendarEntry(text, number);
    EXPECT_TRUE(found.Ok());
    EXPECT_TRUE(found.Ok() && found->has_value()) << "no entry " << number;
    return found.Ok() && found->has_value() ? **found : CalendarEntry{};
}

// Collects the numbers as stored text in the order of the lines. Duplicates stay in, so both the
// surviving records and their order can be checked at once.
std::vector<std::string> NumbersInOrder(const DatabaseText& text) {
    std::vector<std::string> numbers;
    ForEachCalendarEntry(
        text, [&](std::size_t, const CalendarEntry& entry) { numbers.push_back(entry.number); });
    return numbers;
}

// A saver that counts its calls and can be told to fail.
struct CountingSaver {
    // Counts attempts, not successes: it goes up before the failure flag is looked at, so a
    // refused save still counts as one.
    int saves = 0;
    bool fail = false;
    // The returned function holds a pointer to this object, which therefore has to outlive it and
    // stay in place. The flag is read at call time, so it can be set before or after the function
    // is made.
    DatabaseSaver Saver() {
        return [this](const DatabaseText&) -> Result<void> {
            ++saves;
            if (fail) {
                return Refusal("Ошибка!");
            }
            return {};
        };
    }
};

TEST(CalendarEntryLayout, FieldsSitAtTheirOffsets) {
    DatabaseText text = EmptyDatabase();
    CalendarEntry entry = Timed(Entry("5", "03", "2026", "w"), "9", "05", "10", "30");
    entry.category = "cat";
    entry.place = "place";
    entry.signalHour = "8";
    entry.signalMinute = "45";
    entry.signalStatus = "1";
    // Differs from the entry day "5", so that a mix-up of the two dates would show in the lines
    // and in the round trip.
    entry.nextDay = "12";
    Append(text, 77, entry);
    // The length covers the whole block with both tag lines, 20 lines here, so stepping back that
    // far from the end lands on the opening tag.
    const std::size_t tag = text.Size() - calendar_line::kLength;
    const Lines expected = {"<calendar>", "77", "5",  "03", "2026", "cat",        "place",
                            "entry",      "9",  "05", "10", "30",   "w",          "8",
                            "45",         "1",  "12", "03", "2026", "</calendar>"};
    EXPECT_EQ(Lines(text.Lines().begin() + std::ptrdiff_t(tag), text.Lines().end()), expected);
    // Repeat is the thirteenth line of the block, offset 12 from the tag, and the next day is at
    // offset 16. Code that edits a single line of a record depends on these offsets.
    EXPECT_EQ(text.Line(tag + calendar_line::kRepeat), "w");
    EXPECT_EQ(text.Line(tag + calendar_line::kNextDay), "12");

    const CalendarEntry read = Stored(text, 77);
    EXPECT_EQ(read.number, "77");
    // The number is compared separately because it is handed to AppendRecord on its own and is not
    // among the fields: the written entry has none set, yet both field lists are equal.
    EXPECT_EQ(CalendarEntryFields(read), CalendarEntryFields(entry));
}

TEST(CalendarEntryLayout, BlockCutShortAtTheEndIsNotAnEntry) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("1", "1", "2030"));
    // An opening tag with only three lines after it, where a full block has 20 lines. Both the
    // walk over the entries and the list rows have to skip it rather than read past the end.
    text.Append({"<calendar>", "2", "1", "1"});
    EXPECT_EQ(NumbersInOrder(text), (std::vector<std::string>{"1"}));
    EXPECT_EQ(CalendarRows(text).size(), 1u);
}

TEST(CalendarList, RowsJoinTheStoredTexts) {
    DatabaseText text = EmptyDatabase();
    // Mixes padded and unpadded parts on purpose. The row joins the texts as stored, so "05" and
    // "3" give 05.3.2026, and hour "9" with minute "05" gives 9:05, with no reformatting.
    CalendarEntry timed = Timed(Entry("05", "3", "2026", "d"), "9", "05", "10", "30");
    timed.category = "cat";
    timed.place = "place";
    timed.signalHour = "8";
    timed.signalMinute = "00";
    timed.signalStatus = "1";
    // Set apart from the entry day, so the last column (7.3.2026) proves that it is built from the
    // next-signal date and the first column from the entry date.
    timed.nextDay = "7";
    Append(text, 12, timed);
    Append(text, 13, Entry("1", "1", "2030"));
    const std::vector<RecordRow> rows = CalendarRows(text).Copy();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (Lines{"05.3.2026", "cat", "place", "entry", "9:05", "10:30",
                                    RepeatListText("d"), "8:00", "on", "7.3.2026"}));
    EXPECT_EQ(rows[0].number, "12");
    // No times: a lone ":" in both time columns and the signal column.
    EXPECT_EQ(rows[1].cells, (Lines{"1.1.2030", "", "", "entry", ":", ":", RepeatListText("n"), ":",
                                    "off", "1.1.2030"}));
    EXPECT_EQ(rows[1].number, "13");
}

TEST(CalendarList, RepeatCodesHaveTheirListTexts) {
    // The expected texts are spelled as byte escapes, so the comparison is on exact bytes whatever
    // encoding the source is read in. A code outside the five known ones gives an empty text, not
    // an error.
    EXPECT_EQ(RepeatListText("n"), "(\xED\xE5\xF2)");
    EXPECT_EQ(RepeatListText("d"), "\xC5\xE6\xE5\xE4\xED\xE5\xE2\xED\xFB\xE9");
    EXPECT_EQ(RepeatListText("w"), "\xC5\xE6\xE5\xED\xE5\xE4\xE5\xEB\xFC\xED\xFB\xE9");
    EXPECT_EQ(RepeatListText("m"), "\xC5\xE6\xE5\xEC\xE5\xF1\xFF\xF7\xED\xFB\xE9");
    EXPECT_EQ(RepeatListText("y"), "\xC5\xE6\xE5\xE3\xEE\xE4\xED\xFB\xE9");
    EXPECT_EQ(RepeatListText("x"), "");
}

struct StepCase {
    // One row of the table: the starting date, the code applied once, and the date that a single
    // step has to give.
    CalendarDay from;
    Repeat repeat;
    CalendarDay expected;
};

TEST(DayStep, OneRepetitionOfEachCode) {
    // Day steps carry over month ends: 25.2.2005 plus seven days is day 32 of a 28-day February,
    // so 4.3.2005, while in 2004 it is 3.3. Month and year steps change only the month or year and
    // keep the day, even where no such date exists: 31.1 becomes 31.2 and 29.2.2004 becomes
    // 29.2.2005.
    const StepCase cases[] = {
        {{30, 4, 2005}, Repeat::Daily, {1, 5, 2005}},
        {{31, 12, 2005}, Repeat::Daily, {1, 1, 2006}},
        {{28, 2, 2005}, Repeat::Daily, {1, 3, 2005}},
        {{28, 2, 2004}, Repeat::Daily, {29, 2, 2004}},
        {{29, 2, 2004}, Repeat::Daily, {1, 3, 2004}},
        {{31, 1, 2005}, Repeat::Daily, {1, 2, 2005}},
        {{25, 2, 2005}, Repeat::Weekly, {4, 3, 2005}},
        {{25, 2, 2004}, Repeat::Weekly, {3, 3, 2004}},
        {{28, 12, 2005}, Repeat::Weekly, {4, 1, 2006}},
        {{24, 4, 2005}, Repeat::Weekly, {1, 5, 2005}},
        // Every year divisible by four has a 29 February here.
        {{28, 2, 1900}, Repeat::Daily, {29, 2, 1900}},
        {{28, 2, 2100}, Repeat::Daily, {29, 2, 2100}},
        {{25, 2, 2100}, Repeat::Weekly, {3, 3, 2100}},
        {{31, 1, 2005}, Repeat::Monthly, {31, 2, 2005}},
        {{31, 2, 2005}, Repeat::Monthly, {31, 3, 2005}},
        {{15, 12, 2005}, Repeat::Monthly, {15, 1, 2006}},
        {{29, 2, 2004}, Repeat::Yearly, {29, 2, 2005}},
        {{3, 4, 2005}, Repeat::None, {3, 4, 2005}},
    };
    for (const StepCase& c : cases) {
        EXPECT_EQ(OneRepetition(c.from, c.repeat), c.expected)
            << "from " << c.from << " repeat " << int(c.repeat);
    }
}

// The pass-by-pass rule itself: one repetition at a time while the date is past.
std::optional<CalendarDay> StepByStep(CalendarDay next, Repeat repeat, CalendarDay today) {
    // The bound stops a date that never catches up. The longest run needed here is daily from 1990
    // to February 2100, about 40,200 steps, which fits below 60,000.
    for (int step = 0; step < 60000; ++step) {
        // The test comes before the step, so a date equal to today, or a later one, is returned
        // untouched. An entry without repetition is returned even when past.
        if (!IsPastDay(next, today) || repeat == Repeat::None) {
            return next;
        }
        next = OneRepetition(next, repeat);
    }
    // Reached only when the bound runs out. The caller treats it as a failed test, not as a valid
    // result.
    return std::nullopt;
}

TEST(NextSignalDate, AdvancedDateIsWhereSingleStepsEnd) {
    // Calendar dates and the odd ones the editor lets through (day 0, day 31 with month "04",
    // day 31 of February, month 0), against several todays.
    const CalendarDay todays[] = {{15, 6, 2026},  {1, 3, 2024}, {29, 2, 2024},
                                  {31, 12, 2025}, {1, 1, 2026}, {28, 2, 2100}};
    // The fixed seed gives the same samples on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261221);
    // The ranges start at 0 for day and month to include dates that do not exist, and each part is
    // drawn independently, so 31.2 or 0.0 can come up.
    std::uniform_int_distribution<long long> day(0, 31);
    std::uniform_int_distribution<long long> month(0, 12);
    std::uniform_int_distribution<long long> year(1990, 2030);
    const Repeat repeats[] = {Repeat::None, Repeat::Daily, Repeat::Weekly, Repeat::Monthly,
                              Repeat::Yearly};
    // Counts the comparisons made, to show at the end that the skipped cases did not hollow out
    // the test.
    int compared = 0;
    for (const CalendarDay today : todays) {
        for (int sample = 0; sample < 400; ++sample) {
            // Braced initialisation evaluates from left to right, so the draws are taken in the
            // order day, month, year.
            const CalendarDay from{day(random), month(random), year(random)};
            for (const Repeat repeat : repeats) {
                const std::optional<CalendarDay> advanced = AdvancedSignalDate(from, repeat, today);
                // Only past dates are excluded here. A month 0 date that is not past needs no step
                // and is compared like the others, as are its monthly and yearly repetitions,
                // which do move on.
                if (from.month == 0 && IsPastDay(from, today) &&
                    (repeat == Repeat::Daily || repeat == Repeat::Weekly)) {
                    // Steps of days never leave month 0, so the date would stay past for ever:
                    // it does not move.
                    EXPECT_FALSE(advanced.has_value()) << from;
                    continue;
                }
                // The slow loop serves as the reference: AdvancedSignalDate may get its result any
                // way it likes, as long as it ends on the same date.
                const std::optional<CalendarDay> expected = StepByStep(from, repeat, today);
                ASSERT_TRUE(expected.has_value()) << from << " repeat " << int(repeat);
                ASSERT_TRUE(advanced.has_value()) << from << " repeat " << int(repeat);
                EXPECT_EQ(*advanced, *expected)
                    << "from " << from << " repeat " << int(repeat) << " today " << today;
                ++compared;
            }
        }
    }
    // At most 6 todays × 400 samples × 5 codes = 12,000 comparisons are possible. The skipped
    // month 0 cases take away a few hundred, so falling to 10,000 would mean that far too much is
    // being skipped.
    EXPECT_GT(compared, 10000);
}

TEST(NextSignalDate, MonthlyOnTheThirtyFirstKeepsItsDay) {
    // 31.2.2005 is kept as it is and is not past on 15.2. With today at 1.3 one more step gives
    // 31.3, not 28.3, so the day is not cut down to the length of the shorter month on the way.
    EXPECT_EQ(*AdvancedSignalDate({31, 1, 2005}, Repeat::Monthly, {15, 2, 2005}),
              (CalendarDay{31, 2, 2005}));
    EXPECT_EQ(*AdvancedSignalDate({31, 1, 2005}, Repeat::Monthly, {1, 3, 2005}),
              (CalendarDay{31, 3, 2005}));
}

TEST(NextSignalDate, MonthZeroSteppedByDaysStaysWhereItIs) {
    // An empty result means there is no date to move to, as opposed to a returned date equal to
    // the input, which means no move was needed. Stepping 5.0.2026 by months passes 5.1 to 5.6,
    // all before 15.6, and stops at 5.7.
    EXPECT_FALSE(AdvancedSignalDate({5, 0, 2026}, Repeat::Daily, {15, 6, 2026}).has_value());
    // By months it goes on with January.
    EXPECT_EQ(*AdvancedSignalDate({5, 0, 2026}, Repeat::Monthly, {15, 6, 2026}),
              (CalendarDay{5, 7, 2026}));
}

// The common today, 15 June 2026, for the tests below. Their tables are worked out against it, so
// changing it means recomputing the expected dates.
constexpr CalendarDay kToday{15, 6, 2026};

TEST(AdvanceAll, EachRepeatCodeEndsOnItsFirstDateFromToday) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("10", "06", "2025", "d"));   // a year old
    Append(text, 2, Entry("1", "6", "2026", "w"));     // 1, 8, 15.6
    Append(text, 3, Entry("2", "6", "2026", "w"));     // 2, 9, 16.6
    Append(text, 4, Entry("20", "1", "2026", "m"));    // 20.6
    Append(text, 5, Entry("10", "1", "2026", "m"));    // 10.6 past: 10.7
    Append(text, 6, Entry("20", "6", "2020", "y"));    // 20.6.2026
    Append(text, 7, Entry("14", "6", "2020", "y"));    // 14.6.2026 past: 2027
    Append(text, 8, Entry("14", "06", "2026", "d"));   // yesterday: today
    Append(text, 9, Entry("15", "06", "2026", "d"));   // today: stays as written
    Append(text, 10, Entry("1", "1", "2020", "n"));    // one-off: never moves
    Append(text, 11, Entry("01", "01", "2030", "y"));  // future: stays
    CountingSaver saver;
    // The date and the saver are both passed in, so the test neither reads the clock nor writes a
    // file.
    const Result<int> moved = AdvanceAllNextSignalDates(text, saver.Saver(), kToday);
    ASSERT_TRUE(moved.Ok()) << moved.Error().message;
    // Entries 1 to 8 move and 9 to 11 stay. An entry counts once however many repetitions it
    // skips: entry 1 goes through a year of days and still adds one.
    EXPECT_EQ(*moved, 8);
    // One save covers the whole batch, not one per moved entry.
    EXPECT_EQ(saver.saves, 1);

    // A moved date is written back from numbers, so entry 1 changes from "06" to "6". Entries 9
    // and 11 are not rewritten and keep their leading zeros.
    const std::pair<RecordNumber, Lines> expected[] = {
        {1, {"15", "6", "2026"}}, {2, {"15", "6", "2026"}},   {3, {"16", "6", "2026"}},
        {4, {"20", "6", "2026"}}, {5, {"10", "7", "2026"}},   {6, {"20", "6", "2026"}},
        {7, {"14", "6", "2027"}}, {8, {"15", "6", "2026"}},   {9, {"15", "06", "2026"}},
        {10, {"1", "1", "2020"}}, {11, {"01", "01", "2030"}},
    };
    for (const auto& [number, date] : expected) {
        const CalendarEntry entry = Stored(text, number);
        EXPECT_EQ((Lines{entry.nextDay, entry.nextMonth, entry.nextYear}), date)
            << "entry " << number;
    }
    // The entry date never moves.
    EXPECT_EQ(Stored(text, 1).day, "10");
    EXPECT_EQ(Stored(text, 1).month, "06");
}

TEST(AdvanceAll, NothingPastMeansNoSave) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("15", "6", "2026", "d"));
    // Past but without repetition, so it has nowhere to go and must not cause a save.
    Append(text, 2, Entry("1", "1", "2020", "n"));
    const Lines before = text.Lines().Copy();
    CountingSaver saver;
    const Result<int> moved = AdvanceAllNextSignalDates(text, saver.Saver(), kToday);
    ASSERT_TRUE(moved.Ok());
    EXPECT_EQ(*moved, 0);
    EXPECT_EQ(saver.saves, 0);
    EXPECT_EQ(text.Lines(), before);
}

TEST(AdvanceAll, FailedSaveLeavesTheTextAsItWas) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("10", "6", "2025", "d"));
    const Lines before = text.Lines().Copy();
    CountingSaver saver;
    saver.fail = true;
    // The entry is past and does get a new date, so the saver is reached. When it refuses, the
    // error comes back and the text must not keep the moved date.
    EXPECT_FALSE(AdvanceAllNextSignalDates(text, saver.Saver(), kToday).Ok());
    EXPECT_EQ(saver.saves, 1);
    EXPECT_EQ(text.Lines(), before);
}

TEST(AdvanceAll, NextDateThatIsNoNumberStopsWithTheConversionError) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("10", "6", "2025", "d"));
    CalendarEntry broken = Entry("10", "6", "2025", "w");
    // Only the next-signal month is unreadable. The valid past entry stands before it, so the
    // unchanged text below shows that no date is written until the whole batch has been converted.
    broken.nextMonth = "x";
    Append(text, 2, broken);
    const Lines before = text.Lines().Copy();
    CountingSaver saver;
    const Result<int> moved = AdvanceAllNextSignalDates(text, saver.Saver(), kToday);
    ASSERT_FALSE(moved.Ok());
    // An unreadable number is a Failure, unlike the Refusal given when user input breaks a rule.
    EXPECT_EQ(moved.Error().kind, ErrorKind::Failure);
    EXPECT_EQ(moved.Error().message, "\"x\" не является целым числом.");
    EXPECT_EQ(saver.saves, 0);
    EXPECT_EQ(text.Lines(), before);
}

TEST(AdvanceAll, UnknownRepeatCodeAndMonthZeroDoNotMove) {
    DatabaseText text = EmptyDatabase();
    // Both entries are past. An unknown code and a month 0 date under a daily code are passed over
    // without an error, so a single odd record does not block the others.
    Append(text, 1, Entry("10", "6", "2025", "q"));
    Append(text, 2, Entry("10", "0", "2026", "d"));
    CountingSaver saver;
    const Result<int> moved = AdvanceAllNextSignalDates(text, saver.Saver(), kToday);
    ASSERT_TRUE(moved.Ok());
    EXPECT_EQ(*moved, 0);
    EXPECT_EQ(saver.saves, 0);
}

TEST(AdvanceOne, MovesOneRepetitionOnlyWhenPast) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("10", "06", "2025", "d"));
    Append(text, 2, Entry("15", "6", "2026", "d"));
    Append(text, 3, Entry("1", "1", "2020", "n"));
    // Unlike the bulk call, this takes one step even if the date is still past afterwards:
    // 10.06.2025 becomes 11.6.2025, not 15.6.2026. It also takes no saver, so it changes only the
    // text it is given.
    const Result<int> first = AdvanceNextSignalDate(text, 1, kToday);
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(Stored(text, 1).nextDay, "11");
    EXPECT_EQ(Stored(text, 1).nextMonth, "6");
    // Zero moved is a normal result, not an error. Entry 2 is dated today, which is not past, and
    // entry 3 does not repeat.
    EXPECT_EQ(*AdvanceNextSignalDate(text, 2, kToday), 0);
    EXPECT_EQ(*AdvanceNextSignalDate(text, 3, kToday), 0);
    EXPECT_EQ(Stored(text, 3).nextYear, "2020");
}

TEST(AutoDelete, RemovesOnlyPastOneOffEntries) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("14", "6", "2026"));      // yesterday
    Append(text, 2, Entry("15", "6", "2026"));      // today
    Append(text, 3, Entry("1", "1", "2020", "d"));  // repeating, past
    Append(text, 4, Entry("1", "1", "2027"));       // future
    Append(text, 5, Entry("31", "12", "2025"));     // last year
    // A repeating entry that shares its number with a past one-off entry.
    Append(text, 5, Entry("1", "1", "2020", "y"));
    // Deletion has to go by the place of the block, not by its number. Both records numbered 5 are
    // in the past, but only the one-off may go; removing by number would take the yearly one too.
    const Result<int> removed = DeletePastCalendarEntries(text, kToday);
    ASSERT_TRUE(removed.Ok());
    EXPECT_EQ(*removed, 2);
    EXPECT_EQ(NumbersInOrder(text), (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(Stored(text, 5).repeat, "y");
    // Six records less two leaves four full blocks, which shows that whole records went, with no
    // stray lines left or taken.
    EXPECT_EQ(text.Size(), EmptyDatabase().Size() + 4 * calendar_line::kLength);
}

TEST(AutoDelete, PastEntriesThatShareLinesAreRemovedOnce) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("14", "6", "2026"));
    Append(text, 2, Entry("13", "6", "2026"));
    Append(text, 3, Entry("1", "1", "2027"));
    // Entry 1 cut short by two lines: its block now runs into the tag and number of entry 2.
    const std::size_t first = EmptyDatabase().Size();
    // Removes offsets 18 and 19, the last date line and the closing tag. Entry 1 keeps 18 lines,
    // so a 20-line block counted from its tag also covers the first two lines of entry 2.
    text.Erase(first + calendar_line::kLength - 2, 2);
    const Result<int> removed = DeletePastCalendarEntries(text, kToday);
    ASSERT_TRUE(removed.Ok());
    EXPECT_EQ(*removed, 2);
    EXPECT_EQ(NumbersInOrder(text), (std::vector<std::string>{"3"}));
    // The two past blocks cover 38 distinct lines. Erasing 20 for each would take 40 and eat into
    // the first two lines of entry 3, so shared lines have to be erased just once.
    EXPECT_EQ(text.Size(), EmptyDatabase().Size() + calendar_line::kLength);
}

TEST(AutoDelete, EntryDateThatIsNoNumberRemovesNothing) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("14", "6", "2026"));
    // The first entry is past and could be deleted by itself, but the unreadable month in the
    // second makes the whole call fail before a line is touched.
    Append(text, 2, Entry("14", "six", "2026"));
    const Lines before = text.Lines().Copy();
    EXPECT_FALSE(DeletePastCalendarEntries(text, kToday).Ok());
    EXPECT_EQ(text.Lines(), before);
}

TEST(DeleteEntry, RemovesEveryEntryWithTheNumber) {
    DatabaseText text = EmptyDatabase();
    Append(text, 1, Entry("1", "1", "2030"));
    Append(text, 2, Entry("2", "1", "2030"));
    Append(text, 1, Entry("3", "1", "2030"));
    // Returns how many records went. The two with number 1 are not neighbours, so the search has
    // to go on after the first hit.
    EXPECT_EQ(*DeleteCalendarEntry(text, 1), 2);
    EXPECT_EQ(NumbersInOrder(text), (std::vector<std::string>{"2"}));
}

TEST(SignalSwitch, FlipsAndReturnsToTheFirstState) {
    DatabaseText text = EmptyDatabase();
    CalendarEntry entry = Entry("1", "1", "2030");
    // Both parts of the signal time are filled in because the switch refuses an entry that lacks
    // either.
    entry.signalHour = "9";
    entry.signalMinute = "0";
    Append(text, 1, entry);
    entry.signalStatus = "x";
    Append(text, 2, entry);

    // The returned flag says that an entry was found and flipped, not what its new state is: the
    // next call switches the signal off and still gives true.
    ASSERT_TRUE(*ToggleCalendarSignal(text, 1));
    EXPECT_EQ(Stored(text, 1).signalStatus, "1");
    ASSERT_TRUE(*ToggleCalendarSignal(text, 1));
    EXPECT_EQ(Stored(text, 1).signalStatus, "0");
    // Any status but "0" counts as on.
    ASSERT_TRUE(*ToggleCalendarSignal(text, 2));
    EXPECT_EQ(Stored(text, 2).signalStatus, "0");
    // An unknown number gives false inside a successful result, not an error.
    EXPECT_FALSE(*ToggleCalendarSignal(text, 99));
}

TEST(SignalSwitch, NeedsBothSignalHourAndMinute) {
    // Each round leaves out one half of the signal time, so a check of only the hour or only the
    // minute would let one of them through.
    for (const auto& [hour, minute] : {std::pair{"", "30"}, std::pair{"9", ""}}) {
        DatabaseText text = EmptyDatabase();
        CalendarEntry entry = Entry("1", "1", "2030");
        entry.signalHour = hour;
        entry.signalMinute = minute;
        Append(text, 1, entry);
        const Result<bool> toggled = ToggleCalendarSignal(text, 1);
        ASSERT_FALSE(toggled.Ok());
        EXPECT_EQ(toggled.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(toggled.Error().message,
                  "Статус не может быть изменен из-за отсутствия времени сигнала");
        // The refusal must come before the write, so the stored status stays off.
        EXPECT_EQ(Stored(text, 1).signalStatus, "0");
    }
}

struct ValidationCase {
    // Names the case in failure messages, since several rows expect the same text.
    const char* what;
    CalendarEntry entry;
    const char* message;  // nullptr: accepted
};

CalendarEntry WithSignal(CalendarEntry entry, const std::string& hour, const std::string& minute) {
    entry.signalHour = hour;
    entry.signalMinute = minute;
    return entry;
}

TEST(EntryValidation, ChecksRunInTheirOrder) {
    // Today 15.6.2026, now 10:05.
    const HourMinute now{10, 5};
    // Breaks two rules at once, no day and no text. Getting the date message shows that the date
    // is checked first.
    CalendarEntry noText = Entry("", "6", "2026");
    noText.text.clear();
    CalendarEntry textless = Entry("15", "6", "2026");
    textless.text.clear();
    // The order is: complete date, text, start not after end, then acceptance if all four times
    // are given, then past date, then passed signal. "Past date without start hour" gives only
    // three times, so it misses the early acceptance and is refused for its date. A signal with
    // only an hour is not compared, and neither is one on a later day.
    const ValidationCase cases[] = {
        {"date before text", noText, "Дата введена не полностью."},
        {"no year", Entry("15", "6", ""), "Дата введена не полностью."},
        {"no text", textless, "Отсутствует текст записи."},
        {"start after end", Timed(Entry("15", "6", "2026"), "10", "30", "10", "15"),
         "Времена начала и окончания противоречивы."},
        {"start hour after end hour", Timed(Entry("15", "6", "2026"), "11", "00", "10", "59"),
         "Времена начала и окончания противоречивы."},
        {"equal start and end", Timed(Entry("15", "6", "2026"), "10", "15", "10", "15"), nullptr},
        // All four times given: accepted before the date and signal checks.
        {"past date with times", Timed(Entry("1", "1", "2020"), "10", "5", "10", "5"), nullptr},
        {"passed signal with times",
         WithSignal(Timed(Entry("15", "6", "2026"), "9", "0", "9", "30"), "9", "30"), nullptr},
        {"past date without start hour", Timed(Entry("14", "6", "2026"), "", "5", "10", "5"),
         "Дата записи уже прошла."},
        {"today without times", Entry("15", "6", "2026"), nullptr},
        {"signal 09:30 at 10:05", WithSignal(Entry("15", "6", "2026"), "09", "30"),
         "Время сигнала уже прошло."},
        {"signal 10:05 at 10:05", WithSignal(Entry("15", "6", "2026"), "10", "05"),
         "Время сигнала уже прошло."},
        {"signal 10:06 at 10:05", WithSignal(Entry("15", "6", "2026"), "10", "06"), nullptr},
        {"signal hour only", WithSignal(Entry("15", "6", "2026"), "9", ""), nullptr},
        {"passed signal time tomorrow", WithSignal(Entry("16", "6", "2026"), "9", "0"), nullptr},
    };
    for (const ValidationCase& c : cases) {
        const Result<void> valid = ValidateCalendarEntry(c.entry, kToday, now);
        if (c.message == nullptr) {
            // The streamed part is evaluated only when the check fails, so Error() is not asked of
            // a successful result.
            EXPECT_TRUE(valid.Ok()) << c.what << ": " << valid.Error().message;
        } else {
            ASSERT_FALSE(valid.Ok()) << c.what;
            EXPECT_EQ(valid.Error().message, c.message) << c.what;
            EXPECT_EQ(valid.Error().kind, ErrorKind::Refusal) << c.what;
        }
    }
}

struct InputCase {
    // The field the user has just edited. It is passed along with the whole entry, as correcting a
    // month can change the day as well.
    CalendarInput changed;
    std::string day;
    std::string month;
    std::string expectedDay;
    std::string expectedMonth;
    // Left empty in most rows, which means the year is not known yet. February then allows 29
    // days; only a typed year such as 2027 brings the limit down to 28.
    std::string year = "";
};

TEST(EntryInput, DayAndMonthAreCorrectedAsTyped) {
    // Values that fit keep their text, so "04" stays "04" while day 31 drops to 30. A month of 13
    // becomes 12 before the day is looked at, so 31 stays. Empty parts stay empty and set no
    // limit.
    const InputCase cases[] = {
        {CalendarInput::Day, "35", "", "31", ""},
        {CalendarInput::Month, "31", "4", "30", "4"},
        {CalendarInput::Month, "31", "2", "29", "2"},
        {CalendarInput::Month, "31", "04", "30", "04"},
        {CalendarInput::Month, "31", "13", "31", "12"},
        {CalendarInput::Day, "30", "2", "29", "2"},
        {CalendarInput::Day, "31", "6", "30", "6"},
        {CalendarInput::Day, "", "2", "", "2"},
        {CalendarInput::Month, "12", "", "12", ""},
        // The year's change corrects too, February by the leap year rule.
        {CalendarInput::Year, "31", "02", "28", "02", "2027"},
        {CalendarInput::Year, "29", "2", "29", "2", "2028"},
    };
    for (const InputCase& c : cases) {
        CalendarEntry typed;
        typed.day = c.day;
        typed.month = c.month;
        typed.year = c.year;
        const CalendarEntry corrected = CorrectCalendarInput(typed, c.changed);
        EXPECT_EQ(corrected.day, c.expectedDay) << c.day << "." << c.month;
        EXPECT_EQ(corrected.month, c.expectedMonth) << c.day << "." << c.month;
    }
}

TEST(EntryInput, HoursAndMinutesStopAtTheirLargest) {
    CalendarEntry typed;
    typed.startHour = "24";
    typed.startMinute = "60";
    typed.endHour = "99";
    typed.endMinute = "59";
    typed.signalHour = "23";
    typed.signalMinute = "75";
    CalendarEntry corrected = typed;
    // One call corrects one field, so the result is fed back in to build up all six corrections.
    // "23" and "59" pass unchanged because the limits are inclusive.
    for (const CalendarInput field :
         {CalendarInput::StartHour, CalendarInput::StartMinute, CalendarInput::EndHour,
          CalendarInput::EndMinute, CalendarInput::SignalHour, CalendarInput::SignalMinute}) {
        corrected = CorrectCalendarInput(corrected, field);
    }
    EXPECT_EQ(corrected.startHour, "23");
    EXPECT_EQ(corrected.startMinute, "59");
    EXPECT_EQ(corrected.endHour, "23");
    EXPECT_EQ(corrected.endMinute, "59");
    EXPECT_EQ(corrected.signalHour, "23");
    EXPECT_EQ(corrected.signalMinute, "59");
    // Only the field that changed is corrected.
    EXPECT_EQ(CorrectCalendarInput(typed, CalendarInput::StartHour).endHour, "99");
}

struct OverlapCase {
    // Hour and minute as typed, in that order; the end below has the same form.
    const char* start[2];
    const char* end[2];
    bool warns;
};

TEST(Overlap, AgainstTenToElevenOnTheSameDay) {
    // Measured against 10:00 to 11:00. Crossing either end, lying inside, or enclosing it warns.
    // An entry that starts exactly at 11:00 or ends exactly at 10:00 only touches it, and sharing
    // the 10:00 start does not warn either.
    const OverlapCase cases[] = {
        {{"10", "30"}, {"11", "30"}, true},  {{"09", "30"}, {"10", "30"}, true},
        {{"10", "15"}, {"10", "45"}, true},  {{"9", "00"}, {"12", "00"}, true},
        {{"10", "00"}, {"11", "00"}, false}, {{"11", "00"}, {"12", "00"}, false},
        {{"10", "00"}, {"10", "30"}, false}, {{"08", "00"}, {"10", "00"}, false},
    };
    DatabaseText text = EmptyDatabase();
    // Entry date elsewhere, next-signal date on the day: the next-signal date counts.
    CalendarEntry existing = Timed(Entry("1", "1", "2020", "y"), "10", "0", "11", "0");
    // The yearly entry is dated 1.1.2020, but its next signal falls on 20.06.2026. The padded
    // month "06" still has to match the "6" of the new entry, so days are compared as numbers.
    existing.nextDay = "20";
    existing.nextMonth = "06";
    existing.nextYear = "2026";
    Append(text, 7, existing);
    // Another day, and the same day without times: never candidates.
    Append(text, 8, Timed(Entry("21", "6", "2026"), "9", "0", "12", "0"));
    Append(text, 9, Entry("20", "6", "2026"));
    for (const OverlapCase& c : cases) {
        const CalendarEntry entry =
            Timed(Entry("20", "6", "2026"), c.start[0], c.start[1], c.end[0], c.end[1]);
        const Result<std::optional<RecordNumber>> found = FindOverlappingEntry(text, entry);
        ASSERT_TRUE(found.Ok());
        EXPECT_EQ(found->has_value(), c.warns) << c.start[0] << ":" << c.start[1];
        if (c.warns) {
            EXPECT_EQ(**found, 7);
        }
    }
    // Without all four times there is no overlap.
    EXPECT_FALSE(FindOverlappingEntry(text, Timed(Entry("20", "6", "2026"), "10", "30", "", "30"))
                     ->has_value());
}

TEST(Overlap, TheLastPassThatFindsOneWins) {
    DatabaseText text = EmptyDatabase();
    // The new entry 10:00-12:00 starts inside the first (pass 1) and holds the second (pass 4).
    Append(text, 1, Timed(Entry("20", "6", "2026"), "9", "0", "11", "0"));
    Append(text, 2, Timed(Entry("20", "6", "2026"), "10", "30", "11", "30"));
    // Also contains the 10:00 start, so it matches in pass 1 like the first entry. It stands last
    // in the text, which shows that the later pass decides the result, not the later position.
    Append(text, 3, Timed(Entry("20", "6", "2026"), "9", "30", "10", "30"));
    const Result<std::optional<RecordNumber>> found =
        FindOverlappingEntry(text, Timed(Entry("20", "6", "2026"), "10", "0", "12", "0"));
    ASSERT_TRUE(found.Ok());
    EXPECT_EQ(**found, 2);
}

// A program folder whose counter holds 41.
struct CounterFolder : TempFolder {
    // The number handed out next is the counter plus one, so the first entry saved in such a
    // folder becomes 42.
    CounterFolder() { WriteBytes(Db() / "counter.tpc", "41\r\n"); }
};

// Reads the list afresh on each call. Tests use it both as the place list passed to a save and to
// see what that save added.
Lines Places(const DatabaseText& text) {
    return *ReadListBlock(text, ListKind::Places);
}

TEST(EntrySave, NewEntryGetsItsNumberAndNextDateAndTheTypedPlace) {
    CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    CalendarEntry entry = Timed(Entry("20", "6", "2026", "w"), "9", "0", "10", "0");
    entry.nextDay = "1";  // whatever a caller left there, the entry date is written
    entry.place = "Офис";
    const Result<SavedCalendarEntry> saved =
        SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path());
    ASSERT_TRUE(saved.Ok()) << saved.Error().message;
    EXPECT_EQ(saved->number, 42);
    EXPECT_FALSE(saved->overlapping.has_value());
    EXPECT_EQ(Places(text), (Lines{"Дом", "Офис"}));
    const CalendarEntry stored = Stored(text, 42);
    EXPECT_EQ((Lines{stored.nextDay, stored.nextMonth, stored.nextYear}),
              (Lines{"20", "6", "2026"}));
    EXPECT_EQ(stored.place, "Офис");

    // The same place again, then an empty one twice: the empty name is added once.
    ASSERT_TRUE(
        SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path()).Ok());
    entry.place.clear();
    ASSERT_TRUE(
        SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path()).Ok());
    ASSERT_TRUE(
        SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path()).Ok());
    EXPECT_EQ(Places(text), (Lines{"Дом", "Офис", ""}));
}

// A repeating entry saved with a date gone by signals next on its first occurrence from today
// on, where the login would move it: a later login finds nothing to move.
TEST(EntrySave, APastRepeatingEntrySignalsNextOnItsFirstOccurrenceFromToday) {
    // The step is repeated until the date is no longer past: 14.5 goes to 14.6, which is
    // yesterday, and on to 14.7; 05.03.1990 passes 5.3.2026 and ends on 5.3.2027. Computed dates
    // lose their leading zeros, while a date that needs no step is kept as typed.
    const struct {
        Lines date;  // day, month, year as typed
        std::string repeat;
        Lines next;
    } cases[] = {
        {{"01", "06", "2026"}, "w", {"15", "6", "2026"}},  // today, two weeks on
        {{"2", "6", "2026"}, "w", {"16", "6", "2026"}},
        {{"10", "6", "2026"}, "d", {"15", "6", "2026"}},
        {{"20", "3", "2026"}, "m", {"20", "6", "2026"}},
        {{"14", "5", "2026"}, "m", {"14", "7", "2026"}},
        {{"05", "03", "1990"}, "y", {"5", "3", "2027"}},
        {{"20", "06", "2020"}, "y", {"20", "6", "2026"}},
        // Not past, or not repeating: the entry date as typed.
        {{"15", "06", "2026"}, "w", {"15", "06", "2026"}},
        {{"01", "06", "2026"}, "n", {"01", "06", "2026"}},
    };
    for (const auto& c : cases) {
        CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        // All four times are given, the form in which ValidateCalendarEntry accepts an entry whose
        // date has passed.
        const CalendarEntry entry =
            Timed(Entry(c.date[0], c.date[1], c.date[2], c.repeat), "10", "30", "11", "0");
        const Result<SavedCalendarEntry> saved =
            SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path());
        ASSERT_TRUE(saved.Ok()) << saved.Error().message;
        const CalendarEntry stored = Stored(text, saved->number);
        // Only the next-signal date is moved; the entry date keeps its typed text, zeros included.
        EXPECT_EQ((Lines{stored.day, stored.month, stored.year}), c.date);
        EXPECT_EQ((Lines{stored.nextDay, stored.nextMonth, stored.nextYear}), c.next)
            << c.date[0] << "." << c.date[1] << "." << c.date[2] << " " << c.repeat;
        // Lists the moves a login would make. It has to be empty for the one-off past entry as
        // well, since that one never moves.
        const Result<std::vector<SignalDateMove>> login = PlanNextSignalDates(text, kToday);
        ASSERT_TRUE(login.Ok());
        EXPECT_TRUE(login->empty());
    }
}

TEST(EntrySave, EditedEntryMovesToTheEndWithANewNumberAndNeverMeetsItself) {
    CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    Append(text, 5, Timed(Entry("20", "6", "2026"), "10", "0", "11", "0"));
    Append(text, 6, Timed(Entry("20", "6", "2026"), "14", "0", "15", "0"));
    // Widened from 10-11 to 09-12: it would hold its old self.
    const CalendarEntry edited = Timed(Entry("20", "6", "2026"), "9", "0", "12", "0");
    const Result<SavedCalendarEntry> saved =
        SaveCalendarEntry(text, 5, edited, Places(text), kToday, folder.Path());
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved->number, 42);
    // Entry 6 runs from 14 to 15 and is clear of 9 to 12, so a reported overlap could only be the
    // old version of the edited entry itself.
    EXPECT_FALSE(saved->overlapping.has_value());
    // An edit is a removal plus an append: number 5 is gone and the entry stands last under the
    // next counter value.
    EXPECT_EQ(NumbersInOrder(text), (std::vector<std::string>{"6", "42"}));
    EXPECT_EQ(text.Line(text.Size() - calendar_line::kLength + 1), "42");

    // A new entry overlapping the other one reports it.
    const Result<SavedCalendarEntry> overlapping = SaveCalendarEntry(
        text, std::nullopt, Timed(Entry("20", "6", "2026"), "14", "30", "15", "30"), Places(text),
        kToday, folder.Path());
    // An overlap does not stop the save. The call succeeds and hands back the number of the entry
    // it meets, here 14:30 to 15:30 against 14:00 to 15:00.
    ASSERT_TRUE(overlapping.Ok());
    EXPECT_EQ(overlapping->overlapping, std::optional<RecordNumber>(6));
}

TEST(EntrySave, APlaceOrCategoryEqualToItsListsClosingLineIsRefused) {
    CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Lines before = text.Lines().Copy();
    CalendarEntry entry = Entry("21", "6", "2026");
    // Stored as a list item, this line would end the list block early for every later reader, so
    // it has to be refused as a name.
    entry.place = "</places>";
    const Result<SavedCalendarEntry> saved =
        SaveCalendarEntry(text, std::nullopt, entry, Places(text), kToday, folder.Path());
    ASSERT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error().kind, ErrorKind::Refusal);
    EXPECT_EQ(saved.Error().message,
              "Строка списка не может совпадать со служебной строкой </places>.");
    // The appender is the second way in for new entries and has to apply the same refusal as the
    // save.
    CalendarEntryAppender appender(text);
    const Result<RecordNumber> imported =
        appender.Append(text, CalendarEntryFields(entry), folder.Path());
    ASSERT_FALSE(imported.Ok());
    // The place is made valid again so that this refusal can only come from the category.
    entry.place = "Офис";
    entry.category = "</categories>";
    const Result<RecordNumber> category =
        appender.Append(text, CalendarEntryFields(entry), folder.Path());
    ASSERT_FALSE(category.Ok());
    EXPECT_EQ(category.Error().message,
              "Строка списка не может совпадать со служебной строкой </categories>.");
    // Written after refusals only, so nothing may be added, not even the valid place that came
    // with the refused category.
    appender.WriteLists(text);
    EXPECT_EQ(text.Lines(), before);
    // The refusal comes before a number is taken, so the counter is not used up by entries that
    // were not stored.
    EXPECT_EQ(test::ReadBytes(folder.Db() / "counter.tpc"), "41\r\n");
}

TEST(EntrySave, CounterFailureWritesNothing) {
    TempFolder folder;  // no counter file
    DatabaseText text = EmptyDatabase();
    // The entry being edited. If its removal came before the number was obtained, the failure
    // would lose it.
    Append(text, 5, Entry("20", "6", "2026"));
    const Lines before = text.Lines().Copy();
    CalendarEntry entry = Entry("21", "6", "2026");
    // A name not yet in the list, so an addition made before the counter failure would show up in
    // the comparison.
    entry.place = "new";
    EXPECT_FALSE(SaveCalendarEntry(text, 5, entry, Places(text), kToday, folder.Path()).Ok());
    EXPECT_EQ(text.Lines(), before);
}

}  // namespace
}  // namespace plendra
