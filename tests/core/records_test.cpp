/*
 * Checks the rules for tasks, notes and links: correcting typed dates, validating editor fields,
 * listing, saving, deleting and exporting. Tests build a DatabaseText from appended blocks, run
 * one operation and compare either the rows it gives or the raw lines it leaves. Saving an
 * existing record removes its block and appends a new one with the next number from counter.tpc,
 * so tests that save need a CounterFolder. Exports write below export/notes and export/links in a
 * temporary folder and report files that could not be written without stopping.
 */
#include "records/calendar_day.h"
#include "records/link_records.h"
#include "records/note_records.h"
#include "records/record_export.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plendra {
namespace {

using test::EmptyDatabase;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The index in kTaskPriorities is also the rank in the task list: TaskRows puts these ahead of
// Middle, and Middle ahead of Low.
const std::string& High() {
    return kTaskPriorities[0];
}
const std::string& Middle() {
    return kTaskPriorities[1];
}
const std::string& Low() {
    return kTaskPriorities[2];
}

void AppendNote(DatabaseText& text, RecordNumber number, const std::string& title,
                const Lines& body) {
    // The count of body lines comes before the title, and readers rely on it to find where the
    // note ends. Here it is taken from the body, so the block is consistent; tests that need a
    // wrong count append the lines themselves.
    Lines fields{std::to_string(body.size()), title};
    fields.insert(fields.end(), body.begin(), body.end());
    AppendRecord(text, RecordKind::Note, number, fields);
}

void AppendTask(DatabaseText& text, RecordNumber number, const std::string& priority,
                const std::string& done) {
    AppendRecord(text, RecordKind::Task, number,
                 {priority, "task " + std::to_string(number), "1", "2", "2030", done});
}

// A program folder whose counter holds 41.
struct CounterFolder : TempFolder {
    // The next record saved in this folder gets number 42, and the file then holds 42.
    CounterFolder() { WriteBytes(Db() / "counter.tpc", "41\r\n"); }
};

// There is no expected year, because the correction has to leave the typed year as it was.
struct CorrectionCase {
    TypedDate typed;
    DateField changed;
    std::string day;
    std::string month;
};

TEST(TaskDate, DayAndMonthAreCorrectedAsTyped) {
    // The changed field is capped first, a day to 31 or a month to 12, and then the day is fitted
    // to the month: "40" in June becomes 31 and then 30. Without a full year February may have 29
    // days. The year 202 has to wait, since it does not divide by 4: cutting 29 to 28 there would
    // stay wrong once 2024 is typed, because nothing is raised again. 1900 divides by 4 and so
    // keeps the 29th.
    const CorrectionCase cases[] = {
        {{"35", "", ""}, DateField::Day, "31", ""},
        {{"31", "2", ""}, DateField::Month, "29", "2"},
        {{"30", "2", ""}, DateField::Day, "29", "2"},
        {{"29", "2", ""}, DateField::Month, "29", "2"},
        {{"31", "4", ""}, DateField::Month, "30", "4"},
        {{"31", "11", ""}, DateField::Day, "30", "11"},
        {{"40", "6", ""}, DateField::Day, "30", "6"},
        // The month is known by its value: "02" and "04" are February and April.
        {{"31", "02", ""}, DateField::Month, "29", "02"},
        {{"31", "04", ""}, DateField::Day, "30", "04"},
        {{"31", "09", "2027"}, DateField::Year, "30", "09"},
        {{"31", "13", ""}, DateField::Month, "31", "12"},
        {{"5", "99", ""}, DateField::Month, "5", "12"},
        // Each field is capped only when it changed itself.
        {{"5", "13", ""}, DateField::Day, "5", "13"},
        {{"35", "", ""}, DateField::Month, "35", ""},
        {{"35", "13", ""}, DateField::Year, "35", "13"},
        // Nothing is raised.
        {{"0", "0", ""}, DateField::Day, "0", "0"},
        {{"", "2", ""}, DateField::Month, "", "2"},
        // February has 28 days in a year typed in full that is no leap year, whichever field
        // changed; every fourth year is a leap year.
        {{"31", "02", "2027"}, DateField::Month, "28", "02"},
        {{"29", "2", "2027"}, DateField::Year, "28", "2"},
        {{"30", "2", "2027"}, DateField::Day, "28", "2"},
        {{"29", "2", "2028"}, DateField::Year, "29", "2"},
        {{"29", "2", "1900"}, DateField::Year, "29", "2"},
        // On the way to 2024 the year field holds 202: no year yet.
        {{"29", "2", "202"}, DateField::Year, "29", "2"},
        {{"28", "2", "2027"}, DateField::Year, "28", "2"},
    };
    for (const CorrectionCase& c : cases) {
        const TypedDate result = CorrectDayAndMonth(c.typed, c.changed);
        const std::string typed = c.typed.day + "." + c.typed.month + "." + c.typed.year;
        EXPECT_EQ(result.day, c.day) << typed;
        EXPECT_EQ(result.month, c.month) << typed;
        EXPECT_EQ(result.year, c.typed.year) << typed;
    }
}

TEST(TaskDate, PastDaysCompareYearThenMonthThenDay) {
    // The parts are compared as plain numbers, without checking that the date exists. 31.11.2026
    // is past because month 11 is below 12, whatever its day, and month 13 counts as later than
    // December.
    const CalendarDay today{21, 12, 2026};
    EXPECT_FALSE(IsPastDay({21, 12, 2026}, today));
    EXPECT_TRUE(IsPastDay({20, 12, 2026}, today));
    EXPECT_TRUE(IsPastDay({31, 11, 2026}, today));
    EXPECT_TRUE(IsPastDay({1, 1, 2026 - 1000}, today));
    EXPECT_FALSE(IsPastDay({1, 1, 2027}, today));
    EXPECT_FALSE(IsPastDay({1, 13, 2026}, today));
}

TEST(TaskEditorChecks, MessagesComeInOrderAndTodayIsAccepted) {
    const CalendarDay today{21, 12, 2026};
    const TaskContent valid{High(), "call", "21", "12", "2026", "0"};
    EXPECT_TRUE(ValidateTask(valid, true, today).Ok());

    struct Case {
        TaskContent task;
        bool priorityChosen;
        std::string message;
    };
    // The first case breaks several rules at once and still gets the message about the priority,
    // which fixes the order of the checks. 31.11.2026 is no real date, yet it is reported as past
    // and not as wrong.
    const Case cases[] = {
        {{"", "", "", "", "", "0"}, false, "Приоритет не задан."},
        {{High(), "", "", "", "", "0"}, true, "Отсутствует комментарий."},
        {{High(), "call", "21", "", "2026", "0"}, true, "Дата выполнения задана не полностью."},
        {{High(), "call", "20", "12", "2026", "0"}, true, "Дата выполнения уже прошла."},
        {{High(), "call", "31", "11", "2026", "0"}, true, "Дата выполнения уже прошла."},
    };
    for (const Case& c : cases) {
        const Result<void> checked = ValidateTask(c.task, c.priorityChosen, today);
        ASSERT_FALSE(checked.Ok()) << c.message;
        EXPECT_EQ(checked.Error().message, c.message);
    }
}

TEST(NoteRecords, DeleteRemovesCountPlusFiveLinesOfEveryCopyAndNothingElse) {
    DatabaseText text = EmptyDatabase();
    // A note takes its body lines plus five: the opening tag, number, count, title and closing
    // tag. The two notes numbered 6 therefore take 8 and 5 lines. The link between them would be
    // damaged if the length were wrong or the copies were removed as one stretch.
    AppendNote(text, 5, "before", {"b"});
    AppendNote(text, 6, "doomed", {"one", "two", "three"});
    AppendRecord(text, RecordKind::Link, 7, {"n", "http://", "x", ""});
    AppendNote(text, 6, "doomed again", {});
    AppendNote(text, 8, "after", {"a1", "a2"});
    DatabaseText expected = EmptyDatabase();
    AppendNote(expected, 5, "before", {"b"});
    AppendRecord(expected, RecordKind::Link, 7, {"n", "http://", "x", ""});
    AppendNote(expected, 8, "after", {"a1", "a2"});

    const Result<int> removed = DeleteNote(text, 6);
    ASSERT_TRUE(removed.Ok());
    // The result counts the removed copies, not lines.
    EXPECT_EQ(*removed, 2);
    EXPECT_EQ(text.Lines(), expected.Lines());
}

TEST(NoteRecords, SavingAnEditedNoteGivesItANewNumberAtTheEnd) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 5, "old", {"line"});
    AppendNote(text, 6, "other", {"x"});

    // The counter goes from 41 to 42, the old block of note 5 disappears and the new one is
    // written at the end, behind note 6. The empty middle line of the body counts as a line, hence
    // the 3 in the expected block.
    const Result<RecordNumber> saved =
        SaveNote(text, RecordNumber(5), {"new", {"grown", "", "body"}}, folder.Path());
    ASSERT_TRUE(saved.Ok()) << saved.Error().message;
    EXPECT_EQ(*saved, 42);
    EXPECT_EQ(ReadBytes(folder.Db() / "counter.tpc"), "42\r\n");

    DatabaseText expected = EmptyDatabase();
    AppendNote(expected, 6, "other", {"x"});
    expected.Append({"<note>", "42", "3", "new", "grown", "", "body", "</note>"});
    EXPECT_EQ(text.Lines(), expected.Lines());

    const auto found = FindNote(text, 42);
    ASSERT_TRUE(found.Ok() && found->has_value());
    EXPECT_EQ((*found)->body, (Lines{"grown", "", "body"}));
}

