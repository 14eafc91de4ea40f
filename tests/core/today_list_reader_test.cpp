// The Today list read from bytes as they come gives what RunTodayFilters gives on the text
// those bytes split into: the same rows in the same order, the same errors, whatever the
// pieces and the line ends.

#include "overviews/today_list_reader.h"
#include "overviews/today_filters.h"
#include "records/task_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace plendra {
namespace {

struct Listing {
    bool ok;
    std::vector<RecordRow> rows;
    ErrorKind kind = ErrorKind::Failure;
    std::string message;
};

Listing ListingOf(const Result<RecordRows>& rows) {
    if (!rows) {
        return {false, {}, rows.Error().kind, rows.Error().message};
    }
    return {true, rows->Copy()};
}

void ExpectSame(const Listing& read, const Listing& plain, const std::string& context) {
    ASSERT_EQ(read.ok, plain.ok) << context << (plain.ok ? "" : plain.message);
    if (!plain.ok) {
        EXPECT_EQ(read.kind, plain.kind) << context;
        EXPECT_EQ(read.message, plain.message) << context;
        return;
    }
    ASSERT_EQ(read.rows.size(), plain.rows.size()) << context;
    for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        EXPECT_EQ(read.rows[i].cells, plain.rows[i].cells) << context << " row " << i;
        EXPECT_EQ(read.rows[i].number, plain.rows[i].number) << context << " row " << i;
    }
}

// Reads bytes in pieces whose sizes come from pieceSize(), then compares with the plain rule.
template <typename PieceSize>
void ExpectReaderMatches(const std::string& bytes, CalendarDay viewed, const TodayFilters& filters,
                         PieceSize pieceSize, const std::string& context) {
    const DatabaseText text = DatabaseText::FromBytes(bytes);
    TodayListReader reader(viewed, filters);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size = std::min(pieceSize(), bytes.size() - at);
        reader.Take(std::string_view(bytes).substr(at, size));
        at += size;
    }
    reader.Finish();
    EXPECT_EQ(reader.HasHeader(), text.HasHeader()) << context;
    ExpectSame(ListingOf(reader.Rows()), ListingOf(RunTodayFilters(text, viewed, filters)),
               context);
}

// Random databases of entries and tasks with every repeat code and odd or broken fields, tag
// lines inside other blocks, mixed line ends and a last block cut off.
class RandomDatabase {
  public:
    explicit RandomDatabase(unsigned seed) : random_(seed) {}

    std::string Make() {
        lines_.clear();
        const std::size_t header = Pick({63, 63, 63, 10, 62});
        // Now and then a tag line among the header's lines: an entry whose dates are no
        // numbers, which fails the whole list.
        const std::size_t tagAt = Below(10) == 0 ? Below(header + 1) : header;
        for (std::size_t i = 0; i < header; ++i) {
            lines_.push_back(i == tagAt ? "<calendar>" : "h" + std::to_string(i));
        }
        const std::size_t blocks = Below(40);
        for (std::size_t i = 0; i < blocks; ++i) {
            switch (Below(6)) {
                case 0:
                case 1:
                case 2:
                    AddEntry(i);
                    break;
                case 3:
                case 4:
                    AddTask(i);
                    break;
                default:
                    AddNote(i);
                    break;
            }
        }
        if (Below(3) == 0 && !lines_.empty()) {
            lines_.resize(lines_.size() - Below(std::min<std::size_t>(lines_.size(), 15)));
        }
        std::string bytes;
        for (const std::string& line : lines_) {
            bytes += line;
            bytes += Pick<std::string>({"\r\n", "\r\n", "\r\n", "\n", "\r"});
        }
        if (Below(4) == 0 && !bytes.empty()) {
            // The last line without its end, or a lone CR kept from a CR LF.
            bytes.pop_back();
        }
        return bytes;
    }

    CalendarDay Day() {
        return {Pick<long long>({1, 15, 28, 29, 30, 31}), Pick<long long>({1, 2, 3, 12}),
                Pick<long long>({2005, 2006, 2024})};
    }

    TodayFilters Filters() {
        TodayFilters filters;
        if (Below(4) == 0) {
            filters.priority = Pick<std::string>(
                {kTaskPriorities[0], kTaskPriorities[1], kTaskPriorities[2], "x"});
        }
        filters.onlyOverdue = Below(4) == 0;
        if (Below(4) == 0) {
            filters.category = Pick<std::string>({"work", "home", ""});
        }
        if (Below(4) == 0) {
            filters.place = Pick<std::string>({"office", ""});
        }
        if (Below(4) == 0) {
            filters.repeat = kTodayRepeatTexts[Below(kTodayRepeatTexts.size())];
        }
        filters.signalOn = Below(4) == 0;
        filters.hourRange = Below(3) == 0;
        filters.fromHour = Pick<std::string>({"", "8", "8", "12", "x"});
        filters.toHour = Pick<std::string>({"", "18", "18", "8", "24"});
        return filters;
    }

