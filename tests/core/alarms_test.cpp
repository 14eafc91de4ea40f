/*
 * Exercises alarm files, the check that rings them and calendar signals, using real files in
 * temporary folders and database texts in memory. The alarm tests store raw bytes, call the tested
 * function with the folder as its current directory, then compare the parsed lines or the bytes
 * left on disk. The calendar tests build a text entry by entry and compare the numbers of the
 * notifications that come due; a scan of the whole text also serves as the yardstick for the watch
 * that keeps state between ticks. The time of day is passed in as an argument, so no result
 * depends on when the tests run.
 */
#include "alarms/alarm_file.h"
#include "alarms/calendar_signals.h"
#include "calendar/calendar_entry.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace plendra {
namespace {

using test::FileNames;
using test::PlaceholderHeader;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// A current directory with the five alarm files of a fresh program folder (all switched off).
struct AlarmFolder : TempFolder {
    // The base class has made the folder by the time this runs. The zero lines are the same bytes
    // SwitchOffAlarm writes, which lets a test see that a neighbouring clock was left alone.
    AlarmFolder() {
        std::filesystem::create_directories(Alarms());
        for (int clock = 1; clock <= kAlarmClocks; ++clock) {
            Store(clock, "0\r\n0\r\n0\r\n0\r\n");
        }
    }
    // Has to name the folder AlarmFilePath uses: the constructor creates it through this path,
    // while Store writes through the other.
    std::filesystem::path Alarms() const { return Path() / "alarms"; }
    void Store(int clock, std::string_view bytes) const {
        WriteBytes(AlarmFilePath(Path(), clock), bytes);
    }
    // Gives raw bytes rather than parsed lines, so comparisons also cover line ends and leading
    // zeros.
    std::string Stored(int clock) const { return ReadBytes(AlarmFilePath(Path(), clock)); }
};

// The bytes this process has read from files so far (the kernel's count, whatever the reader).
std::uint64_t BytesReadSoFar() {
    // On Linux, rchar counts what read calls deliver, cached data included, so a file written a
    // moment ago still counts in full.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    // Without the counter both readings would be 0 and the limit check would pass unproved, so the
    // test is marked as failed here.
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Compares the lines as text, not as numbers: "05" and "5" are different here although they mean
// the same minute.
bool SameLines(const AlarmLines& a, const AlarmLines& b) {
    return a.hour == b.hour && a.minute == b.minute && a.comment == b.comment &&
           a.onFlag == b.onFlag;
}

TEST(AlarmFile, PathsAreRelativeToTheCurrentDirectory) {
    EXPECT_EQ(AlarmFilePath("/p", 1), std::filesystem::path("/p/alarms/alarm1.al"));
    EXPECT_EQ(AlarmFilePath("/p", 5), std::filesystem::path("/p/alarms/alarm5.al"));
}

TEST(AlarmFile, ReadsTheStoredLinesAndAcceptsAnyLineEnd) {
    AlarmFolder folder;
    // One file mixes all three line ends, LF, CR and CR LF, and its last line has none at all. The
    // minute must come back as "05", with its zero.
    folder.Store(2, "7\n05\rwake up\r\n1");
    const AlarmLines alarm = ReadAlarm(folder.Path(), 2);
    EXPECT_TRUE(SameLines(alarm, {"7", "05", "wake up", "1"}));
    EXPECT_TRUE(AlarmFileUsable(folder.Path(), 2));
}

TEST(AlarmFile, AnUnusableFileCountsAsSwitchedOff) {
    const std::string_view unusable[] = {
        "",                          // empty
        "7\r\n05\r\nx\r\n",          // three lines
        "7\r\nfive\r\nx\r\n1\r\n",   // minute no number
        "seven\r\n5\r\nx\r\n1\r\n",  // hour no number
        "7\r\n5\r\nx\r\non\r\n",     // on flag no number
        "7\r\n\r\nx\r\n1\r\n",       // empty minute
    };
    for (const std::string_view bytes : unusable) {
        AlarmFolder folder;
        folder.Store(1, bytes);
        SCOPED_TRACE(std::string(bytes));
        const AlarmLines alarm = ReadAlarm(folder.Path(), 1);
        EXPECT_TRUE(SameLines(alarm, SwitchedOffAlarm()));
        EXPECT_FALSE(AlarmFileUsable(folder.Path(), 1));
        EXPECT_FALSE(AlarmShownOn(alarm));
        EXPECT_FALSE(AlarmInUse(alarm));
        // 7:05 is the time several of these files still spell out, so a reader that overlooked the
        // broken line would ring here.
        EXPECT_FALSE(CheckAlarm(folder.Path(), 1, {7, 5}));
    }
    TempFolder empty;  // no alarms folder at all
    EXPECT_FALSE(AlarmFileUsable(empty.Path(), 3));
    // Midnight is what four zero lines would name as a time, so a missing file must be silent
    // because it is off, not because the time differs.
    EXPECT_FALSE(CheckAlarm(empty.Path(), 3, {0, 0}));
}

// The tick reads the five files every second: a huge file costs no more than kAlarmFileLimit.
TEST(AlarmFile, AFileIsReadOnlyAsFarAsItsFourLinesGoAndAtMostToTheLimit) {
    AlarmFolder folder;
    const std::filesystem::path file = AlarmFilePath(folder.Path(), 1);
    const std::uintmax_t huge = 60 * 1024 * 1024;
    struct Case {
        const char* name;
        std::string start;
        bool usable;
    };
    const Case cases[] = {
        // The comment runs on to the end of the 60 MB (the file is sparse: zero bytes).
        {"a comment past the limit", "7\r\n05\r\n", false},
        {"four lines and then 60 MB", "7\r\n05\r\nwake up\r\n1\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Store(1, c.start);
        // Growing the file fills it with zero bytes. In the first case no line end ever follows
        // "05", so the comment has no end; in the second the four lines are complete after 19
        // bytes and the rest need not be read.
        std::filesystem::resize_file(file, huge);
        const std::uint64_t before = BytesReadSoFar();
        EXPECT_EQ(AlarmFileUsable(folder.Path(), 1), c.usable);
        // The difference also contains the read of /proc/self/io that produced the first count, so
        // the bound must leave room beyond the alarm file itself.
        EXPECT_LE(BytesReadSoFar() - before, 2 * kAlarmFileLimit);
    }

    // The four lines may take kAlarmFileLimit bytes, not one more.
    const std::string lines = "7\r\n05\r\n\r\n1\r\n";
    // The lines without a comment take 3 + 4 + 2 + 3 = 12 bytes, so this comment brings the file
    // to exactly kAlarmFileLimit.
    const std::string longest(kAlarmFileLimit - lines.size(), 'x');
    folder.Store(2, "7\r\n05\r\n" + longest + "\r\n1\r\n");
    EXPECT_EQ(ReadAlarm(folder.Path(), 2).comment, longest);
    folder.Store(2, "7\r\n05\r\n" + longest + "x\r\n1\r\n");
    // One byte too many turns the whole alarm off; the comment is not cut to fit.
    EXPECT_TRUE(SameLines(ReadAlarm(folder.Path(), 2), SwitchedOffAlarm()));
}

// The clock page compares the on flag's text; an alarm is in use when the tick would ring it.
TEST(AlarmFile, ShownOnFollowsTheTextAndInUseTheRingingRule) {
    struct Case {
        AlarmLines alarm;
        bool shownOn;
        bool inUse;
    };
    const Case cases[] = {
        {{"0", "0", "0", "0"}, false, false},  {{"7", "00", "c", "1"}, true, true},
        {{"7", "0", "c", "1"}, true, true},     // a minute line "0" is a time like any other
        {{"0", "3", "c", "1"}, true, true},     // snoozed past midnight
        {{"10", "0", "c", "1"}, true, true},    // snoozed to the full hour
        {{"00", "30", "c", "1"}, true, true},   // 0:30 as the quick alarm stores it
        {{"7", "15", "c", "12"}, true, true},   // any non-zero number rings
        {{"7", "15", "c", "00"}, true, false},  // the display compares the text, the tick 0
        {{"7", "15", "c", "0"}, false, false},  // switched off, its time kept
        {{"7", "15", "c", "on"}, true, false},  // an on flag that is no number never rings
        {{"7", "", "c", "1"}, true, false},     // nor does a time that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alarm.hour + ":" + c.alarm.minute + " " + c.alarm.onFlag);
        EXPECT_EQ(AlarmShownOn(c.alarm), c.shownOn);
        // The table has no alarm that is in use but not shown as on: whatever can ring is visible,
        // while "00", "on" or an empty minute show as on and stay silent.
        EXPECT_EQ(AlarmInUse(c.alarm), c.inUse);
    }
}

TEST(AlarmCheck, DueDuringTheWholeMinuteWhileOn) {
    AlarmFolder folder;
    // The stored minute "05" has to match the minute 5 of the clock, so the check compares
    // numbers, not text.
    folder.Store(4, "7\r\n05\r\nwake up\r\n1\r\n");
    EXPECT_TRUE(CheckAlarm(folder.Path(), 4, {7, 5}));  // 07:05:00 and 07:05:40 alike
    EXPECT_FALSE(CheckAlarm(folder.Path(), 4, {7, 6}));
    EXPECT_FALSE(CheckAlarm(folder.Path(), 4, {7, 4}));
    // Hours count to 24: an alarm for 7:05 stays silent at 19:05.
    EXPECT_FALSE(CheckAlarm(folder.Path(), 4, {19, 5}));

    const std::optional<Notification> due = CheckAlarm(folder.Path(), 4, {7, 5});
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(due);
    EXPECT_EQ(due->kind, NotificationKind::AlarmClock);
    // The prefix keeps alarm clock 4 apart from calendar entry 4, whose notification carries the
    // plain number "4".
    EXPECT_EQ(due->number, "al4");
    // "Сигнал будильника:", the time as stored, "Комментарий:", the comment.
    EXPECT_EQ(due->lines,
              (Lines{"\xD1\xE8\xE3\xED\xE0\xEB \xE1\xF3\xE4\xE8\xEB\xFC\xED\xE8\xEA\xE0:", "7:05",
                     "\xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9:", "wake up"}));
}

TEST(AlarmCheck, TheOnFlagRingsAsANonZeroInteger) {
    struct Case {
        std::string_view onFlag;
        bool due;
    };
    // "-1" shows that the rule is "not zero" rather than "greater than zero", and "00" that the
    // flag is read as a number.
    const Case cases[] = {{"1", true}, {"17", true}, {"0", false}, {"00", false}, {"-1", true}};
    for (const Case& c : cases) {
        AlarmFolder folder;
        // The comment is empty but keeps its line; without it the on flag would move up to third
        // place and the file would have too few lines.
        folder.Store(1, "0\r\n30\r\n\r\n" + std::string(c.onFlag) + "\r\n");
        SCOPED_TRACE(std::string(c.onFlag));
        EXPECT_EQ(CheckAlarm(folder.Path(), 1, {0, 30}).has_value(), c.due);
    }
}

TEST(SetAlarm, WritesTheTypedTimeWithZeroAsDoubleZero) {
    struct Case {
        std::string_view hour, minute;
        std::string_view stored;
    };
    // Only a lone "0" is rewritten, to "00", in either field. Other input is stored as typed: "05"
    // keeps its zero and "5" gains none.
    const Case cases[] = {
        {"7", "0", "7\r\n00\r\nnote\r\n1\r\n"},
        {"0", "30", "00\r\n30\r\nnote\r\n1\r\n"},
        {"05", "5", "05\r\n5\r\nnote\r\n1\r\n"},
        {"0", "0", "00\r\n00\r\nnote\r\n1\r\n"},
    };
    for (const Case& c : cases) {
        AlarmFolder folder;
        SCOPED_TRACE(std::string(c.hour) + ":" + std::string(c.minute));
        const Result<AlarmLines> set = SetAlarm(folder.Path(), 3, c.hour, c.minute, "note");
        ASSERT_TRUE(set);
        EXPECT_EQ(folder.Stored(3), c.stored);
        // The lines returned must equal what a fresh read gives, so a caller can show them without
        // reading the file again.
        EXPECT_TRUE(SameLines(*set, ReadAlarm(folder.Path(), 3)));
        EXPECT_EQ(folder.Stored(2), "0\r\n0\r\n0\r\n0\r\n");
    }
}

TEST(SetAlarm, RefusesAnEmptyTimeOrALineBreakAndWritesNothing) {
    AlarmFolder folder;
    folder.Store(1, "6\r\n15\r\nkept\r\n1\r\n");
    // The first element spells out std::pair because the type of the list is deduced from it; the
    // bare braces after it cannot supply one.
    for (const auto& [hour, minute] : {std::pair{"", "5"}, {"7", ""}, {"", ""}}) {
        const Result<AlarmLines> set = SetAlarm(folder.Path(), 1, hour, minute, "x");
        ASSERT_FALSE(set);
        EXPECT_EQ(set.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(set.Error().message, "Не заполнены поля времени.");
    }
    // Written as it is, this comment would take two lines: the file would read back with the
    // comment "two" and the on flag "lines", which is no number, so the alarm would never ring.
    const Result<AlarmLines> broken = SetAlarm(folder.Path(), 1, "7", "5", "two\nlines");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.Error().kind, ErrorKind::Refusal);
    // Covers the empty times and the line break alike: after every refusal the earlier alarm is
    // still stored byte for byte.
    EXPECT_EQ(folder.Stored(1), "6\r\n15\r\nkept\r\n1\r\n");
}

TEST(SetAlarm, RefusesACommentThatWouldMakeTheFileTooLongToRead) {
    AlarmFolder folder;
    folder.Store(1, "6\r\n15\r\nkept\r\n1\r\n");
    const std::string longest(kAlarmFileLimit - std::string("7\r\n05\r\n\r\n1\r\n").size(), 'x');
    // Ties the two limits together: raising kAlarmCommentTypingLimit to the length the file can
    // hold, or beyond, fails here.
    ASSERT_GT(longest.size(), std::size_t(kAlarmCommentTypingLimit));
    const Result<AlarmLines> tooLong = SetAlarm(folder.Path(), 1, "7", "05", longest + "x");
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.Error().kind, ErrorKind::Refusal);
    EXPECT_EQ(tooLong.Error().message, "Комментарий слишком длинный: будильник не сохранён.");
    EXPECT_EQ(folder.Stored(1), "6\r\n15\r\nkept\r\n1\r\n");

    // One character fewer fills the file exactly to the limit. SetAlarm accepts it and ReadAlarm
    // returns it, so writer and reader agree on the boundary; if they did not, an alarm could be
    // saved that reads back as switched off.
    ASSERT_TRUE(SetAlarm(folder.Path(), 1, "7", "05", longest));
    EXPECT_EQ(ReadAlarm(folder.Path(), 1).comment, longest);
}

TEST(SetAlarm, MakesAMissingAlarmsFolder) {
    TempFolder folder;
    // A plain TempFolder has no alarms folder, unlike AlarmFolder, so SetAlarm must create it.
    ASSERT_TRUE(SetAlarm(folder.Path(), 5, "8", "45", ""));
    EXPECT_EQ(ReadBytes(AlarmFilePath(folder.Path(), 5)), "8\r\n45\r\n\r\n1\r\n");
    // Exactly one name: the other clocks get no files, and no helper file of the write stays
    // behind.
    EXPECT_EQ(FileNames(folder.Path() / "alarms"), std::vector<std::string>{"alarm5.al"});
}

TEST(SetAlarm, AFailedWriteIsAFailureAndLeavesNothingBehind) {
    // An alarm "file" that is a folder with something in it cannot be replaced, not even by
    // the superuser; nor can a folder be made where a file stands.
    AlarmFolder folder;
    // The file has to go first, because a folder cannot be created under a name a file holds.
    std::filesystem::remove(AlarmFilePath(folder.Path(), 2));
    std::filesystem::create_directories(AlarmFilePath(folder.Path(), 2) / "inside");
    const Result<AlarmLines> set = SetAlarm(folder.Path(), 2, "7", "30", "new");
    ASSERT_FALSE(set);
    EXPECT_EQ(set.Error().kind, ErrorKind::Failure);
    EXPECT_FALSE(SwitchOffAlarm(folder.Path(), 2));
    // The same five names as before the two failed writes, so neither left a partial or temporary
    // file beside them.
    EXPECT_EQ(FileNames(folder.Alarms()),
              (std::vector<std::string>{"alarm1.al", "alarm2.al", "alarm3.al", "alarm4.al",
                                        "alarm5.al"}));

    TempFolder blocked;
    WriteBytes(blocked.Path() / "alarms", "not a folder");
    const Result<void> off = SwitchOffAlarm(blocked.Path(), 1);
    ASSERT_FALSE(off);
    EXPECT_EQ(off.Error().kind, ErrorKind::Failure);
    // The file standing where the folder belongs must survive the failure with its content.
    EXPECT_EQ(ReadBytes(blocked.Path() / "alarms"), "not a folder");
}

TEST(SwitchOffAlarm, WritesFourZeroLinesAndLosesTheComment) {
    AlarmFolder folder;
    folder.Store(3, "6\r\n15\r\nkept\r\n1\r\n");
    ASSERT_TRUE(SwitchOffAlarm(folder.Path(), 3));
    EXPECT_EQ(folder.Stored(3), "0\r\n0\r\n0\r\n0\r\n");
    // Sets the alarm again with an empty comment, to show that the old text "kept" does not come
    // back from anywhere.
    ASSERT_TRUE(SetAlarm(folder.Path(), 3, "6", "15", ""));
    EXPECT_EQ(ReadAlarm(folder.Path(), 3).comment, "");
}

TEST(SwitchOffAlarm, AllFiveAreSwitchedOff) {
    AlarmFolder folder;
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        ASSERT_TRUE(SetAlarm(folder.Path(), clock, std::to_string(clock), "10", "c"));
    }
    // Content that cannot be parsed must not stop the loop over the clocks: switching off replaces
    // a file whatever it holds.
    folder.Store(4, "garbage");
    ASSERT_TRUE(SwitchOffAllAlarms(folder.Path()));
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        EXPECT_EQ(folder.Stored(clock), "0\r\n0\r\n0\r\n0\r\n") << clock;
    }
}