TEST(NoteRecords, ANewNoteIsAppendedAndAFailedCounterChangesNothing) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    ASSERT_TRUE(SaveNote(text, std::nullopt, {"t", {""}}, folder.Path()).Ok());
    // Six lines are tag, number, count, title, one empty body line and closing tag. The two
    // iterators must belong to one vector, so this depends on Lines() returning a reference and
    // not a copy.
    EXPECT_EQ(Lines(text.Lines().end() - 6, text.Lines().end()),
              (Lines{"<note>", "42", "1", "t", "", "</note>"}));

    std::filesystem::remove(folder.Db() / "counter.tpc");
    const DatabaseText before = text;
    // Without a new number the edit must fail before note 42 is lost, so the text is compared line
    // by line with the copy taken before.
    EXPECT_FALSE(SaveNote(text, RecordNumber(42), {"t2", {"x"}}, folder.Path()).Ok());
    EXPECT_EQ(text.Lines(), before.Lines());
}

TEST(NoteRecords, ChecksAndListRows) {
    EXPECT_EQ(ValidateNote("", "").Error().message, "Отсутствует заголовок");
    EXPECT_EQ(ValidateNote("t", "").Error().message, "Отсутствует текст");
    // A single line break is enough to count as text; just an entirely empty body is refused.
    EXPECT_TRUE(ValidateNote("t", "\n").Ok());

    DatabaseText text = EmptyDatabase();
    AppendNote(text, 9, "b", {"x"});
    AppendNote(text, 3, "a", {});
    const std::vector<RecordRow> rows = NoteRows(text).Copy();
    ASSERT_EQ(rows.size(), 2u);
    // Rows keep the order of the database, "b" before "a", although the sorted setting is on at
    // this point. NoteRows does not sort by itself.
    EXPECT_EQ(rows[0].cells, Lines{"b"});
    EXPECT_EQ(rows[0].number, "9");
    EXPECT_EQ(rows[1].number, "3");

    EXPECT_TRUE(NotesListSorted(text));
    // NotesListSorted takes its setting from the line at index 14, and "0" turns it off.
    text.SetLine(14, "0");
    EXPECT_FALSE(NotesListSorted(text));
}

