/*
 * Checks how contacts of earlier program releases and CSV lines get into the database text. A CSV
 * import writes one file per contact name into the contacts folder and names it in list.tpc; the
 * folder readers then go through that list, and a legacy import turns one such file into a contact
 * block of the text. The fixture's tests share a text and a counter file, and an import takes its
 * number from the counter even when it skips or refuses the entry. The numbers a test expects
 * therefore depend on how many imports ran before in the same test.
 */
#include "contacts/contact_record.h"
#include "import/csv_import.h"
#include "import/legacy_contacts.h"
#include "import/legacy_files.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using test::PlaceholderHeader;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::string kIvanov = Cp1251FromUtf8("Иванов");
const std::string kIvan = Cp1251FromUtf8("Иван");
// Surname, one blank, name: this is both the file name of a legacy entry and the key by which an
// import looks for a duplicate. The bytes are CP1251, as in the stored text, so a path made from
// them has to go through PathFromCp1251.
const std::string kIvanovIvan = kIvanov + " " + kIvan;

TEST(LegacyFiles, PartsSplitAtRunsOfSeparatorsAndNeverEmpty) {
    struct Case {
        std::string_view text;
        std::array<std::string, 3> date;
    };
    for (const Case& c : {Case{"05.3.2004", {"05", "3", "2004"}}, Case{"2004", {"2004", "", ""}},
                          Case{"5..3.2004", {"5", "3", "2004"}}, Case{".5.3.", {"5", "3", ""}},
                          Case{"1.2.3.4", {"1", "2", "3"}}, Case{"", {"", "", ""}}}) {
        EXPECT_EQ(DateParts(c.text), c.date) << c.text;
    }
    // Without a fixed number of places nothing is padded: the leading, doubled and trailing
    // separators simply vanish. The CSV import must keep such gaps, since there the position of a
    // field decides its line.
    EXPECT_EQ(SplitParts(";a;;b;", ';'), (std::vector<std::string>{"a", "b"}));
}

TEST(LegacyFiles, ListEntriesNameFilesInTheirFolderOnly) {
    TempFolder folder;
    const auto contacts = folder.Path() / "contacts";
    std::filesystem::create_directories(contacts);
    // The blank second line counts as an entry with an empty name, so its file is ".tpp" and it is
    // visited like the others, in list order.
    WriteBytes(contacts / "list.tpc", "a\r\n\r\n");
    WriteBytes(contacts / "a.tpp", "x\r\n");
    WriteBytes(contacts / ".tpp", "empty name\r\n");
    std::vector<std::string> read;
    ASSERT_TRUE(ForEachLegacyRecord(contacts, ".tpp", [&](const LegacyRecord& record) {
        read.push_back(record.entry + "=" + record.lines.at(0));
        return Result<void>();
    }));
    EXPECT_EQ(read, (std::vector<std::string>{"a=x", "=empty name"}));

    // One entry that points out of the folder refuses the whole list, even though "a" before it is
    // fine.
    WriteBytes(contacts / "list.tpc", "a\r\n../../secret\r\n");
    EXPECT_FALSE(ReadLegacyList(contacts));
    // Here the list itself can be read; the error comes only when the walk reaches the second
    // entry, after the callback has already run for "a".
    WriteBytes(contacts / "list.tpc", "a\r\nmissing\r\n");
    int visited = 0;
    const Result<void> stopped = ForEachLegacyRecord(contacts, ".tpp", [&](const LegacyRecord&) {
        ++visited;
        return Result<void>();
    });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(visited, 1) << "the record before the missing file was read";
}

// A program folder with the counter at 41, the database text with a header, and a legacy
// contacts folder to import from.
struct ImportFixture : ::testing::Test {
    TempFolder folder;
    // Initialised from folder, so it has to stay declared after it.
    std::filesystem::path legacy = folder.Path() / "old";
    DatabaseText text{PlaceholderHeader()};

    ImportFixture() {
        WriteBytes(folder.Db() / "counter.tpc", "41\r\n");
        std::filesystem::create_directories(legacy);
    }
    std::string Counter() const { return ReadBytes(folder.Db() / "counter.tpc"); }

