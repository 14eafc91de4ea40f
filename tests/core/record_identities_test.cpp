/*
 * Checks that records keep their exchange UIDs while their numbers change, through edits, exports
 * and imports. Exports take a RecordIdentities and give a UID to a record that has none; writing
 * it to the user's identities file lets a later import recognise the same records. Changes run
 * through Saved, which saves the database and then the identities the change noted, so a test
 * reads the file again after each change instead of trusting an older object. Import therefore has
 * to follow a written export if it is to update rather than add.
 */
#include "storage/record_identities.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "storage/blocks.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"
#include "support/exchange_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plendra {
namespace {

using test::CounterFolder;
using test::EmptyDatabase;
using test::ReadBytes;
using test::WriteBytes;

constexpr UtcStamp kStamp{2026, 3, 1, 9, 30, 0};
constexpr CalendarDay kToday{4, 1, 2027};

// A database of one contact (101), one entry (102) and one task (103).
DatabaseText ThreeRecords() {
    // The numbers 101 to 103 lie below the 200 that LaterCounterFolder puts in the counter, so a
    // replaced record gets a number none of these has.
    DatabaseText text = EmptyDatabase();
    AppendRecord(text, RecordKind::Contact, 101, [] {
        Lines fields(1 + 22);
        fields[0] = "1";
        fields[1] = "Ivanov";
        fields[2] = "Petr";
        return fields;
    }());
    AppendRecord(text, RecordKind::Calendar, 102,
                 {"5", "3", "2026", "", "", "Meeting", "9", "00", "10", "00", "n", "", "", "0", "5",
                  "3", "2026"});
    AppendRecord(text, RecordKind::Task, 103, {"1.Высокий", "Call", "1", "1", "2030", "0"});
    return text;
}

// The UIDs a file gives its records, in order.
std::vector<std::string> UidsIn(const std::string& file) {
    std::vector<std::string> uids;
    // The leading line break ties the match to the start of a line, so a property whose name
    // merely ends in UID, or the letters inside a text, are not taken. The value runs up to the
    // carriage return.
    constexpr std::string_view kLine = "\nUID:";
    for (std::size_t at = file.find(kLine); at != std::string::npos;
         at = file.find(kLine, at + 1)) {
        const std::size_t from = at + kLine.size();
        uids.push_back(file.substr(from, file.find('\r', from) - from));
    }
    return uids;
}

// Whether text is a UUID of version 4 in lower case: 8-4-4-4-12 hexadecimal digits, the
// version 4 and the variant 8, 9, a or b.
bool IsUuid4(const std::string& text) {
    // The length comes first because the last line reads positions 14 and 19 directly.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // With dashes at 8, 13, 18 and 23, position 14 opens the third group and holds the version,
    // and position 19 opens the fourth and holds the variant.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

// The database of user in folder after change ran as a command runs it: saved, and the
// identities it noted written after the save.
template <typename Change>
auto Saved(DatabaseText& text, const CounterFolder& folder, std::string_view user,
           Change&& change) {
    // The saver captures user and folder by reference, which is enough because it is used within
    // the ChangeAndSave call below.
    const DatabaseSaver save = [&](const DatabaseText& saved) {
        return SaveDatabase(saved, user, folder.Path());
    };
    return ChangeAndSave(text, save, std::forward<Change>(change));
}

// A program folder whose counter hands out numbers after those of ThreeRecords.
struct LaterCounterFolder : CounterFolder {
    // The base is constructed before this body runs, so this write replaces whatever counter the
    // base set up.
    LaterCounterFolder() { WriteBytes(Db() / "counter.tpc", "200\r\n"); }
};

std::filesystem::path IdsOf(const CounterFolder& folder, std::string_view user) {
    // The path is derived from the user's database path, so "user" and "other" have separate
    // identities files in the same folder.
    return IdentitiesPath(UserDatabasePath(folder.Path(), user));
}

TEST(RecordIdentities, TheFileKeepsIdentitiesOfRecordsTheTextHoldsPrivately) {
    const CounterFolder folder;
    DatabaseText text = ThreeRecords();
    AppendRecord(text, RecordKind::Link, 104, {"1", "name", "address", "0"});
    RecordIdentities identities;
    identities.Set(RecordKind::Contact, 101, "contact-uid");
    identities.Set(RecordKind::Calendar, 102, "entry-uid");
    identities.Set(RecordKind::Task, 103, "task-uid");
    // Set accepts these first two, and Write is what leaves them out, by comparing the identities
    // with the records in the text. The UID with a tab would break the tab-separated line; it also
    // leaves the earlier "contact-uid" of record 101 in force, as the expected bytes show.
    identities.Set(RecordKind::Contact, 999, "gone");          // no such record
    identities.Set(RecordKind::Contact, 104, "another kind");  // 104 is a link
    identities.Set(RecordKind::Contact, 101, "with\ta tab");   // no line holds it: not kept
    const std::filesystem::path file = folder.Db() / "user.ids";
    ASSERT_TRUE(identities.Write(file, text).Ok());
    EXPECT_EQ(ReadBytes(file),
              "101\tcontact\tcontact-uid\r\n102\tcalendar\tentry-uid\r\n103\ttodo\ttask-uid\r\n");
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries; what remains must allow reading
    // and writing to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Lines that are no identities are passed over; a lost file is no identities at all.
    WriteBytes(file, ReadBytes(file) + "garbage\r\nx\tcontact\ty\r\n104\tnote\tz\r\n");
    const RecordIdentities read = RecordIdentities::Read(file);
    EXPECT_EQ(read.UidOf(RecordKind::Task, 103), "task-uid");
    EXPECT_EQ(read.NumberOf(RecordKind::Calendar, "entry-uid"), 102);
    EXPECT_FALSE(read.UidOf(RecordKind::Note, 104));
    EXPECT_TRUE(RecordIdentities::Read(folder.Db() / "missing.ids").Empty());

    // A minted UID is a random UUID of version 4, and stays.
    RecordIdentities minted;
    const std::string uid = minted.UidOrNew(RecordKind::Contact, 101);
    EXPECT_TRUE(IsUuid4(uid)) << uid;
    EXPECT_EQ(minted.UidOrNew(RecordKind::Contact, 101), uid);
    EXPECT_NE(minted.UidOrNew(RecordKind::Calendar, 102), uid);
}

TEST(RecordIdentities, AnEditCarriesTheUidToTheNewNumberOnlyWhenItsSaveSucceeds) {
    const LaterCounterFolder folder;
    DatabaseText text = ThreeRecords();
    RecordIdentities identities;
    identities.Set(RecordKind::Task, 103, "task-uid");
    ASSERT_TRUE(identities.Write(IdsOf(folder, "user"), text).Ok());

    // ReplaceRecord stores the task under a new number, so the UID has to move from 103 to that
    // number. The identities were written beforehand because there must be a UID on file to carry
    // over.
    const Result<RecordNumber> edited = Saved(text, folder, "user", [&](DatabaseText& t) {
        return ReplaceRecord(t, RecordKind::Task, 103,
                             {"1.Высокий", "Call back", "1", "1", "2030", "0"}, folder.Path());
    });
    ASSERT_TRUE(edited.Ok());
    const RecordIdentities after = RecordIdentities::Read(IdsOf(folder, "user"));
    EXPECT_EQ(after.UidOf(RecordKind::Task, *edited), "task-uid");
    EXPECT_FALSE(after.UidOf(RecordKind::Task, 103));

    // A change that fails writes neither the database nor the identities.
    const std::string before = ReadBytes(IdsOf(folder, "user"));
    // The replacement inside does succeed and notes a move of the UID; the refusal returned
    // afterwards has to discard that note, so the file stays the same byte for byte.
    const Result<RecordNumber> failed = Saved(text, folder, "user", [&](DatabaseText& t) {
        (void)ReplaceRecord(t, RecordKind::Task, *edited, {"x", "y", "1", "1", "2030", "0"},
                            folder.Path());
        return Result<RecordNumber>(Refusal("no"));
    });
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(ReadBytes(IdsOf(folder, "user")), before);

    // An edit of a user who never exchanged anything makes no identities file.
    DatabaseText other = ThreeRecords();
    ASSERT_TRUE(Saved(other, folder, "other", [&](DatabaseText& t) {
                    return ReplaceRecord(t, RecordKind::Task, 103,
                                         {"1.Высокий", "x", "1", "1", "2030", "0"}, folder.Path());
                }).Ok());
    EXPECT_FALSE(std::filesystem::exists(IdsOf(folder, "other")));
}

TEST(RecordIdentities, ReimportingOnesOwnExportUpdatesByUidAndAddsNothing) {
    const LaterCounterFolder folder;
    DatabaseText text = ThreeRecords();
    // No file exists yet, so this starts empty and the two exports below mint the UIDs into it.
    // Without the Write that follows, the imports would find no known UID and would add second
    // copies.
    RecordIdentities identities = RecordIdentities::Read(IdsOf(folder, "user"));
    const std::string ics = ExportICalendar(text, kStamp, "Europe/Moscow", identities)->file;
    const std::string vcf = ExportVCards(text, identities);
    ASSERT_TRUE(identities.Write(IdsOf(folder, "user"), text).Ok());
    const auto records = [&text] {
        std::size_t count = 0;
        ForEachRecordOf(text, {RecordKind::Contact, RecordKind::Calendar, RecordKind::Task},
                        [&](RecordKind, std::size_t) { ++count; });
        return count;
    };

    const Result<ICalendarImport> calendar = Saved(text, folder, "user", [&](DatabaseText& t) {
        return ImportICalendar(t, ics, "own.ics", folder.Path(), kToday,
                               RecordIdentities::Read(IdsOf(folder, "user")));
    });
    ASSERT_TRUE(calendar.Ok()) << calendar.Error().message;
    EXPECT_EQ(ICalendarImportText(*calendar),
              "Импортировано записей календаря: 1, задач: 1; добавлено 0, обновлено 2.");
    // The calendar import has already given the entry and the task new numbers and rewritten the
    // file, so the identities are read afresh here.
    const Result<VCardImport> cards = Saved(text, folder, "user", [&](DatabaseText& t) {
        return ImportVCards(t, vcf, "own.vcf", folder.Path(),
                            RecordIdentities::Read(IdsOf(folder, "user")));
    });
    ASSERT_TRUE(cards.Ok()) << cards.Error().message;
    EXPECT_EQ(VCardImportText(*cards), "Импортировано контактов: 1; добавлено 0, обновлено 1.");
    EXPECT_EQ(records(), 3u);

    // The records have new numbers and their old UIDs: the next export names them the same.
    RecordIdentities again = RecordIdentities::Read(IdsOf(folder, "user"));
    // Equal UIDs in equal order show that the new numbers 201 and up did not cost any record its
    // name.
    EXPECT_EQ(UidsIn(ExportICalendar(text, kStamp, "Europe/Moscow", again)->file), UidsIn(ics));
    EXPECT_EQ(UidsIn(ExportVCards(text, again)), UidsIn(vcf));
}

// A moved instance of a series the database has already goes with that series: it neither
// replaces it nor becomes a second entry.
TEST(RecordIdentities, AMovedInstanceOfAKnownSeriesLeavesTheSeriesAlone) {
    const LaterCounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const auto calendar = [](const std::string& body) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + body + "END:VCALENDAR\r\n";
    };
    // The series starts on 5 January 2026 and repeats weekly, so the 12th is its second
    // occurrence. The other file moves that one occurrence to the 13th and carries the same UID,
    // which a plain match by UID would take for an update of the whole series.
    const std::string series = calendar(
        "BEGIN:VEVENT\r\nUID:weekly@example\r\nDTSTART:20260105T100000\r\n"
        "RRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n");
    const std::string moved = calendar(
        "BEGIN:VEVENT\r\nUID:weekly@example\r\nRECURRENCE-ID:20260112T100000\r\n"
        "DTSTART:20260113T120000\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(Saved(text, folder, "user", [&](DatabaseText& t) {
                    return ImportICalendar(t, series, "series.ics", folder.Path(), kToday);
                }).Ok());
    const Result<ICalendarImport> instance = Saved(text, folder, "user", [&](DatabaseText& t) {
        return ImportICalendar(t, moved, "moved.ics", folder.Path(), kToday,
                               RecordIdentities::Read(IdsOf(folder, "user")));
    });
    ASSERT_TRUE(instance.Ok()) << instance.Error().message;
    EXPECT_EQ(instance->entries, 0);
    // The moved date is not stored, and the import admits that by counting it as approximated
    // instead of as an entry.
    EXPECT_EQ(instance->outcome.approximated, 1);
    ASSERT_EQ(test::EntriesOf(text).size(), 1u);
    EXPECT_EQ(test::EntriesOf(text).at(0).text, "Weekly");
}