TEST(LinkRecords, PrefixIsChosenByTheFirstCharactersInOrder) {
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"http://", 0},   {"shttp://", 1}, {"ftp://", 2},     {"ed2k://", 3},
        {"news://", 4},   {"mailto:", 5},  {"http://www", 0}, {"mailto:someone", 5},
        {"https://", {}}, {"HTTP://", {}}, {"http:/", {}},    {"", {}},
    };
    for (const auto& [stored, index] : cases) {
        EXPECT_EQ(LinkPrefixIndex(stored), index) << stored;
    }
}

TEST(LinkRecords, OnlyWebMailAndNewsAddressesMayBeOpened) {
    // Here case does not matter, and https is accepted although LinkPrefixIndex has no entry for
    // it, so the two functions cannot stand in for each other.
    for (const std::string_view opened :
         {"http://example.org", "HTTPS://example.org/a?b", "shttp://x", "ftp://files.example",
          "ed2k://|file|x|1|", "news://news.example/group", "mailto:anna@example.org"}) {
        EXPECT_TRUE(IsOpenableAddress(opened)) << opened;
    }
    for (const std::string_view refused :
         {"/bin/sh", "evil.desktop", "file:///etc/shadow", "FILE:///etc/shadow", "./run.sh",
          "javascript:alert(1)", "smb://host/share", "http://", "", " http://example.org",
          "example.org", "httpx://example.org"}) {
        EXPECT_FALSE(IsOpenableAddress(refused)) << refused;
    }
}