    // A legacy file for entry: 22 lines "v0".."v21", with the given first lines.
    void WriteLegacy(const std::string& entry, Lines first, std::string line21 = "3") {
        Lines lines;
        for (int k = 0; k < 22; ++k) {
            lines.push_back("v" + std::to_string(k));
        }
        std::copy(first.begin(), first.end(), lines.begin());
        lines[21] = line21;
        ASSERT_TRUE(WriteLineFile(legacy / PathFromCp1251(entry + ".tpp"), lines));
    }
    void AddContact(RecordNumber number, const std::string& surname, const std::string& name,
                    const std::string& telephone = "") {
        Lines fields{"7", surname, name};
        // Fills the fields from the patronymic to the group, 20 of them, after the three set
        // above. With the two tags and the number line, these 23 fields make the 26 lines of a
        // block. The group comes last, so fields.back() below is the group.
        for (std::size_t offset = contact::kPatronymic; offset <= contact::kGroup; ++offset) {
            fields.push_back(offset == contact::kTelephone ? telephone : "");
        }
        fields.back() = "friends";
        AppendRecord(text, RecordKind::Contact, number, fields);
    }
    Result<ImportOutcome> Import(const std::string& entry, LegacyRelease release,
                                 DuplicateMode mode) {
        return ImportLegacyContact(text, entry, legacy, release, mode, folder.Path());
    }
    // The contact must be in the text: the line found is dereferenced unchecked. Its place is
    // looked up on each call, so the helper stays right after blocks were added or removed.
    std::string Line(RecordNumber number, std::size_t offset) {
        return text.Line(*FindContactLine(text, number) + offset);
    }
};

TEST_F(ImportFixture, DuplicatesMatchSurnameBlankNameExactlyAndTheLastWins) {
    AddContact(5, kIvanov, kIvan);
    AddContact(6, Cp1251FromUtf8("иванов"), kIvan);
    AddContact(7, kIvanov, kIvan);
    // Contacts 5 and 7 both match the key; the later block is the one found.
    EXPECT_EQ(*FindDuplicateContact(text, kIvanovIvan), RecordNumber(7));
    // The lower-case key must not reach contact 7, whose surname starts with a capital. Two blanks
    // or a missing name match nothing either, as the two checks below show.
    EXPECT_FALSE(FindDuplicateContact(text, Cp1251FromUtf8("иванов Иван")).Value() ==
                 RecordNumber(7));
    EXPECT_FALSE(FindDuplicateContact(text, kIvanov + "  " + kIvan)->has_value());
    EXPECT_FALSE(FindDuplicateContact(text, kIvanov)->has_value());
}

TEST_F(ImportFixture, ANewContactIsA26LineBlockWithTheReleasesLayout) {
    // The two names come in the reverse of the block's order, so the import has to swap them for
    // this release.
    WriteLegacy("first", {kIvan, kIvanov});  // 1.0 - 1.3: first name, then surname
    ASSERT_TRUE(Import("first", LegacyRelease::V1_0To1_3, DuplicateMode::PreferImported));
    EXPECT_EQ(text.Size(), 63u + 26u);
    EXPECT_EQ(text.Line(63), "<contact>");
    // The counter stood at 41, and the new contact takes the number after it.
    EXPECT_EQ(text.Line(64), "42");
    EXPECT_EQ(text.Line(65), "6");
    EXPECT_EQ(text.Line(66), kIvanov);
    EXPECT_EQ(text.Line(67), kIvan);
    EXPECT_EQ(text.Line(68), "v2");
    EXPECT_EQ(text.Line(86), "v20");
    EXPECT_EQ(text.Line(87), "") << "no group";
    EXPECT_EQ(text.Line(88), "</contact>");

    struct Case {
        std::string line21;
        std::string code;
    };
    for (const Case& c : {Case{"3", "6"}, Case{"13", "16"}, Case{"2", "5"}, Case{"16", "19"},
                          Case{"9", "6"}, Case{"21", "6"}}) {
        WriteLegacy("later", {"S", "N"}, c.line21);
        ASSERT_TRUE(Import("later", LegacyRelease::V2_1, DuplicateMode::Skip)) << c.line21;
        // The block just appended begins 26 lines before the end, so its main field is at Size() -
        // 24 and its surname one line further.
        EXPECT_EQ(text.Line(text.Size() - 24), c.code) << c.line21;
        EXPECT_EQ(text.Line(text.Size() - 23), "S") << "2.1 keeps the surname first";
        text.Erase(text.Size() - 26, 26);
    }
}