TEST(SnoozeAlarm, MovesTheStoredTimeFiveMinutesOnForGood) {
    struct Case {
        std::string_view stored;
        std::string_view snoozed;
    };
    // Times come out as plain integers, so "07" and "05" become "7" and "10", and the on flag 17
    // becomes 1. At 23:58 the minute reaches 63, which gives 3 with a carry, and hour 24 wraps to
    // 0. Only one carry is made: the largest minute ends 55 lower (5 added, 60 taken off),
    // although adding 5 first would not fit in 64 bits.
    const Case cases[] = {
        {"23\r\n58\r\nlate\r\n1\r\n", "0\r\n3\r\nlate\r\n1\r\n"},
        {"07\r\n05\r\nx\r\n1\r\n", "7\r\n10\r\nx\r\n1\r\n"},
        {"7\r\n55\r\nx\r\n1\r\n", "8\r\n0\r\nx\r\n1\r\n"},
        {"9\r\n54\r\n\r\n17\r\n", "9\r\n59\r\n\r\n1\r\n"},
        {"23\r\n55\r\nx\r\n1\r\n", "0\r\n0\r\nx\r\n1\r\n"},
        // Hand-edited times at the integer limits move on without overflowing.
        {"9223372036854775807\r\n9223372036854775807\r\nx\r\n1\r\n",
         "0\r\n9223372036854775752\r\nx\r\n1\r\n"},
        {"-9223372036854775808\r\n-9223372036854775808\r\nx\r\n1\r\n",
         "-9223372036854775808\r\n-9223372036854775803\r\nx\r\n1\r\n"},
    };
    for (const Case& c : cases) {
        AlarmFolder folder;
        folder.Store(1, c.stored);
        SCOPED_TRACE(std::string(c.stored));
        const Result<std::optional<AlarmLines>> snoozed = SnoozeAlarm(folder.Path(), 1);
        // The result has two levels: the outer one tells whether the operation succeeded, the
        // inner one whether there was a usable alarm to move.
        ASSERT_TRUE(snoozed);
        ASSERT_TRUE(*snoozed);
        EXPECT_EQ(folder.Stored(1), c.snoozed);
    }
    AlarmFolder folder;
    folder.Store(1, "23\r\n58\r\nlate\r\n1\r\n");
    ASSERT_TRUE(SnoozeAlarm(folder.Path(), 1));
    EXPECT_TRUE(CheckAlarm(folder.Path(), 1, {0, 3}));
    // The new time replaces the old one in the file, so the alarm no longer rings at 23:58 on
    // later days.
    EXPECT_FALSE(CheckAlarm(folder.Path(), 1, {23, 58}));
}

