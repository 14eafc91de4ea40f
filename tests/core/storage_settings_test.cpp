/*
 * Moves settings between the header lines of a database text and the values that controls show.
 * LoadSettingValues fills a set of SettingValues from the text, a test changes some of them, and
 * StoreSettingValues writes them back; both report an error for input they cannot take.
 * SettingLines is the table that ties a header line to its control or buttons, and the header
 * constants serve as indexes into the text, the table and the values alike. Most tests start from
 * the template database read from the source tree.
 */
#include "storage/header_block.h"
#include "storage/line_file.h"
#include "storage/settings_lines.h"
#include "support/empty_database.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace plendra {
namespace {

using test::PlaceholderHeader;

// The header block of the template database, with the body the template gives it.
DatabaseText TemplateText() {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a text. If the template cannot be read, the test is already marked as failed and goes on
    // with a placeholder header.
    const Result<Lines> lines =
        ReadLineFile(std::filesystem::path(PLENDRA_SOURCE_DIR) / "data" / "db" / "default.tdb");
    EXPECT_TRUE(lines.Ok());
    return DatabaseText(lines.Ok() ? *lines : PlaceholderHeader("0"));
}

// The second argument is what the controls show before the load; it matters for lines that leave a
// control as it was. After a failed load the caller gets blank values, with the failure already
// recorded.
SettingValues Loaded(const DatabaseText& text, SettingValues shown = BlankSettingValues()) {
    Result<SettingValues> values = LoadSettingValues(text, std::move(shown));
    EXPECT_TRUE(values.Ok()) << (values.Ok() ? "" : values.Error().message);
    return values.Ok() ? *values : BlankSettingValues();
}

TEST(SettingLines, EveryHeaderSettingLineHasOneControl) {
    const auto lines = SettingLines();
    ASSERT_EQ(lines.size(), 62u);
    // One set for controls and buttons together, so a name may not occur twice even across the
    // two.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An entry's place equals its header line. Looking up lines[header::kAlarmSound] relies on
        // this, so a new entry must go in at its own line number.
        EXPECT_EQ(lines[i].line, i);
        // A choice is shown by a group of buttons and has no control name of its own; the other
        // kinds have one control and no buttons.
        if (lines[i].kind == SettingKind::Choice) {
            EXPECT_TRUE(lines[i].control.empty());
            EXPECT_GE(lines[i].buttons.size(), 2u) << i;
            for (const SettingButton& button : lines[i].buttons) {
                EXPECT_TRUE(names.insert(button.name).second) << button.name;
            }
        } else {
            EXPECT_TRUE(lines[i].buttons.empty()) << i;
            EXPECT_TRUE(names.insert(lines[i].control).second) << lines[i].control;
        }
    }
    // The lines other parts of the program read, checked against their meaning.
    EXPECT_EQ(lines[header::kAlarmSound].control, "RingPath");
    EXPECT_EQ(lines[header::kSignalSound].control, "CalRingPath");
    EXPECT_EQ(lines[header::AlarmText(3)].control, "CDal3t");
    EXPECT_EQ(lines[header::AlarmBackground(3)].control, "CDal3");
    EXPECT_EQ(lines[header::kTasksStoredWidth].control, "TodoNW");
    EXPECT_EQ(lines[header::kWindowState].buttons[0].name, "Windmax");
    EXPECT_EQ(lines[header::kWindowState].buttons[0].value, "max");
    EXPECT_EQ(lines[header::kSortNotes].buttons[0].value, "1");
}

TEST(SettingLines, TemplateHeaderLoadsAndStoresUnchanged) {
    DatabaseText text = TemplateText();
    const Lines before = text.Lines().Copy();
    const SettingValues values = Loaded(text);

    EXPECT_EQ(values[header::kStartPage].choice, "0");
    EXPECT_EQ(values[header::kWindowState].choice, "nor");
    EXPECT_TRUE(values[header::kCloseToTray].ticked);
    // Width lines follow one another from a first index, so + 3 is the fourth calendar width.
    EXPECT_EQ(values[header::kCalendarWidths + 3].text, "240");
    EXPECT_EQ(values[header::kContactsText].colour, 0x80000008u);
    EXPECT_EQ(values[header::kMonthOtherDays].colour, 0x80000011u);
    EXPECT_TRUE(values[header::kAlarmSound].standardSound);

    // Storing what was just loaded must not rewrite a line in another spelling, or saving
    // untouched settings would alter the database.
    ASSERT_TRUE(StoreSettingValues(text, values).Ok());
    EXPECT_EQ(text.Lines(), before);
}