TEST_F(ImportFixture, TheFourDuplicateModes) {
    // The legacy file has a surname, name, a telephone and an empty mobile number.
    WriteLegacy(kIvanovIvan, {kIvanov, kIvan, "", "555", ""});
    // Resets the text but not the counter file, so the numbers run on through the four modes: 42,
    // 43, 44 and 45.
    const auto setUp = [&] {
        text = DatabaseText(PlaceholderHeader());
        AddContact(5, kIvanov, kIvan, "111");
        text.SetLine(*FindContactLine(text, 5) + contact::kMobile, "mobile");
        text.SetLine(*FindContactLine(text, 5) + contact::kFax, "");
    };

    setUp();
    // A copy, because the import works on the text itself and the comparison needs the lines as
    // they were.
    Lines before = text.Lines().Copy();
    EXPECT_EQ(*Import(kIvanovIvan, LegacyRelease::V2_0, DuplicateMode::Skip),
              ImportOutcome::Skipped);
    EXPECT_EQ(text.Lines(), before);
    EXPECT_EQ(Counter(), "42\r\n") << "a skipped entry still takes a number";

    setUp();
    ASSERT_TRUE(Import(kIvanovIvan, LegacyRelease::V2_0, DuplicateMode::KeepExisting));
    EXPECT_EQ(Line(5, contact::kTelephone), "111") << "an existing value stays";
    EXPECT_EQ(Line(5, contact::kMobile), "mobile");
    EXPECT_EQ(Line(5, contact::kFax), "v5") << "an empty field takes the imported value";
    // The main field and the group belong to the existing contact and are not merged: 7 and
    // "friends" stay.
    EXPECT_EQ(Line(5, contact::kMainField), "7");
    EXPECT_EQ(Line(5, contact::kGroup), "friends");

    setUp();
    ASSERT_TRUE(Import(kIvanovIvan, LegacyRelease::V2_0, DuplicateMode::PreferImported));
    EXPECT_EQ(Line(5, contact::kTelephone), "555") << "a non-empty imported value wins";
    EXPECT_EQ(Line(5, contact::kMobile), "mobile") << "an empty one never blanks a field";
    EXPECT_EQ(Line(5, contact::kGroup), "friends");

    setUp();
    EXPECT_EQ(*Import(kIvanovIvan, LegacyRelease::V2_0, DuplicateMode::Replace),
              ImportOutcome::Replaced);
    // Contact 5 is gone and the imported one stands in its place under number 45, the fourth taken
    // since 41, so the size is that of one contact again. Its empty mobile number and group show
    // that nothing of the old contact was carried over.
    EXPECT_FALSE(FindContact(text, 5)->has_value());
    EXPECT_EQ(text.Size(), 63u + 26u);
    EXPECT_EQ(Line(45, contact::kTelephone), "555");
    EXPECT_EQ(Line(45, contact::kMobile), "");
    EXPECT_EQ(Line(45, contact::kGroup), "");
}

TEST_F(ImportFixture, ABrokenLegacyFileAddsNothingButItsNumberStaysUsed) {
    WriteBytes(legacy / "short.tpp", "a\r\nb\r\n");
    WriteLegacy("bad", {"S", "N"}, "x");
    const Lines before = text.Lines().Copy();
    // Three ways to fail: a file of two lines, a main field that is no number, and a file that
    // does not exist. Each is a refusal and each uses up a number, which brings the counter from
    // 41 to 44.
    for (const auto& [entry, release] :
         {std::pair{"short", LegacyRelease::V2_0}, std::pair{"bad", LegacyRelease::V2_1},
          std::pair{"missing", LegacyRelease::V1_0To1_3}}) {
        const Result<ImportOutcome> imported = Import(entry, release, DuplicateMode::Replace);
        ASSERT_FALSE(imported) << entry;
        EXPECT_EQ(imported.Error().kind, ErrorKind::Refusal) << entry;
    }
    EXPECT_EQ(text.Lines(), before);
    EXPECT_EQ(Counter(), "44\r\n");
    // A 2.0 file of exactly 21 lines is whole; line 21 is read only for 2.1.
    WriteLegacy("whole", {"S", "N"}, "x");
    Lines lines = *ReadLineFile(legacy / "whole.tpp");
    lines.pop_back();
    ASSERT_TRUE(WriteLineFile(legacy / "whole.tpp", lines));
    EXPECT_TRUE(Import("whole", LegacyRelease::V2_0, DuplicateMode::Skip));
}