TEST(LinkRecords, RowsShowTheFullAddressAndChecksComeInOrder) {
    DatabaseText text = EmptyDatabase();
    AppendRecord(text, RecordKind::Link, 4, {"Mail", "mailto:", "me@example.org", ""});
    const std::vector<RecordRow> rows = LinkRows(text).Copy();
    ASSERT_EQ(rows.size(), 1u);
    // The last cell joins prefix and address. The middle one is the fourth field of the record,
    // empty here, so the cells do not follow the order in which the fields are stored.
    EXPECT_EQ(rows[0].cells, (Lines{"Mail", "", "mailto:me@example.org"}));
    EXPECT_EQ(rows[0].number, "4");

    EXPECT_EQ(ValidateLink({"", "", "", ""}, false).Error().message, "Отсутствует имя ссылки!");
    EXPECT_EQ(ValidateLink({"n", "", "", ""}, false).Error().message, "Отсутствует префикс!");
    EXPECT_EQ(ValidateLink({"n", "ftp://", "", ""}, true).Error().message, "Отсутствует адрес!");
    EXPECT_TRUE(ValidateLink({"n", "ftp://", "a", ""}, true).Ok());
}

TEST(RecordReading, ABlockCutOffAtTheEndIsNotListedAndStopsWhatMustReadIt) {
    DatabaseText text = EmptyDatabase();
    AppendRecord(text, RecordKind::Link, 1, {"whole", "http://", "a", ""});
    // The block ends after its first field, with no closing tag. The list passes it over, while
    // FindLink for that number and AllLinks report an error, so that nothing goes on as if the
    // data were complete.
    text.Append({"<link>", "2", "cut"});
    ASSERT_EQ(LinkRows(text).size(), 1u);
    EXPECT_EQ(LinkRows(text)[0].number, "1");
    EXPECT_TRUE(FindLink(text, 1).Ok());
    EXPECT_FALSE(FindLink(text, 2).Ok());
    EXPECT_FALSE(AllLinks(text).Ok());

    DatabaseText notes = EmptyDatabase();
    AppendNote(notes, 1, "whole", {"x"});
    // This block is closed, but its count promises nine body lines and there are none. The list
    // needs just the title and shows it; reading the body fails. The export must read the notes
    // before it writes the first file, since even "whole.txt" may not exist afterwards.
    notes.Append({"<note>", "2", "9", "count past the end", "</note>"});
    ASSERT_EQ(NoteRows(notes).size(), 2u);
    EXPECT_FALSE(FindNote(notes, 2).Ok());
    const TempFolder folder;
    EXPECT_FALSE(ExportNotes(notes, folder.Path()).Ok());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "export" / "notes" / "whole.txt"));
}

