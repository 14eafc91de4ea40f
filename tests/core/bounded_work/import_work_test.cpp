// The work of the vCard and iCalendar imports, counted in the bytes they allocate: a file of
// many records or of one long value must cost a small multiple of its size, however the
// records or the value are laid out.

#include "bounded_work/allocation_count.h"
#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "exchange/vcard_lines.h"
#include "storage/blocks.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace plendra {
namespace {

using test::AllocatedBytes;
using test::EmptyDatabase;

// A program folder for the counter, in memory where there can be one: every record takes a
// number, and a counter on a disk would make the test wait for its syncs.
class CounterFolder {
  public:
    CounterFolder() {
        std::error_code failed;
        const bool memory = std::filesystem::is_directory("/dev/shm", failed);
        path_ =
            (memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
            ("plendra-work-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_ / "db");
        test::WriteBytes(path_ / "db" / "counter.tpc", "100\r\n");
    }
    ~CounterFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The bytes allocated by work().
template <typename Work>
std::size_t BytesOf(Work&& work) {
    const std::size_t before = AllocatedBytes();
    work();
    return AllocatedBytes() - before;
}

// How much more an import of a file of 4 n records allocates than one of n records, in an
// open change as the windows run it: about 4 when its work is linear, 16 when it is quadratic.
template <typename Import>
double GrowthOf(const std::function<std::string(int)>& file, Import&& import) {
    std::array<std::size_t, 2> bytes{};
    for (const int n : {500, 2000}) {
        const CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        const std::string made = file(n);
        text.BeginChange();
        bytes[n == 2000] = BytesOf([&] { import(text, made, folder.Path()); });
        text.KeepChange();
    }
    return double(bytes[1]) / double(bytes[0]);
}

// A note of 200,000 quoted-printable bytes, a soft line break after every 73: the unfolding
// looked at the whole value joined so far at each break.
TEST(ImportWork, AQuotedPrintableValueIsUnfoldedInLinearWork) {
    std::string note;
    for (int i = 0; note.size() < 200'000; ++i) {
        note += "=D0=90abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567=\r\n";
    }
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:A;B\r\nNOTE;ENCODING=QUOTED-PRINTABLE:" + note +
        "end\r\nEND:VCARD\r\n";
    std::vector<VCard> cards;
    const std::size_t bytes = BytesOf([&] {
        ForEachVCard(file, [&cards](const VCard& card) {
            cards.push_back(card);
            return true;
        });
    });
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0].back().name, "NOTE");
    EXPECT_EQ(cards[0].back().value.substr(0, 4),
              "\xD0\x90"
              "ab");
    EXPECT_LT(bytes, 16 * file.size()) << bytes;
}

// Every contact in a group of its own: the groups list was written again for each contact,
// and the undo of the open change kept every list it replaced.
TEST(ImportWork, TheGroupsListIsWrittenOncePerImport) {
    const auto file = [](int n) {
        std::string cards;
        for (int i = 0; i < n; ++i) {
            cards += "BEGIN:VCARD\r\nN:Surname" + std::to_string(i) +
                     ";Name\r\nCATEGORIES:A group of its own " + std::to_string(i) +
                     "\r\nEND:VCARD\r\n";
        }
        return cards;
    };
    const double growth = GrowthOf(file, [](DatabaseText& text, const std::string& cards,
                                            const std::filesystem::path& counterBase) {
        const Result<VCardImport> imported = ImportVCards(text, cards, "groups.vcf", counterBase);
        ASSERT_TRUE(imported.Ok()) << imported.Error().message;
        EXPECT_EQ(GroupNames(text).size(), std::size_t(imported->contacts));
    });
    EXPECT_LT(growth, 5.0);
}

// The same for the places and categories lists of an iCalendar import.
TEST(ImportWork, ThePlacesAndCategoriesListsAreWrittenOncePerImport) {
    const auto file = [](int n) {
        std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
        for (int i = 0; i < n; ++i) {
            const std::string number = std::to_string(i);
            calendar += "BEGIN:VEVENT\r\nUID:" + number + "\r\nSUMMARY:Event " + number +
                        "\r\nDTSTART;VALUE=DATE:20260101\r\nLOCATION:A place of its own " + number +
                        "\r\nCATEGORIES:A category of its own " + number + "\r\nEND:VEVENT\r\n";
        }
        return calendar + "END:VCALENDAR\r\n";
    };
    const double growth = GrowthOf(file, [](DatabaseText& text, const std::string& calendar,
                                            const std::filesystem::path& counterBase) {
        const Result<ICalendarImport> imported =
            ImportICalendar(text, calendar, "places.ics", counterBase, {1, 3, 2026});
        ASSERT_TRUE(imported.Ok()) << imported.Error().message;
        EXPECT_EQ(ReadListBlock(text, ListKind::Places)->size(), std::size_t(imported->entries));
        EXPECT_EQ(ReadListBlock(text, ListKind::Categories)->size(),
                  std::size_t(imported->entries));
    });
    EXPECT_LT(growth, 5.0);
}

}  // namespace
}  // namespace plendra
