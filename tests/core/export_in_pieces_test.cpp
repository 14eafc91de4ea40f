#include "exchange/export_in_pieces.h"
#include "exchange/contact_vcard.h"
#include "storage/line_file.h"
#include "support/varied_database.h"

#include <gtest/gtest.h>

#include <random>

namespace plendra {
namespace {

constexpr UtcStamp kStamp{2026, 3, 1, 9, 30, 0};
// A zone with a VTIMEZONE, whose times carry a TZID.
constexpr std::string_view kZone = "Europe/Moscow";

// Hands bytes to add in pieces of random sizes, from a single byte to several buffers.
template <typename Add>
void InPieces(std::string_view bytes, std::uint32_t seed, const Add& add) {
    std::mt19937 random(seed);
    while (!bytes.empty()) {
        const std::size_t size =
            std::min<std::size_t>(bytes.size(), random() % 2 ? random() % 7 : random() % 300000);
        add(bytes.substr(0, size));
        bytes.remove_prefix(size);
    }
}

// A file without its UIDs: a record whose number line is no number, or is another record's
// (a block opened among another's lines takes whatever follows its tag), gets a new UID in
// every export.
std::string WithoutUids(std::string file) {
    for (std::size_t at = file.find("\nUID:"); at != std::string::npos;
         at = file.find("\nUID:", at + 1)) {
        file.erase(at + 5, file.find('\r', at) - at - 5);
    }
    return file;
}

// The exports made piece by piece give the bytes of the exports of the whole text: blocks
// opened inside others, cut short at the end, pieces cut anywhere.
TEST(ExportInPieces, GivesTheBytesOfTheExportOfTheWholeText) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const DatabaseText text = test::VariedDatabase(seed, 300);
        const std::string bytes = JoinLines(text.Lines());

        // The identities the first export of the whole text minted, so that both give the same.
        RecordIdentities identities;
        const ICalendarExport whole = ExportICalendar(text, kStamp, kZone, identities).Value();
        const std::string wholeCards = ExportVCards(text, identities);

        std::string ics;
        RecordIdentities calendarIdentities = identities;
        ICalendarExportInPieces calendar(kStamp, kZone, calendarIdentities,
                                         [&ics](std::string_view piece) {
                                             ics += piece;
                                             return true;
                                         });
        InPieces(bytes, seed, [&](std::string_view piece) { calendar.Add(piece); });
        ASSERT_TRUE(calendar.Finish().Ok());
        EXPECT_EQ(WithoutUids(ics), WithoutUids(whole.file)) << "seed " << seed;
        EXPECT_EQ(calendar.CorrectedDates(), whole.correctedDates);
        EXPECT_EQ(calendar.LineCount(), text.Size());
        EXPECT_EQ(calendar.Records(), RecordsOf(text));

        std::string vcf;
        RecordIdentities cardIdentities = identities;
        VCardExportInPieces cards(cardIdentities, [&vcf](std::string_view piece) {
            vcf += piece;
            return true;
        });
        InPieces(bytes, seed + 100, [&](std::string_view piece) { cards.Add(piece); });
        cards.Finish();
        EXPECT_EQ(WithoutUids(vcf), WithoutUids(wholeCards)) << "seed " << seed;
        EXPECT_EQ(cards.Records(), RecordsOf(text));
    }
}

// An entry whose date is no number fails the export with the error of the whole text's export,
// and nothing from it on is written; without a sink the export only finds that error.
TEST(ExportInPieces, AnEntryWhoseDateIsNoNumberEndsTheWriting) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const DatabaseText text = test::VariedDatabase(seed, 300, true);
        RecordIdentities identities;
        const Result<ICalendarExport> whole = ExportICalendar(text, kStamp, kZone, identities);
        ASSERT_FALSE(whole.Ok());
        const std::string bytes = JoinLines(text.Lines());
        for (const bool writes : {true, false}) {
            std::string written;
            ByteSink sink;
            if (writes) {
                sink = [&written](std::string_view piece) {
                    written += piece;
                    return true;
                };
            }
            ICalendarExportInPieces calendar(kStamp, kZone, identities, sink);
            InPieces(bytes, seed, [&](std::string_view piece) { calendar.Add(piece); });
            const Result<void> finished = calendar.Finish();
            ASSERT_FALSE(finished.Ok());
            EXPECT_EQ(finished.Error().message, whole.Error().message);
            EXPECT_EQ(written.find("END:VCALENDAR"), std::string::npos);
        }
    }
}

// A sink that refuses is handed nothing more.
TEST(ExportInPieces, ASinkThatRefusesIsHandedNothingMore) {
    const DatabaseText text = test::VariedDatabase(3, 3000);
    int handed = 0;
    RecordIdentities identities;
    VCardExportInPieces cards(identities, [&handed](std::string_view) {
        ++handed;
        return false;
    });
    cards.Add(JoinLines(text.Lines()));
    cards.Finish();
    EXPECT_EQ(handed, 1);
}

}  // namespace
}  // namespace plendra