TEST(TaskRecords, ListGroupsOpenThenDoneByPriorityInDatabaseOrder) {
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 1, Low(), "0");
    AppendTask(text, 2, High(), "1");
    AppendTask(text, 3, Middle(), "0");
    AppendTask(text, 4, High(), "0");
    AppendTask(text, 5, "4.Other", "0");
    AppendTask(text, 6, High(), "2");
    AppendTask(text, 7, Low(), "1");
    AppendTask(text, 8, High(), "0");
    AppendTask(text, 9, High() + " ", "0");

    std::vector<std::string> order;
    for (const RecordRow& row : TaskRows(text).Copy()) {
        order.push_back(row.number);
    }
    // Open tasks come first, each half ordered by priority and then by place in the text: 4 and 8
    // are high, 3 middle, 1 low, then 2 and 7 are done. Task 5 has an unknown priority, 6 a done
    // mark other than 0 or 1, and 9 a trailing space, so none of them is listed.
    EXPECT_EQ(order, (std::vector<std::string>{"4", "8", "3", "1", "2", "7"}));

    const std::vector<RecordRow> rows = TaskRows(text).Copy();
    EXPECT_EQ(rows[0].cells, (Lines{High(), "\xCD\xE5\xF2", "task 4", "1.2.2030"}));
    EXPECT_EQ(rows[4].cells[1], "\xC4\xE0");
}

TEST(TaskRecords, ToggleSwitchesOnlyZeroAndOneAndReordersTheList) {
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 1, High(), "0");
    AppendTask(text, 2, High(), "1");
    AppendTask(text, 3, High(), "0");
    AppendTask(text, 4, High(), "x");

    // Task 2 goes from done to open and so moves from last place to its place in the text, between
    // 1 and 3.
    ASSERT_EQ(*ToggleTaskDone(text, 2), 1);
    std::vector<std::string> order;
    for (const RecordRow& row : TaskRows(text).Copy()) {
        order.push_back(row.number);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));

    ASSERT_EQ(*ToggleTaskDone(text, 4), 1);
    // The done mark is the eighth line of the block, after the tag, number, priority, text and
    // three date lines. The return value 1 tells that the record was found, not that its mark
    // changed: "x" stays.
    EXPECT_EQ(text.Line(*FindRecord(text, RecordKind::Task, 4).Value() + 7), "x");
    EXPECT_EQ(*ToggleTaskDone(text, 99), 0);
}

TEST(TaskRecords, SavedTasksKeepTheDigitsAsTypedAndAreNotDone) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 5, Low(), "1");
    // Saving does not correct the date, so 31.02 is stored with its leading zero. The done mark
    // passed in is "1" and the stored one "0": an edited task becomes open again.
    ASSERT_TRUE(
        SaveTask(text, RecordNumber(5), {High(), "c", "31", "02", "2030", "1"}, folder.Path())
            .Ok());
    EXPECT_EQ(Lines(text.Lines().end() - 9, text.Lines().end()),
              (Lines{"<todo>", "42", High(), "c", "31", "02", "2030", "0", "</todo>"}));
    EXPECT_FALSE(FindRecord(text, RecordKind::Task, 5)->has_value());
}

TEST(RecordExports, FileNamesCannotLeaveTheirFolder) {
    // Separators, reserved characters and the tab each become one underscore, and a pair of dots
    // becomes two. In "..." the first two dots form the pair and the third stays; a single dot, as
    // in "v1.2", is kept.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain name", "plain name"},
        {"../x", "___x"},
        {"..", "__"},
        {"a/b\\c", "a_b_c"},
        {"*?\"<>|:", "_______"},
        {"tab\there", "tab_here"},
        {"...", "__."},
        {"v1.2", "v1.2"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(SafeFileName(name), safe) << name;
    }
}

TEST(RecordExports, ShortcutFileHasItsFourLines) {
    EXPECT_EQ(ShortcutFileBytes("mailto:me@example.org"),
              "[DEFAULT]\r\nBASEURL=mailto:me@example.org\r\n[InternetShortcut]\r\n"
              "URL=mailto:me@example.org\r\n");
}