TEST(SnoozeAlarm, LeavesAnUnusableFileAlone) {
    AlarmFolder folder;
    folder.Store(2, "7\r\nfive\r\n");
    const Result<std::optional<AlarmLines>> snoozed = SnoozeAlarm(folder.Path(), 2);
    // An unusable file is no error: the call succeeds with no alarm inside, and the bytes are
    // neither repaired nor switched off.
    ASSERT_TRUE(snoozed);
    EXPECT_FALSE(*snoozed);
    EXPECT_EQ(folder.Stored(2), "7\r\nfive\r\n");
}

TEST(TimeInput, ValuesAboveTheLastHourOrMinuteAreCorrected) {
    struct Case {
        std::string_view typed;
        std::string_view hour;
        std::string_view minute;
    };
    // Each text goes through both corrections. From 24 to 59 only the hour is lowered, to 23; from
    // 60 on the minute becomes 59 too. Input within range stays as typed, "05" with its zero and
    // the empty field included.
    const Case cases[] = {
        {"", "", ""},       {"0", "0", "0"},    {"05", "05", "05"}, {"23", "23", "23"},
        {"24", "23", "24"}, {"30", "23", "30"}, {"59", "23", "59"}, {"60", "23", "59"},
        {"75", "23", "59"}, {"99", "23", "59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed));
        EXPECT_EQ(CorrectedHourInput(c.typed), c.hour);
        EXPECT_EQ(CorrectedMinuteInput(c.typed), c.minute);
    }
    EXPECT_TRUE(IsTimeInputCharacter(U'0'));
    EXPECT_TRUE(IsTimeInputCharacter(U'9'));
    EXPECT_FALSE(IsTimeInputCharacter(U'a'));
    EXPECT_FALSE(IsTimeInputCharacter(U'-'));
    EXPECT_FALSE(IsTimeInputCharacter(U'٣'));  // a digit of another script
}

// A database text with the header and one calendar entry per call of Add.
struct SignalDatabase {
    DatabaseText text{PlaceholderHeader("0")};

    // fields: signal hour, signal minute, status, next-signal day, month, year.
    void Add(RecordNumber number, const std::string& hour, const std::string& minute,
             const std::string& status, const std::string& day = "21",
             const std::string& month = "12", const std::string& year = "2026") {
        // The entry's own date is 1.12.2026, while its next signal is on 21.12.2026 by default.
        // Keeping them apart means a check that looked at the wrong date would find nothing due.
        AppendRecord(text, RecordKind::Calendar, number,
                     {"1", "12", "2026", "Work", "Office", "text " + std::to_string(number), "9",
                      "30", "10", "45", "n", hour, minute, status, day, month, year});
    }
    std::pair<std::string, std::string> SignalTime(RecordNumber number) const {
        // The first star opens the Result, the second the optional position, so the entry must
        // exist. The signal hour is the twelfth field given to Add and sits at offset 13: the
        // fields start two lines after the position found.
        const std::size_t tag = **FindRecord(text, RecordKind::Calendar, number);
        return {text.Line(tag + 13), text.Line(tag + 14)};
    }
};

// Equals the default next-signal date of Add, so an entry added without a date can come due today.
constexpr CalendarDay kToday{21, 12, 2026};

// Scans the whole text on each call and keeps nothing between calls, which makes it a fair
// reference for the watch. Numbers stay in the order the check reports them.
std::vector<std::string> DueNumbers(const DatabaseText& text, CalendarDay today, TimeOfDay now) {
    std::vector<std::string> numbers;
    for (const Notification& due : CheckCalendarSignals(text, today, now)) {
        EXPECT_EQ(due.kind, NotificationKind::CalendarSignal);
        numbers.push_back(due.number);
    }
    return numbers;
}

TEST(CalendarSignals, DueOnTheNextSignalDateAtTheSignalMinute) {
    SignalDatabase db;
    db.Add(5, "10", "05", "1");
    db.Add(6, "10", "5", "1", "021", "12", "2026");  // leading zeros compare as integers
    db.Add(7, "10", "5", "0");                       // signal off
    db.Add(8, "10", "5", "1", "20");                 // another day
    db.Add(9, "10", "", "1");                        // no minute: never due
    db.Add(10, "", "5", "1");                        // no hour: never due
    db.Add(11, "10", "5", "1", "21", "12", "2027");  // another year
    db.Add(12, "10", "5", "1", "", "12", "2026");    // broken next-signal date
    // Only 5 and 6 qualify; each other entry misses by a single condition: the status, the date,
    // or a signal time that is not complete.
    EXPECT_EQ(DueNumbers(db.text, kToday, {10, 5}), (std::vector<std::string>{"5", "6"}));
    EXPECT_TRUE(DueNumbers(db.text, kToday, {10, 6}).empty());
    EXPECT_TRUE(DueNumbers(db.text, kToday, {11, 5}).empty());
    EXPECT_TRUE(DueNumbers(db.text, {22, 12, 2026}, {10, 5}).empty());
    EXPECT_TRUE(DueNumbers(DatabaseText(), kToday, {10, 5}).empty());
}

TEST(CalendarSignals, TheNotificationDescribesTheEntry) {
    SignalDatabase db;
    // The odd mix of "08" and "0" shows both sides: the values match 8:00 as numbers, yet the last
    // line of the notification repeats them as stored, "08:0".
    db.Add(42, "08", "0", "1");
    const std::vector<Notification> due = CheckCalendarSignals(db.text, kToday, {8, 0});
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].number, "42");
    const Lines expected = {Cp1251FromUtf8("Сигнал:"),
                            "21.12.2026",
                            Cp1251FromUtf8("Категория: Work"),
                            Cp1251FromUtf8("Место: Office"),
                            Cp1251FromUtf8("Начало в 9:30, конец в 10:45"),
                            "text 42",
                            Cp1251FromUtf8("Время сигнала: 08:0")};
    EXPECT_EQ(due[0].lines, expected);
}

