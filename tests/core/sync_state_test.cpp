// The state a sync keeps between runs: any byte a server sends survives the file, and a file
// that is damaged or of another version is reported and set aside, never half read.
#include "support/temp_folder.h"

#include "sync/sync_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plendra {
namespace {

// Holds NUL, CR, LF, space, percent and the bytes from 128 up, which in this order are not valid
// UTF-8, so a value made of it meets each separator and escape the file format has.
std::string EveryByte() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        bytes += char(byte);
    }
    return bytes;
}

// Shared by the round trip in memory and the one on disk. The line count of 11 in the first test
// depends on what is put here, so a new key, collection or item changes that number.
SyncState SampleState() {
    SyncState state;
    state.account = {"https://dav.example.org:8443/", "анна ivanova"};
    state.settings = {{.events = true, .tasks = false, .contacts = true}, true, 15};
    state.accepted_keys = {{"https://dav.example.org:8443", "sha256//q1w2e3+/=="}};
    // The space would split the value if written raw, and a %41 left as it stands would be read
    // back as the letter A; the percent itself has to be escaped.
    SyncedCollection calendar{CollectionKind::Calendar, "http://x/sync/7 %41", "", {}};
    calendar.items["/cal/a%20b.ics"] = {"uid 1", ItemKind::Event, "W/\"a b;\\\"c\"", "f00d",
                                        "BEGIN:VCALENDAR\r\nend\r\nEND:VCALENDAR\r\n"};
    calendar.items["/cal/every.ics"] = {EveryByte(), ItemKind::Task, EveryByte(), "", EveryByte()};
    // Empty values still need their places on the line: were they dropped, the later values would
    // shift into the wrong fields.
    calendar.items["/cal/empty.ics"] = {"", ItemKind::Event, "", "", ""};
    state.collections["https://dav.example.org:8443/anna/plendra/"] = calendar;
    SyncedCollection contacts{CollectionKind::AddressBook, "", "ctag\n1", {}};
    contacts.items["/card/1.vcf"] = {"c1", ItemKind::Contact, "\"1\"", "beef",
                                     "BEGIN:VCARD\r\nEND:VCARD\r\n"};
    state.collections["https://dav.example.org:8443/anna/contacts/"] = contacts;
    return state;
}

TEST(SyncState, KeepsEveryByteOfEveryValueOnItsOwnLine) {
    const SyncState state = SampleState();
    const std::string text = SyncStateText(state);
    // Version, account, settings, one key, two collections, four items, the closing line.
    std::size_t lines = 0;
    // Steps over both bytes of a found pair, so each line end counts once.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    // 1 + 1 + 1 + 1 + 2 + 4 + 1 = 11. The first calendar item's body alone has three CR LF pairs,
    // one of them after a line "end" that looks like the closing line; written raw, they would
    // raise the count.
    EXPECT_EQ(lines, 11u) << text;
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    const Result<SyncState> read = ParseSyncState(text);
    ASSERT_TRUE(read) << read.Error().message;
    EXPECT_EQ(*read, state);
    // Equal states must also give equal bytes, so reading and saving again changes nothing in the
    // file.
    EXPECT_EQ(SyncStateText(*read), text);
}