TEST(RecordExports, NotesGoToTheProgramFolderAndTheLaterTitleWins) {
    const TempFolder folder;
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 1, "../x", {"escape?"});
    AppendNote(text, 2, "Same", {"first"});
    AppendNote(text, 3, "Same", {"\xCF\xF0\xE8\xE2\xE5\xF2", ""});

    const Result<ExportReport> exported = ExportNotes(text, folder.Path());
    ASSERT_TRUE(exported.Ok()) << exported.Error().message;
    // Three notes were written into two files: the count is of notes, and the second "Same"
    // replaced the first.
    EXPECT_EQ(exported->written, 3);
    const std::filesystem::path notes = folder.Path() / "export" / "notes";
    EXPECT_EQ(test::FileNames(notes), (std::vector<std::string>{"Same.txt", "___x.txt"}));
    // The body bytes are written in their stored encoding, a line break after each line, so the
    // empty last line adds a second one.
    EXPECT_EQ(ReadBytes(notes / "Same.txt"), "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n");
    EXPECT_EQ(ReadBytes(notes / "___x.txt"), "escape?\r\n");
    // This is where "../x" would have landed had the dots and the slash been kept.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "export" / "x.txt"));
    EXPECT_EQ(NotesExportedMessage(3), "Успешно экспортировано 3 заметок в \"export/notes\".");
}

// 125 Cyrillic letters are 250 bytes of file name: ".txt" still fits the 255 a name may have,
// and so must the writer's temporary name beside it.
TEST(RecordExports, ALongCyrillicTitleIsExported) {
    const TempFolder folder;
    DatabaseText text = EmptyDatabase();
    const std::string title(125, '\xC6');
    AppendNote(text, 1, title, {"body"});
    const Result<ExportReport> exported = ExportNotes(text, folder.Path());
    ASSERT_TRUE(exported.Ok()) << exported.Error().message;
    const std::vector<std::string> names = test::FileNames(folder.Path() / "export" / "notes");
    ASSERT_EQ(names.size(), 1U);
    // 250 bytes for the title and 4 for ".txt" make 254, so the title is used uncut.
    EXPECT_EQ(names.front().size(), 254U);
}

TEST(RecordExports, NoNotesWritesNothingAndCountsZero) {
    const TempFolder folder;
    const Result<ExportReport> exported = ExportNotes(EmptyDatabase(), folder.Path());
    ASSERT_TRUE(exported.Ok());
    EXPECT_EQ(exported->written, 0);
    EXPECT_TRUE(test::FileNames(folder.Path() / "export" / "notes").empty());
}

TEST(RecordExports, LinksBecomeShortcutFilesNamedSafely) {
    const TempFolder folder;
    DatabaseText text = EmptyDatabase();
    AppendRecord(text, RecordKind::Link, 1, {"Site", "http://", "old.example", ""});
    AppendRecord(text, RecordKind::Link, 2, {"a/../b", "ftp://", "files.example", "c"});
    AppendRecord(text, RecordKind::Link, 3, {"Site", "http://", "new.example", ""});

    ASSERT_TRUE(ExportLinks(text, folder.Path()).Ok());
    const std::filesystem::path links = folder.Path() / "export" / "links";
    // The slash, the two dots and the second slash give the four underscores of "a____b".
    EXPECT_EQ(test::FileNames(links), (std::vector<std::string>{"Site.url", "a____b.url"}));
    EXPECT_EQ(ReadBytes(links / "Site.url"), ShortcutFileBytes("http://new.example"));
}