TEST(SettingLines, StoreWritesEachKindsText) {
    DatabaseText text = TemplateText();
    SettingValues values = Loaded(text);
    values[header::kWindowState].choice = "max";
    values[header::kContactBirthday].choice = "3";
    values[header::kContactsGrid].ticked = false;
    values[header::kReportOverdueTasks].ticked = true;
    values[header::kContactsWidths + 1].text = "250";
    // Colours are stored with blue in the high byte and red in the low one, so 0x12, 0x34, 0x56
    // become "$00563412". Pure red below is written by its name, "clRed".
    values[header::kLinksText].colour = RgbColour(0x12, 0x34, 0x56);
    values[header::kLinksBackground].colour = RgbColour(255, 0, 0);
    values[header::kSignalSound].standardSound = false;
    values[header::kSignalSound].text = "/home/anna/\xE7\xE2\xEE\xED\xEE\xEA.wav";

    ASSERT_TRUE(StoreSettingValues(text, values).Ok());
    EXPECT_EQ(text.Line(header::kWindowState), "max");
    EXPECT_EQ(text.Line(header::kContactBirthday), "3");
    EXPECT_EQ(text.Line(header::kContactsGrid), "0");
    EXPECT_EQ(text.Line(header::kReportOverdueTasks), "1");
    EXPECT_EQ(text.Line(header::kContactsWidths + 1), "250");
    EXPECT_EQ(text.Line(header::kLinksText), "$00563412");
    EXPECT_EQ(text.Line(header::kLinksBackground), "clRed");
    EXPECT_EQ(text.Line(header::kSignalSound), "/home/anna/\xE7\xE2\xEE\xED\xEE\xEA.wav");
    // Reading the stored text back gives the same number, which covers the byte order in both
    // directions.
    EXPECT_EQ(*HeaderColour(text, header::kLinksText), 0x00563412u);

    // Back to the standard sound.
    values[header::kSignalSound].standardSound = true;
    ASSERT_TRUE(StoreSettingValues(text, values).Ok());
    EXPECT_EQ(text.Line(header::kSignalSound), "0");
}

// Lines whose stored value no control can show keep that value through a load and a store.
TEST(SettingLines, ValuesWithoutAControlKeepTheirLine) {
    DatabaseText text = TemplateText();
    // None of these three values belongs to a button, so the load leaves the choice without a
    // value, and the store takes that as leaving the line alone.
    text.SetLine(header::kStartPage, "9");
    text.SetLine(header::kWindowState, "big");
    text.SetLine(header::kSortNotes, "");
    SettingValues values = Loaded(text);
    EXPECT_FALSE(values[header::kStartPage].choice.has_value());
    EXPECT_FALSE(values[header::kWindowState].choice.has_value());
    EXPECT_FALSE(values[header::kSortNotes].choice.has_value());

    // An emptied width field keeps the stored width.
    values[header::kTasksWidths + 2].text = "";
    ASSERT_TRUE(StoreSettingValues(text, values).Ok());
    EXPECT_EQ(text.Line(header::kStartPage), "9");
    EXPECT_EQ(text.Line(header::kWindowState), "big");
    EXPECT_EQ(text.Line(header::kSortNotes), "");
    // The template's own width, not an empty line.
    EXPECT_EQ(text.Line(header::kTasksWidths + 2), "360");
}

// A flag line is read as an integer: 0 clears the box, 1 ticks it, any other number leaves the
// box as it was shown before, ticked or clear.
TEST(SettingLines, FlagLinesAreReadAsIntegers) {
    const struct {
        std::string stored;
        std::optional<bool> ticked;  // none: left as shown
    } cases[] = {{"0", false},         {"00", false},       {" 0", false}, {"1", true},
                 {"01", true},         {" 1", true},        {"+1", true},  {"2", std::nullopt},
                 {"-5", std::nullopt}, {"10", std::nullopt}};
    for (const auto& c : cases) {
        // Both earlier states are tried, because only then does "left as shown" differ from a
        // fixed default: for "2" a ticked box must stay ticked and a clear one clear.
        for (const bool shownBefore : {false, true}) {
            DatabaseText text = TemplateText();
            text.SetLine(header::kContactsGrid, c.stored);
            SettingValues shown = BlankSettingValues();
            shown[header::kContactsGrid].ticked = shownBefore;
            const SettingValues values = Loaded(text, shown);
            EXPECT_EQ(values[header::kContactsGrid].ticked, c.ticked.value_or(shownBefore))
                << "\"" << c.stored << "\" shown " << shownBefore;
            EXPECT_TRUE(values[header::kCalendarGrid].ticked);  // the template's "1"
        }
    }
}

TEST(SettingLines, LoadReportsAFlagLineThatIsNoNumber) {
    DatabaseText text = TemplateText();
    text.SetLine(header::kLinksGrid, "x");
    const Result<SettingValues> values = LoadSettingValues(text, BlankSettingValues());
    ASSERT_FALSE(values.Ok());
    // Text in the database that cannot be read is a Failure; a value that may not be written is a
    // Refusal, as in the store test below.
    EXPECT_EQ(values.Error().kind, ErrorKind::Failure);
    EXPECT_EQ(values.Error().message, "\"x\" не является целым числом.");
}