TEST(RecordIdentities, ARoundTripIntoAnEmptyUserKeepsEveryUid) {
    const CounterFolder folder;
    const DatabaseText source = ThreeRecords();
    RecordIdentities identities;
    const std::string ics = ExportICalendar(source, kStamp, "Europe/Moscow", identities)->file;
    const std::string vcf = ExportVCards(source, identities);

    DatabaseText target = EmptyDatabase();
    ASSERT_TRUE(Saved(target, folder, "other", [&](DatabaseText& t) {
                    return ImportICalendar(t, ics, "a.ics", folder.Path(), kToday);
                }).Ok());
    // This save must add to the identities file the calendar import wrote and not replace it: the
    // checks below need the UIDs of both imports.
    ASSERT_TRUE(Saved(target, folder, "other", [&](DatabaseText& t) {
                    return ImportVCards(t, vcf, "a.vcf", folder.Path());
                }).Ok());
    RecordIdentities theirs = RecordIdentities::Read(IdsOf(folder, "other"));
    EXPECT_EQ(UidsIn(ExportICalendar(target, kStamp, "Europe/Moscow", theirs)->file), UidsIn(ics));
    EXPECT_EQ(UidsIn(ExportVCards(target, theirs)), UidsIn(vcf));

    // A lost identities file costs the identities, never a record: the records are added anew.
    std::filesystem::remove(IdsOf(folder, "other"));
    // The same UIDs are in the file, but with no identities to match them nothing is updated, and
    // the entry and the task are imported beside the copies already there.
    const Result<ICalendarImport> again = Saved(target, folder, "other", [&](DatabaseText& t) {
        return ImportICalendar(t, ics, "a.ics", folder.Path(), kToday,
                               RecordIdentities::Read(IdsOf(folder, "other")));
    });
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again->outcome.updated, 0);
    EXPECT_EQ(again->entries + again->tasks, 2);
}

}  // namespace
}  // namespace plendra
