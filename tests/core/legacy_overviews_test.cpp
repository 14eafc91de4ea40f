/*
 * Checks the texts and day labels built from the calendar and task folders of earlier releases.
 * The fixture lays out the folders with empty lists; a test then adds entries, each a name in
 * list.tpc and a file beside it, and asks for an overview of a given day. That day is always
 * passed in, so no result depends on the clock. Entries are read in list order, which makes the
 * order of the Add calls part of what is expected. A result holds its lines and a possible failure
 * side by side, so what was built before an error can still be checked.
 */
#include "overviews/all_in_one.h"
#include "overviews/next_days.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using test::TempFolder;

// Legacy calendar and task folders below a temporary current directory; every folder has a
// list, empty unless an entry is added.
struct LegacyFolders : ::testing::Test {
    TempFolder folder;
    // Refers to the path of folder and so must be declared after it.
    const std::filesystem::path& base = folder.Path();

    // Each list has to exist even when it is empty, since a missing one is a failure and not an
    // empty section. The checks are EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow.
    LegacyFolders() {
        for (const LegacyCalendarKind kind : kLegacyCalendarKinds) {
            std::filesystem::create_directories(LegacyCalendarFolder(base, kind));
            EXPECT_TRUE(WriteLineFile(LegacyCalendarFolder(base, kind) / "list.tpc", {}));
        }
        std::filesystem::create_directories(base / "todo");
        EXPECT_TRUE(WriteLineFile(base / "todo" / "list.tpc", {}));
    }

    void Add(const std::filesystem::path& folder, const std::string& name,
             const std::string& extension, const Lines& lines) {
        // Rewrites the list with the new name at its end; the folder must already have one. The
        // parameter folder hides the fixture's member of that name.
        Lines list = *ReadLineFile(folder / "list.tpc");
        list.push_back(name);
        ASSERT_TRUE(WriteLineFile(folder / "list.tpc", list));
        ASSERT_TRUE(WriteLineFile(folder / (name + extension), lines));
    }
    // A calendar entry: date, then rest (category, place), text, then rest (start, end, -, hour,
    // minute, -, switch and, for a weekly entry, the day of the month).
    void AddEntry(LegacyCalendarKind kind, const std::string& name, const std::string& date,
                  const std::string& text, Lines rest = Lines(9)) {
        Lines lines{date, rest[0], rest[1], text};
        lines.insert(lines.end(), rest.begin() + 2, rest.end());
        Add(LegacyCalendarFolder(base, kind), name, ".tpp", lines);
    }
    void AddTask(const std::string& name, const std::string& done, const std::string& priority,
                 const std::string& text, const std::string& day, const std::string& month,
                 const std::string& year) {
        Add(base / "todo", name, ".tpt",
            {Cp1251FromUtf8(done), Cp1251FromUtf8(priority), text, "", "", "", day, month, year});
    }
};

Lines Utf8(const Lines& lines) {
    Lines utf8;
    for (const std::string& line : lines) {
        utf8.push_back(Cp1251ToUtf8(line));
    }
    return utf8;
}

// The long rule frames a section title above and below, the short one closes an entry. The
// parentheses matter: with braces the string would hold two characters, not 35.
const std::string kRule35(35, '-');
const std::string kRule20(20, '-');
constexpr CalendarDay kMarch5th2004{5, 3, 2004};