TEST(SettingLines, LoadReportsALineThatIsNoColour) {
    DatabaseText text = TemplateText();
    // Looks like a colour name, but the "cl" prefix alone is not enough; the name must be a known
    // one.
    text.SetLine(header::kNoteBackground, "clBeige");
    const Result<SettingValues> values = LoadSettingValues(text, BlankSettingValues());
    ASSERT_FALSE(values.Ok());
    EXPECT_EQ(values.Error().kind, ErrorKind::Failure);
    EXPECT_EQ(values.Error().message, "\"clBeige\" не является цветом.");

    EXPECT_FALSE(LoadSettingValues(DatabaseText(Lines(62, "0")), BlankSettingValues()).Ok());
}

TEST(SettingLines, StoreRefusesAPathThatCannotBeALineAndWritesNothing) {
    // The first would read as the opening tag of a note, the second would break into two lines;
    // either would upset the line structure of the database.
    for (const std::string path : {"<note>", "/tmp/a\nb.wav"}) {
        DatabaseText text = TemplateText();
        const Lines before = text.Lines().Copy();
        SettingValues values = Loaded(text);
        // A valid change goes along with the bad path, so the unchanged text shows that nothing is
        // written, not even the values that would be accepted.
        values[header::kStartPage].choice = "3";
        values[header::kAlarmSound].standardSound = false;
        values[header::kAlarmSound].text = path;
        const Result<void> stored = StoreSettingValues(text, values);
        ASSERT_FALSE(stored.Ok()) << path;
        EXPECT_EQ(stored.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(text.Lines(), before);
    }
}

TEST(SettingLines, LooksCheckFollowsWhatTheApplyConverts) {
    const struct {
        std::size_t line;
        std::string value;
        std::string error;  // empty: the header still applies
    } cases[] = {
        {header::kContactsWidths, "abc", "\"abc\" не является целым числом."},
        {header::kCalendarWidths + 9, "99999999999999999999",
         "\"99999999999999999999\" не является целым числом."},
        {header::kTasksWidths + 4, "", "\"\" не является целым числом."},
        {header::kLinksGrid, "yes", "\"yes\" не является целым числом."},
        {header::kMonthTitleText, "blue", "\"blue\" не является цветом."},
        {header::AlarmBackground(5), "#fff", "\"#fff\" не является цветом."},
        // Lines the apply does not convert.
        {header::kTasksStoredWidth, "abc", ""},
        {header::kAutoDeletePastEntries, "x", ""},
        {header::kCloseToTray, "x", ""},
        {header::kStartPage, "x", ""},
        {header::kSortNotes, "x", ""},
        {header::kAlarmSound, "x", ""},
    };
    EXPECT_TRUE(CheckHeaderLooks(TemplateText()).Ok());
    for (const auto& c : cases) {
        DatabaseText text = TemplateText();
        text.SetLine(c.line, c.value);
        const Result<void> check = CheckHeaderLooks(text);
        // A case without an error text must pass the check, any other must fail it.
        EXPECT_EQ(check.Ok(), c.error.empty()) << c.line;
        if (!check.Ok()) {
            EXPECT_EQ(check.Error().message, c.error) << c.line;
        }
    }
    // The first line in the order of the apply is the one reported.
    DatabaseText text = TemplateText();
    // The calendar grid is set last here but reported first, so the order of the check counts, not
    // the order in which the lines were changed.
    text.SetLine(header::AlarmText(1), "a");
    text.SetLine(header::kLinksWidths, "b");
    text.SetLine(header::kCalendarGrid, "c");
    EXPECT_EQ(CheckHeaderLooks(text).Error().message, "\"c\" не является целым числом.");
}

TEST(SettingLines, SoundFileOfTheStandardSoundIsInTheCurrentDirectory) {
    // A fresh value stands for the standard sound, so its file is alarm.wav in the directory given
    // as second argument.
    SettingValue sound;
    EXPECT_EQ(SoundFile(sound, "/opt/plendra"), std::filesystem::path("/opt/plendra/alarm.wav"));
    sound.standardSound = false;
    // The stored path holds one byte for each Cyrillic letter. SoundFile turns those six bytes
    // into the letters of the expected name, while the ASCII part stays as it is; the directory
    // argument plays no part for an absolute path.
    sound.text = "/home/anna/\xE7\xE2\xEE\xED\xEE\xEA.wav";
    EXPECT_EQ(SoundFile(sound, "/opt/plendra"), std::filesystem::path("/home/anna/звонок.wav"));
}

}  // namespace
}  // namespace plendra