TEST(SyncState, RefusesAnyFileItDidNotWrite) {
    const std::string good =
        "plendra-sync 1\r\naccount https://h/ anna\r\nkey https://h sha256//k\r\n"
        "collection https://h/c/ calendar t%20 \r\nitem u event /c/1.ics \"e\" h B\r\n"
        "collection https://h/b/ addressbook  c\r\nitem u contact /b/1.vcf \"e\" h B\r\nend\r\n";
    ASSERT_TRUE(ParseSyncState(good)) << ParseSyncState(good).Error().message;
    EXPECT_EQ(ParseSyncState(good)->settings, SyncSettings{}) << "a file without settings";
    EXPECT_TRUE(ParseSyncState("plendra-sync 1\naccount  \nend")) << "LF and no final line end";

    const auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = good;
        text.replace(text.find(what), what.size(), with);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"an empty file", "", "это не файл состояния"},
        {"another file", "BEGIN:VCALENDAR\r\n", "это не файл состояния"},
        {"a later version", replaced("sync 1", "sync 2"), "неизвестном формате 2"},
        {"no account", replaced("account https://h/ anna\r\n", ""), "строке 2"},
        {"cut at a line end", good.substr(0, good.find("end\r\n")), "обрывается после строки 7"},
        {"cut inside a line", good.substr(0, good.size() - 3), "строке 8"},
        {"lines after the end", good + "key a b\r\n", "строке 8"},
        {"an empty line", replaced("\r\nend", "\r\n\r\nend"), "строке 8"},
        {"a bare control byte", replaced(" anna", " an\tna"), "строке 2"},
        {"a broken escape", replaced("t%20", "t%2"), "строке 4"},
        {"an escape of small letters", replaced("t%20", "t%2f"), "строке 4"},
        {"a value too many", replaced(" h B\r\ncollection", " h B x\r\ncollection"), "строке 5"},
        {"an unknown kind", replaced("calendar", "todo"), "строке 4"},
        {"a contact in a calendar", replaced("u event", "u contact"), "строке 5"},
        {"an event in an address book", replaced("u contact", "u event"), "строке 7"},
        {"an item before any collection",
         replaced("key https://h sha256//k", "item u event /c/1.ics e h B"), "строке 3"},
        {"a key after a collection", replaced("\r\nend", "\r\nkey https://g p\r\nend"), "строке 8"},
        {"a key twice", replaced("\r\ncollection", "\r\nkey https://h p\r\ncollection"),
         "строке 4"},
        {"an href twice",
         replaced("\r\ncollection https://h/b/",
                  "\r\nitem v task /c/1.ics e h B\r\ncollection https://h/b/"),
         "строке 6"},
        {"a collection twice", replaced("https://h/b/", "https://h/c/"), "строке 6"},
        {"settings after a key",
         replaced("\r\ncollection", "\r\nsettings 1 1 1 0 30\r\ncollection"), "строке 4"},
    };
    for (const auto& bad : cases) {
        const Result<SyncState> read = ParseSyncState(bad.text);
        ASSERT_FALSE(read) << bad.what;
        EXPECT_NE(read.Error().message.find(bad.message), std::string::npos)
            << bad.what << ": " << read.Error().message;
    }
    // Settings no writer writes: a flag that is no flag, an interval outside 1 to 1440 minutes.
    for (const char* settings :
         {"settings 1 1 1 0", "settings 1 2 1 0 30", "settings 1 1 1 0 0", "settings 1 1 1 1 1441",
          "settings 1 1 1 1 -5", "settings 1 1 1 1 99999"}) {
        const Result<SyncState> read =
            ParseSyncState(replaced("anna\r\n", "anna\r\n" + std::string(settings) + "\r\n"));
        ASSERT_FALSE(read) << settings;
        EXPECT_NE(read.Error().message.find("строке 3"), std::string::npos) << settings;
    }
}

TEST(SyncState, LivesPrivatelyBesideTheDatabaseAndASpoiltFileCostsOnlyTheState) {
    const test::TempFolder folder;
    const std::filesystem::path file = SyncStatePath(folder.Db() / "анна.tdb");
    EXPECT_EQ(file, folder.Db() / "анна.sync");

    // No file yet is the normal first run: an empty state and no problem to report.
    const LoadedSyncState missing = LoadSyncState(file);
    EXPECT_FALSE(missing.problem);
    EXPECT_EQ(missing.state, SyncState{});

    // With the mask at 0 the mode checked below comes from SaveSyncState alone; a mask of 077
    // would turn even 0666 into 0600. The old mask is put back before the first assertion, which
    // could leave the test early.
    const mode_t umask = ::umask(0);
    const Result<void> saved = SaveSyncState(file, SampleState());
    ::umask(umask);
    ASSERT_TRUE(saved) << saved.Error().message;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The & 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const LoadedSyncState loaded = LoadSyncState(file);
    EXPECT_FALSE(loaded.problem) << loaded.problem->message;
    EXPECT_EQ(loaded.state, SampleState());

    const std::string text = SyncStateText(SampleState());
    // One text is cut in half, the other has its first line swapped for version 7 with the rest
    // intact.
    for (const std::string& spoilt : {text.substr(0, text.size() / 2),
                                      "plendra-sync 7\r\n" + text.substr(text.find('\n') + 1)}) {
        test::WriteBytes(file, spoilt);
        const LoadedSyncState damaged = LoadSyncState(file);
        ASSERT_TRUE(damaged.problem);
        EXPECT_EQ(damaged.problem->kind, ErrorKind::Refusal);
        EXPECT_NE(damaged.problem->message.find("анна.sync не учтён"), std::string::npos)
            << damaged.problem->message;
        // Nothing read before the damage is kept: the state equals a fresh one.
        EXPECT_EQ(damaged.state, SyncState{});
        EXPECT_EQ(test::ReadBytes(file), spoilt) << "a spoilt file is reported, not replaced";
    }
}

}  // namespace
}  // namespace plendra