TEST(CsvImport, LinesBecomeLegacyContactFilesAndListEntriesOnce) {
    TempFolder folder;
    const auto contacts = folder.Path() / "contacts";
    std::filesystem::create_directories(contacts);
    WriteBytes(contacts / "list.tpc", "");
    const Lines csv{Cp1251FromUtf8("Иванов;Иван;;555-12-34"), "",
                    "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u;group", ";;c;;;f;"};
    // The result counts the lines taken, not the files: four lines make three files, and the
    // second run returns 4 again although the list does not grow.
    ASSERT_EQ(*ImportCsvContacts(folder.Path(), csv), 4);
    ASSERT_EQ(*ImportCsvContacts(folder.Path(), csv), 4);
    EXPECT_EQ(*ReadLineFile(contacts / "list.tpc"), (Lines{kIvanovIvan, " ", "a b"}))
        << "a second import adds no second entry; the empty names share one";
    const Lines ivanov = *ReadLineFile(contacts / PathFromCp1251(kIvanovIvan + ".tpp"));
    ASSERT_EQ(ivanov.size(), 30u);
    EXPECT_EQ(ivanov[2], "") << "the empty field keeps its place";
    EXPECT_EQ(ivanov[3], "555-12-34");
    EXPECT_EQ(ivanov[21], "3");
    const Lines gaps = *ReadLineFile(contacts / " .tpp");
    EXPECT_EQ(Lines(gaps.begin(), gaps.begin() + 7), (Lines{"", "", "c", "", "", "f", ""}))
        << "the last written, and every gap where it was";
    EXPECT_EQ(ivanov[29], "");
    EXPECT_TRUE(std::filesystem::exists(contacts / " .tpp"));
    EXPECT_EQ(ReadLineFile(contacts / "a b.tpp")->at(21), "3") << "the group column is replaced";

    const LegacyContactRows rows = ReadLegacyContactRows(folder.Path());
    ASSERT_FALSE(rows.failure);
    ASSERT_EQ(rows.rows.size(), 3u);
    // Line 21 names line 3, the telephone.
    EXPECT_EQ(rows.rows[0], (LegacyContactRow{kIvanov, kIvan, "555-12-34"}));
    EXPECT_EQ(rows.rows[2], (LegacyContactRow{"a", "b", "d"}));
    EXPECT_EQ(CsvImportedMessage(3, "/p/contacts"),
              "Успешно импортировано 3 контактов.\nОни записаны в папку /p/contacts в виде "
              "контактов прежних версий программы. В базу данных их переносит команда "
              "\"Сервис\" > \"Контакты\" > \"Импорт из версий 1.0-2.0\" с этой папкой и "
              "вариантом \"Plendra 2.1 - 2.1.01\" (вариант по умолчанию, \"Plendra 1.0 - "
              "1.3\", поменял бы местами фамилию и имя).");
}

TEST(CsvImport, NamesCannotLeaveTheContactsFolderAndAMissingListStops) {
    TempFolder folder;
    const auto contacts = folder.Path() / "contacts";
    std::filesystem::create_directories(contacts);
    WriteBytes(contacts / "list.tpc", "");
    ASSERT_TRUE(ImportCsvContacts(folder.Path(), {"..;..", "x/..;y"}));
    // Each dot and slash becomes an underscore: "x/.." turns into "x___". The list holds the
    // changed name, the one the file is written under.
    EXPECT_EQ(*ReadLineFile(contacts / "list.tpc"), (Lines{"__ __", "x___ y"}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / ".. ...tpp"));

    std::filesystem::remove(contacts / "list.tpc");
    // The list has to be there before the first contact file is written, and the import does not
    // create it, so a stop here leaves the folder as it was.
    const Result<int> stopped = ImportCsvContacts(folder.Path(), {"a;b", "c;d"});
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.Error().kind, ErrorKind::Failure);
    EXPECT_FALSE(std::filesystem::exists(contacts / "a b.tpp")) << "nothing written without a list";
    EXPECT_FALSE(std::filesystem::exists(contacts / "c d.tpp"));
    EXPECT_FALSE(std::filesystem::exists(contacts / "list.tpc"));

    // A contact file that cannot be written stops the import there; the files before stay,
    // listed.
    WriteBytes(contacts / "list.tpc", "");
    // A folder standing at the path of the second contact's file makes writing that file fail.
    std::filesystem::create_directories(contacts / "c d.tpp");
    const Result<int> cut = ImportCsvContacts(folder.Path(), {"a;b", "c;d", "e;f"});
    ASSERT_FALSE(cut);
    EXPECT_EQ(*ReadLineFile(contacts / "list.tpc"), (Lines{"a b"}));
    EXPECT_TRUE(std::filesystem::exists(contacts / "a b.tpp"));
    EXPECT_FALSE(std::filesystem::exists(contacts / "e f.tpp"));
}