TEST_F(LegacyFolders, OneOffEntriesAreDueOnTheirDayWithOrWithoutLeadingZeros) {
    AddEntry(LegacyCalendarKind::OneOff, "a", "05.03.2004", "leading zeros");
    AddEntry(LegacyCalendarKind::OneOff, "b", "5.3.2004", "plain");
    AddEntry(LegacyCalendarKind::OneOff, "c", "15.3.2004", "other day");
    // Month 13 is merely not equal to 3; such a date is passed over and is no failure.
    AddEntry(LegacyCalendarKind::OneOff, "d", "5.13.2004", "no such month");
    // Days are compared as whole numbers, so 25 does not match the 5th although it ends in 5.
    AddEntry(LegacyCalendarKind::Monthly, "m", "25.1.2003", "monthly on the 25th");
    AddEntry(LegacyCalendarKind::Monthly, "n", "5.1.2003", "monthly on the 5th");
    AddEntry(LegacyCalendarKind::Yearly, "y", "05.03.1990", "yearly");
    // A daily entry is due whatever its date line holds; the line is not parsed, only shown.
    AddEntry(LegacyCalendarKind::Daily, "e", "every day", "daily");
    // Due by the 5 in its last line and not by its date, 1 January 2000.
    AddEntry(LegacyCalendarKind::Weekly, "w", "1.1.2000", "weekly",
             {"", "", "", "", "", "", "", "", "", "5"});
    // Without a kind all five sections come, in a fixed order that does not follow the order of
    // adding. Dates appear as written in the file, with or without zeros, and lines without
    // content are left out of a block.
    const AllInOneText all = AllInOneCalendar(base, kMarch5th2004, std::nullopt);
    ASSERT_FALSE(all.failure);
    EXPECT_EQ(Utf8(all.lines), (Lines{kRule35,         "Однократные:",
                                      kRule35,         "05.03.2004",
                                      "leading zeros", kRule20,
                                      "5.3.2004",      "plain",
                                      kRule20,         kRule35,
                                      "Ежедневные:",   kRule35,
                                      "every day",     "daily",
                                      kRule20,         kRule35,
                                      "Еженедельные:", kRule35,
                                      "1.1.2000",      "weekly",
                                      kRule20,         kRule35,
                                      "Ежемесячные:",  kRule35,
                                      "5.1.2003",      "monthly on the 5th",
                                      kRule20,         kRule35,
                                      "Ежегодные:",    kRule35,
                                      "05.03.1990",    "yearly",
                                      kRule20}));
}

TEST_F(LegacyFolders, EntryBlocksShowCategoryTimesPlaceAndSignal) {
    const std::string yes = Cp1251FromUtf8("Да");
    AddEntry(LegacyCalendarKind::Daily, "a", "x", "full",
             {"work", "office", "10:00", "11:00", "", "9", "30", "", yes});
    AddEntry(LegacyCalendarKind::Daily, "b", "x", "no place, signal off",
             {"", "", "10:00", "11:00", "", "9", "30", "", Cp1251FromUtf8("Нет")});
    // Without an end time the whole line in brackets goes, the place and the start included. A
    // switch that is neither of the two known words drops the signal line.
    AddEntry(LegacyCalendarKind::Daily, "c", "x", "one time, odd switch",
             {"", "office", "10:00", "", "", "9", "30", "", "?"});
    const AllInOneText daily = AllInOneCalendar(base, kMarch5th2004, LegacyCalendarKind::Daily);
    ASSERT_FALSE(daily.failure);
    EXPECT_EQ(Utf8(daily.lines),
              (Lines{kRule35, "Ежедневные:", kRule35, "x - work", "(office, 10:00 - 11:00)",
                     "Сигнал: 9:30 (Вкл.)", "full", kRule20, "x", "(10:00 - 11:00)",
                     "Сигнал: 9:30 (Откл.)", "no place, signal off", kRule20, "x",
                     "one time, odd switch", kRule20}));

    const AllInOneText work = AllInOneCategory(base, kMarch5th2004, "work");
    EXPECT_EQ(Utf8(work.lines).front(), "x - work") << "no section titles";
    // The heading with the category, the place and times, the signal, the text and the rule.
    EXPECT_EQ(work.lines.size(), 5u);
    EXPECT_EQ(LegacyCategories(base), (Lines{"work"}));
}