    std::size_t Below(std::size_t n) { return std::size_t(random_() % n); }

  private:
    template <typename T>
    T Pick(std::initializer_list<T> choices) {
        return *(choices.begin() + Below(choices.size()));
    }

    // Odd dates: no numbers, leading zeros, days no month has, numbers wider than 32 bits.
    std::string Number() {
        return Pick<std::string>({"1", "15", "28", "29", "31", "015", "x", "", "4294967311"});
    }
    std::string Month() { return Pick<std::string>({"1", "2", "3", "02", "12", "13", "y"}); }
    std::string Year() { return Pick<std::string>({"2005", "2006", "2024", "z", "-9999999999"}); }

    // A field that is now and then a tag line, which opens a block of its own.
    std::string Field(std::string plain) {
        return Below(40) == 0 ? Pick<std::string>({"<calendar>", "<todo>"}) : plain;
    }

    void AddEntry(std::size_t i) {
        // Valid dates most of the time, so that the list is mostly not a failure.
        const bool odd = Below(8) == 0;
        const std::vector<std::string> fields = {
            "<calendar>",
            std::to_string(i),
            "1",
            "1",
            "2030",
            Field(Pick<std::string>({"work", "home", ""})),
            Field(Pick<std::string>({"office", ""})),
            Field("entry " + std::to_string(i)),
            Pick<std::string>({"", "8", "12", "20", "h"}),
            Pick<std::string>({"", "0", "30"}),
            Pick<std::string>({"", "9", "13", "23"}),
            "",
            Pick<std::string>({"n", "d", "w", "m", "y", "q", ""}),
            "",
            "",
            Pick<std::string>({"0", "1"}),
            odd ? Number() : Pick<std::string>({"1", "15", "28", "29", "30", "31"}),
            odd ? Month() : Pick<std::string>({"1", "2", "3", "12"}),
            odd ? Year() : Pick<std::string>({"2005", "2006", "2024"}),
            "</calendar>"};
        lines_.insert(lines_.end(), fields.begin(), fields.end());
    }

    void AddTask(std::size_t i) {
        const bool odd = Below(8) == 0;
        const std::vector<std::string> fields = {
            "<todo>",
            std::to_string(i),
            Pick<std::string>({kTaskPriorities[0], kTaskPriorities[1], kTaskPriorities[2]}),
            Field("task " + std::to_string(i)),
            odd ? Number() : Pick<std::string>({"1", "15", "31"}),
            odd ? Month() : Pick<std::string>({"1", "3", "12"}),
            odd ? Year() : Pick<std::string>({"2005", "2006", "2024"}),
            Pick<std::string>({"0", "1"}),
            "</todo>"};
        lines_.insert(lines_.end(), fields.begin(), fields.end());
    }

    void AddNote(std::size_t i) {
        const std::size_t body = Below(4);
        lines_.insert(lines_.end(), {"<note>", std::to_string(i), std::to_string(body), "title"});
        for (std::size_t j = 0; j < body; ++j) {
            lines_.push_back(
                Pick<std::string>({"text", "<calendar>", "<todo>", "<", "<calendar "}));
        }
        lines_.push_back("</note>");
    }

    std::mt19937 random_;
    std::vector<std::string> lines_;
};

TEST(TodayListReader, GivesThePlainRowsForAnyPieces) {
    RandomDatabase random(20261221);
    for (int round = 0; round < 500; ++round) {
        const std::string bytes = random.Make();
        const CalendarDay viewed = random.Day();
        const TodayFilters filters = round % 2 == 0 ? TodayFilters{} : random.Filters();
        const std::string context = "round " + std::to_string(round);
        ExpectReaderMatches(
            bytes, viewed, filters, [&] { return bytes.size() + 1; }, context + ", whole");
        ExpectReaderMatches(
            bytes, viewed, filters, [] { return std::size_t(1); }, context + ", byte by byte");
        ExpectReaderMatches(
            bytes, viewed, filters, [&] { return 1 + random.Below(200); }, context + ", pieces");
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(TodayListReader, EmptyAndShortTexts) {
    for (const std::string bytes : {"", "\r\n", "<calendar>", "<todo>\r\n1\r\n"}) {
        ExpectReaderMatches(
            bytes, {1, 1, 2006}, {}, [] { return std::size_t(1); }, "text " + bytes);
    }
}

}  // namespace
}  // namespace plendra