TEST_F(ImportFixture, ALineThatCannotBeStoredIsRefusedInEveryModeNamingTheFileAndTheField) {
    AddContact(5, kIvanov, kIvan, "111");
    // The note of the legacy file is a tag line: appended or merged, a phantom task would
    // start there.
    WriteLegacy(kIvanovIvan, {kIvanov, kIvan, "", "", "", "", "", "", "", "", "<todo>"});
    // No contact matches "new", so this file takes the way of an added contact, while the one
    // above meets contact 5 and would be merged or replace it.
    WriteLegacy("new", {"S", "N", "", "", "", "", "", "", "", "", "</contact>"});
    const Lines before = text.Lines().Copy();
    const std::string file = (legacy / PathFromCp1251(kIvanovIvan + ".tpp")).string();
    // Even Skip refuses, though it would store nothing: the fields are checked whatever the mode.
    // All rounds use the same text, so it must be unchanged after each of them.
    for (const DuplicateMode mode : {DuplicateMode::Skip, DuplicateMode::Replace,
                                     DuplicateMode::KeepExisting, DuplicateMode::PreferImported}) {
        const Result<ImportOutcome> merged = Import(kIvanovIvan, LegacyRelease::V2_0, mode);
        ASSERT_FALSE(merged);
        EXPECT_EQ(merged.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(merged.Error().message,
                  "Не удалось импортировать файл " + file +
                      ". Поле \"Заметка\" не может совпадать со служебной строкой <todo>.");
        const Result<ImportOutcome> added = Import("new", LegacyRelease::V2_0, mode);
        ASSERT_FALSE(added);
        EXPECT_NE(added.Error().message.find("Поле \"Заметка\" не может совпадать со служебной "
                                             "строкой </contact>."),
                  std::string::npos);
        EXPECT_EQ(text.Lines(), before);
    }
}

// The second line of defence: a merge into a contact whose block is already broken would
// write its fields into lines of whatever follows; the change is refused and undone.
TEST_F(ImportFixture, AMergeIntoABrokenBlockIsRefusedAsUnsafe) {
    AddContact(5, kIvanov, kIvan);
    // The last line of the text is the closing tag of contact 5; with it gone the block has no
    // proper end.
    text.SetLine(text.Size() - 1, "not the closing line");
    WriteLegacy(kIvanovIvan, {kIvanov, kIvan, "", "555"});
    const Lines before = text.Lines().Copy();
    // The import is wrapped in a change because it may have written to the text before it refuses.
    // The comparison at the end comes after the undo and holds for the pair of them, not for the
    // import alone.
    text.BeginChange();
    const Result<ImportOutcome> merged =
        Import(kIvanovIvan, LegacyRelease::V2_0, DuplicateMode::PreferImported);
    text.UndoChange();
    ASSERT_FALSE(merged);
    EXPECT_EQ(merged.Error().kind, ErrorKind::Refusal);
    EXPECT_EQ(merged.Error().message,
              "Содержимое файла " + (legacy / PathFromCp1251(kIvanovIvan + ".tpp")).string() +
                  " не удалось безопасно импортировать: на месте закрывающей строки </contact> "
                  "стоит \"not the closing line\".");
    EXPECT_EQ(text.Lines(), before);
}

}  // namespace
}  // namespace plendra