TEST_F(LegacyFolders, OpenTasksDueTodayOrOverdue) {
    AddTask("a", "Нет", "2.Средний", "due today", "05", "3", "2004");
    AddTask("b", "Нет", "1.Высокий", "overdue", "25", "12", "2003");
    AddTask("c", "Да", "2.Средний", "done", "5", "3", "2004");
    AddTask("d", "Нет", "3.Низкий", "later", "6", "3", "2004");
    // A task without a proper date is passed over, while a calendar entry with a bad number stops
    // the text.
    AddTask("e", "Нет", "1.Высокий", "not a date", "x", "3", "2004");
    const auto texts = [&](TaskSelection selection) {
        const AllInOneText tasks = AllInOneTasks(base, kMarch5th2004, selection);
        EXPECT_FALSE(tasks.failure);
        Lines shown;
        // A task takes four lines: priority, text, due date and rule. The text is the second,
        // hence the start at 1 and the step of 4.
        for (std::size_t i = 1; i < tasks.lines.size(); i += 4) {
            shown.push_back(tasks.lines[i]);
        }
        return shown;
    };
    // The order is that of the list; the high priority of the overdue task does not move it up.
    EXPECT_EQ(texts(TaskSelection::DueOrOverdue), (Lines{"due today", "overdue"}));
    EXPECT_EQ(texts(TaskSelection::Overdue), (Lines{"overdue"}));
    EXPECT_EQ(texts(TaskSelection::Normal), (Lines{"due today"}));
    EXPECT_EQ(texts(TaskSelection::High), Lines{}) << "an overdue task is not due today";
    // On 10 January 2004 the date 25.12.2003 has the greater day and month and is overdue only
    // because the year is compared first. The tasks of March 2004 are not yet due.
    EXPECT_EQ(
        Utf8(AllInOneTasks(base, {10, 1, 2004}, TaskSelection::Overdue).lines),
        (Lines{"Приоритет: 1.Высокий", "overdue", "Срок: 25.12.2003 (Просрочено!)", kRule20}));
    const AllInOneText shown = AllInOneOnShow(base, kMarch5th2004);
    EXPECT_EQ(Utf8(shown.lines)[16], "Дела:");
    EXPECT_EQ(Utf8(shown.lines)[18], "Приоритет: 2.Средний");
    EXPECT_EQ(Utf8(shown.lines)[20], "Срок: 05.3.2004");
}

TEST_F(LegacyFolders, AFailureStopsTheTextAndKeepsWhatWasWritten) {
    AddEntry(LegacyCalendarKind::OneOff, "a", "5.3.2004", "shown");
    AddEntry(LegacyCalendarKind::Weekly, "w", "1.1.2000", "bad day",
             {"", "", "", "", "", "", "", "", "", "fifth"});
    const AllInOneText text = AllInOneOnShow(base, kMarch5th2004);
    ASSERT_TRUE(text.failure);
    EXPECT_EQ(text.failure->kind, ErrorKind::Failure);
    // Three lines of title and three of entry, then two bare titles. The weekly day "fifth" is no
    // number, so the monthly and yearly sections and the tasks are not reached.
    EXPECT_EQ(text.lines.size(), 3u + 3u + 3u + 3u)
        << "one-off with its entry, daily, weekly title";
    std::filesystem::remove(LegacyCalendarFolder(base, LegacyCalendarKind::Yearly) / "list.tpc");
    EXPECT_TRUE(AllInOneCalendar(base, kMarch5th2004, LegacyCalendarKind::Yearly).failure);
}

// The due check reads the date line alone; only a due entry's block needs the rest.
TEST_F(LegacyFolders, AShortEntryThatIsNotDueIsPassedOver) {
    const std::filesystem::path oneOff = LegacyCalendarFolder(base, LegacyCalendarKind::OneOff);
    Add(oneOff, "a", ".tpp", {"1.1.2001", "", "", "long ago"});
    AddEntry(LegacyCalendarKind::OneOff, "b", "5.3.2004", "due",
             {"work", "", "", "", "", "", "", "", ""});
    // A single line is enough here: 25 is not the 5th, so nothing after the date is asked for.
    Add(LegacyCalendarFolder(base, LegacyCalendarKind::Monthly), "m", ".tpp", {"25.1.2003"});
    const AllInOneText all = AllInOneOnShow(base, kMarch5th2004);
    ASSERT_FALSE(all.failure) << all.failure->message;
    EXPECT_EQ(Utf8(all.lines).at(3), "5.3.2004 - work");
    EXPECT_EQ(Utf8(all.lines).at(4), "due");
    EXPECT_EQ(Lines(all.lines.end() - 3, all.lines.end()),
              (Lines{kRule35, Cp1251FromUtf8("Дела:"), kRule35}));

    // The category filter reads the category of a due entry before its other lines.
    Add(LegacyCalendarFolder(base, LegacyCalendarKind::Yearly), "y", ".tpp",
        {"05.03.1990", "other"});
    // The yearly entry is due on 5 March but has only two lines. Its category differs from "work",
    // so it is dropped before the missing lines could fail the text.
    const AllInOneText work = AllInOneCategory(base, kMarch5th2004, "work");
    ASSERT_FALSE(work.failure) << work.failure->message;
    EXPECT_EQ(Utf8(work.lines), (Lines{"5.3.2004 - work", "due", kRule20}));

    // A due entry still needs the lines of its block.
    Add(oneOff, "c", ".tpp", {"5.3.2004", "", "", "short"});
    const AllInOneText failed = AllInOneCalendar(base, kMarch5th2004, LegacyCalendarKind::OneOff);
    ASSERT_TRUE(failed.failure);
    EXPECT_TRUE(failed.failure->message.ends_with("c.tpp меньше 9 строк."))
        << failed.failure->message;
    // The failing entry leaves no part of its block behind, not even its date.
    EXPECT_EQ(failed.lines.size(), 3u + 3u) << "the title and the due entry before it";
}