// A note titled with 130 Cyrillic letters made a name of 264 bytes, which no file can have.
TEST(RecordExports, ALongTitleIsCutToTheFileSystemsLimitAtACharacterAndKeptApart) {
    const TempFolder folder;
    DatabaseText text = EmptyDatabase();
    // Each title is too long in its own way: 130 letters of 2 bytes and 100 signs of 3 bytes
    // exceed 255 bytes on disk although the stored texts are shorter than that. Before ".txt"
    // there is room for 251 bytes, which divides by neither 2 nor 3, so a cut made by bytes alone
    // would split a character.
    const std::string cyrillic(130, '\xC6');                // 2 bytes each on disk
    const std::string euros(100, '\x88');                   // the euro sign: 3 bytes each
    const std::string sharedStart = std::string(300, 'a');  // only the cut makes these equal
    AppendNote(text, 1, cyrillic, {"cyrillic"});
    AppendNote(text, 2, euros, {"euros"});
    AppendNote(text, 3, sharedStart + "1", {"first"});
    AppendNote(text, 4, sharedStart + "2", {"second"});
    AppendNote(text, 5, cyrillic, {"cyrillic again"});
    const Result<ExportReport> exported = ExportNotes(text, folder.Path());
    ASSERT_TRUE(exported.Ok()) << exported.Error().message;
    EXPECT_EQ(exported->written, 5);
    EXPECT_TRUE(exported->failures.empty());

    const std::filesystem::path notes = folder.Path() / "export" / "notes";
    std::vector<std::string> bodies;
    for (const std::string& name : test::FileNames(notes)) {
        SCOPED_TRACE(name);
        EXPECT_LE(name.size(), 255U);
        EXPECT_TRUE(name.ends_with(".txt"));
        // The name is whole UTF-8: it reads back as the same characters.
        EXPECT_EQ(Cp1251ToUtf8(Cp1251FromUtf8(name)), name);
        bodies.push_back(ReadBytes(notes / name));
    }
    // File names of cut titles set the order in which the bodies were read, so they are sorted to
    // make the comparison independent of how a name is shortened.
    std::sort(bodies.begin(), bodies.end());
    // Equal titles share one file, the later note winning; the two long "a" titles stay apart.
    EXPECT_EQ(bodies, (std::vector<std::string>{"cyrillic again\r\n", "euros\r\n", "first\r\n",
                                                "second\r\n"}));
    // The same title has to give the same name on every call. Otherwise a second export would
    // leave another file beside the first, and notes 1 and 5 would not share one.
    EXPECT_EQ(ExportFileName(cyrillic, ".txt"), ExportFileName(cyrillic, ".txt"));
    EXPECT_EQ(ExportFileName("short", ".url"), std::filesystem::path("short.url"));
}

// A file that cannot be written (here a folder stands under its name) is reported; the others
// are written all the same.
TEST(RecordExports, AFileThatCannotBeWrittenLeavesTheOthersWritten) {
    const TempFolder folder;
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 1, "first", {"1"});
    AppendNote(text, 2, "second", {"2"});
    AppendNote(text, 3, "third", {"3"});
    const std::filesystem::path notes = folder.Path() / "export" / "notes";
    // The folder has something inside, so it cannot be replaced by the file or removed as an empty
    // one.
    std::filesystem::create_directories(notes / "second.txt" / "inside");
    const Result<ExportReport> exported = ExportNotes(text, folder.Path());
    // A single file that fails does not make the export an error: the Result is Ok, and the
    // failure stands in the report beside the count of 2 written files.
    ASSERT_TRUE(exported.Ok()) << exported.Error().message;
    EXPECT_EQ(exported->written, 2);
    const std::string failure = "Не удалось записать файл " + (notes / "second.txt").string() +
                                ". На месте файла находится папка.";
    EXPECT_EQ(exported->failures, std::vector<std::string>{failure});
    EXPECT_EQ(ReadBytes(notes / "first.txt"), "1\r\n");
    EXPECT_EQ(ReadBytes(notes / "third.txt"), "3\r\n");
    EXPECT_EQ(ExportFailuresMessage(*exported, "заметок в \"export/notes\""),
              "Экспортировано 2 заметок в \"export/notes\". Файлов не записано: 1.\n" + failure);

    // At most ten failures are spelled out. Of the twelve here ten lines follow the heading, and
    // the last line counts the remaining 2.
    ExportReport many{.written = 0, .failures = std::vector<std::string>(12, "x")};
    EXPECT_EQ(ExportFailuresMessage(many, "ссылок в \"export/links\""),
              "Экспортировано 0 ссылок в \"export/links\". Файлов не записано: 12.\nx\nx\nx\nx\nx"
              "\nx\nx\nx\nx\nx\n…и ещё 2.");
}

}  // namespace
}  // namespace plendra