TEST(CalendarSignals, SnoozeMovesTheSignalFiveMinutesOnTheSameDay) {
    struct Case {
        std::string hour, minute;
        std::string snoozedHour, snoozedMinute;
    };
    // Unlike an alarm clock, a signal never passes midnight, because its date is not moved: 23:56
    // would become 0:01 and stops at 23:59 instead. Otherwise a carry works as usual, 10:57 giving
    // 62 minutes and so 11:2. An hour already at the integer maximum cannot take the carry, so it
    // stays and the minute becomes 59.
    const Case cases[] = {
        {"10", "57", "11", "2"},
        {"10", "00", "10", "5"},
        {"09", "54", "9", "59"},
        {"23", "56", "23", "59"},
        {"23", "59", "23", "59"},
        {"0", "55", "1", "0"},
        // Hand-edited times at the integer limits move on without overflowing.
        {"9223372036854775807", "9223372036854775807", "9223372036854775807", "59"},
        {"-9223372036854775808", "9223372036854775807", "-9223372036854775807",
         "9223372036854775752"},
        {"5", "-9223372036854775808", "5", "-9223372036854775803"},
    };
    for (const Case& c : cases) {
        SignalDatabase db;
        // A second entry ahead of the snoozed one: its signal time must stay 1:1, which shows that
        // only the lines of entry 4 are written.
        db.Add(3, "1", "1", "1");
        db.Add(4, c.hour, c.minute, "1");
        SCOPED_TRACE(c.hour + ":" + c.minute);
        ASSERT_TRUE(SnoozeCalendarSignal(db.text, 4));
        EXPECT_EQ(db.SignalTime(4), std::pair(c.snoozedHour, c.snoozedMinute));
        EXPECT_EQ(db.SignalTime(3), std::pair(std::string("1"), std::string("1")));
    }
    // The signal rings again at its new time that day; 23:59 rings on in its minute.
    SignalDatabase db;
    db.Add(4, "23", "59", "1");
    ASSERT_TRUE(SnoozeCalendarSignal(db.text, 4));
    EXPECT_EQ(DueNumbers(db.text, kToday, {23, 59}), std::vector<std::string>{"4"});
}