TEST_F(LegacyFolders, NextDaysCountOnAcrossMonthsAndYearsAndMarkOneOffEntries) {
    AddEntry(LegacyCalendarKind::OneOff, "a", "05.02.2005", "feb");
    AddEntry(LegacyCalendarKind::OneOff, "b", "1.1.2005", "new year");
    AddEntry(LegacyCalendarKind::Daily, "d", "1.2.2005", "daily never marks");
    const auto days = [&](CalendarDay today) {
        const NextDays next = ReadNextDays(base, today);
        EXPECT_FALSE(next.failure);
        EXPECT_EQ(next.labels.size(), 31u);
        std::vector<long long> shown;
        std::vector<int> marked;
        for (std::size_t k = 0; k < next.labels.size(); ++k) {
            shown.push_back(next.labels[k].day);
            if (next.labels[k].marked) {
                // Marks are collected as positions from 1, while the index into the labels starts
                // at 0.
                marked.push_back(int(k) + 1);
            }
        }
        return std::pair{shown, marked};
    };
    auto [shown, marked] = days({20, 1, 2005});
    EXPECT_EQ(shown.front(), 20);
    EXPECT_EQ(shown[11], 31);
    EXPECT_EQ(shown[12], 1);
    EXPECT_EQ(shown.back(), 19);
    // Label 1 is 20 January, so label 13 is 1 February and label 17 is 5 February. The entry of 1
    // January lies before the first label, and the daily entry dated 1 February leaves label 13
    // unmarked.
    EXPECT_EQ(marked, std::vector<int>{17});

    std::tie(shown, marked) = days({30, 1, 2005});
    EXPECT_EQ(shown[0], 30);
    EXPECT_EQ(shown[2], 1);
    EXPECT_EQ(shown[29], 28);
    EXPECT_EQ(shown[30], 1) << "the last label is 1 March";

    std::tie(shown, marked) = days({15, 12, 2004});
    EXPECT_EQ(shown[17], 1);
    // 15 to 31 December take 17 labels, so 1 January 2005 is the 18th and the year has to move on
    // with the month.
    EXPECT_EQ(marked, std::vector<int>{18});
    EXPECT_EQ(ReadNextDays(base, {15, 12, 2004}).entries, (Lines{"1.1.2005: new year"}));

    EXPECT_EQ(NextCalendarDay({28, 2, 1900}).day, 29) << "every fourth year is a leap year";
    EXPECT_EQ(NextCalendarDay({28, 2, 2005}).month, 3);

    AddEntry(LegacyCalendarKind::OneOff, "today", "20.1.2005", "before the failure");
    // Listed after the entry for 20 January, so that one has already marked the first label when
    // the "x" is met.
    AddEntry(LegacyCalendarKind::OneOff, "bad", "x.1.2005", "no number");
    const NextDays failed = ReadNextDays(base, {20, 1, 2005});
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->message, "\"x\" не является целым числом.");
    ASSERT_EQ(failed.labels.size(), 1u) << "the filling stops at the first label";
    EXPECT_TRUE(failed.labels[0].marked) << "marked by the entry before the failing one";
    // The entry of 5 February is not among these although it stands earlier in the list: entries
    // are gathered label by label, and its label was never reached.
    EXPECT_EQ(failed.entries, (Lines{"20.1.2005: before the failure"}));
}

}  // namespace
}  // namespace plendra