TEST(CalendarSignals, SnoozeOfAMissingOrBrokenEntryChangesNothing) {
    SignalDatabase db;
    db.Add(4, "10", "", "1");
    const Lines before = db.text.Lines().Copy();
    // An entry that no longer exists is not an error; there is simply nothing to move. An entry
    // whose signal time is no number is a failure, as the next call shows.
    EXPECT_TRUE(SnoozeCalendarSignal(db.text, 99));
    const Result<void> broken = SnoozeCalendarSignal(db.text, 4);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.Error().kind, ErrorKind::Failure);
    EXPECT_EQ(db.text.Lines(), before);
}

// The watch keeps the entries by signal time between ticks; whatever changes the text in
// between, it gives what a scan of the whole text gives.
TEST(CalendarSignals, TheWatchFollowsEveryChangeOfTheText) {
    SignalDatabase db;
    db.Add(5, "10", "05", "1");
    db.Add(6, "10", "5", "1", "021", "12", "2026");
    db.Add(7, "10", "5", "0");
    db.Add(8, "10", "10", "1");
    // One watch serves every check below, so anything it remembers from an earlier text or state
    // would show up as a wrong number.
    CalendarSignalWatch watch;
    const auto watched = [&](const DatabaseText& text, TimeOfDay now) {
        std::vector<std::string> numbers;
        for (const Notification& due : watch.Check(text, kToday, now)) {
            numbers.push_back(due.number);
        }
        // Compares with a full scan at each step, in addition to the literal lists the calls below
        // expect.
        EXPECT_EQ(numbers, DueNumbers(text, kToday, now));
        return numbers;
    };
    using Numbers = std::vector<std::string>;
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"5", "6"}));
    EXPECT_EQ(watched(db.text, {10, 10}), (Numbers{"8"}));

    const std::size_t seven = **FindRecord(db.text, RecordKind::Calendar, 7);
    // Switches the signal of entry 7 on by writing a single line, without any of the record
    // functions, so the watch has to notice plain line changes too.
    db.text.SetLine(seven + calendar_line::kSignalStatus, "1");
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"5", "6", "7"}));

    ASSERT_TRUE(SnoozeCalendarSignal(db.text, 5).Ok());
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"6", "7"}));
    // Entry 5 has moved from 10:05 to 10:10 and is reported before 8: entries due in the same
    // minute come in the order of the text, not in the order they reached that time.
    EXPECT_EQ(watched(db.text, {10, 10}), (Numbers{"5", "8"}));

    // An undone change, another text, a text with the entries removed.
    db.text.BeginChange();
    ASSERT_EQ(*DeleteRecord(db.text, RecordKind::Calendar, 6), 1);
    // Checked while the change is still open: the watch sees the deletion before it is settled.
    // With 5 snoozed and 6 gone, only 7 is left at 10:05.
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"7"}));
    db.text.UndoChange();
    // Undoing brings entry 6 back, so the watch must also follow a text that returns to an earlier
    // state.
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"6", "7"}));
    SignalDatabase other;
    other.Add(9, "10", "5", "1");
    EXPECT_EQ(watched(other.text, {10, 5}), (Numbers{"9"}));
    // Going back to the first text after a look at another one must not give entry 9, nor lose
    // what belongs here.
    EXPECT_EQ(watched(db.text, {10, 5}), (Numbers{"6", "7"}));
    // Replaces all lines inside the same object, so the watch cannot rely on the object's identity
    // to tell that its entries are out of date.
    db.text.Assign(DatabaseText().Lines().Copy());
    EXPECT_TRUE(watched(db.text, {10, 5}).empty());
}

}  // namespace
}  // namespace plendra
