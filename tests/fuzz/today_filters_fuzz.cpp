// The Today window's filters over any database text and any filter texts: the rows are
// calendar entries and tasks of the text, entries first; a filter only ever takes rows away,
// in their order; a failure of the unfiltered list is a failure of every filtered one; and
// the only refusals are the two of the hour range. The list read from the bytes as they come
// (in pieces of a size the input gives) is the same list with the same errors.
//
// Input: one byte of filter switches, two for the viewed day, then the text. Its first six
// lines are also the priority, category, place and repeat texts (a line "0" to "4" names the
// repeat text of that index) and the two hours.

#include "fuzz_check.h"
#include "overviews/today_filters.h"
#include "overviews/today_list_reader.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kCalendarWord = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
const std::string kTaskWord = "\xC7\xE0\xE4\xE0\xF7\xE0";

bool IsSubsequence(const std::vector<plendra::RecordRow>& part,
                   const std::vector<plendra::RecordRow>& whole) {
    std::size_t at = 0;
    for (const plendra::RecordRow& row : part) {
        while (at < whole.size() &&
               (whole[at].cells != row.cells || whole[at].number != row.number)) {
            ++at;
        }
        if (at == whole.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

plendra::Result<std::vector<plendra::RecordRow>> CopyOf(
    const plendra::Result<plendra::RecordRows>& rows) {
    if (!rows) {
        return rows.Error();
    }
    return rows->Copy();
}

// True when a block of kind in text has number as its number line.
bool NumberOfKind(const plendra::DatabaseText& text, plendra::RecordKind kind,
                  const std::string& number) {
    bool found = false;
    plendra::ForEachRecord(text, kind, [&](std::size_t tagLine) {
        found = found || (tagLine + 1 < text.Size() && text.Line(tagLine + 1) == number);
    });
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 3) {
        return 0;
    }
    const std::uint8_t switches = data[0];
    const unsigned code = unsigned(data[1]) | unsigned(data[2]) << 8;
    const CalendarDay viewed{code % 31 + 1, code / 31 % 12 + 1, 2000 + code / 31 / 12 % 30};
    const DatabaseText text(
        SplitLines(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3)));
    const auto line = [&text](std::size_t i) {
        return i < text.Size() ? text.Line(i) : TextLine();
    };

    TodayFilters filters;
    if (switches & 1) {
        filters.priority = line(0);
    }
    filters.onlyOverdue = switches & 2;
    if (switches & 4) {
        filters.category = line(1);
    }
    if (switches & 8) {
        filters.place = line(2);
    }
    if (switches & 16) {
        const std::string repeat = line(3);
        filters.repeat = repeat.size() == 1 && repeat[0] >= '0' && repeat[0] <= '4'
                             ? kTodayRepeatTexts[std::size_t(repeat[0] - '0')]
                             : repeat;
    }
    filters.hourRange = switches & 32;
    filters.signalOn = switches & 64;
    filters.fromHour = (switches & 128) ? CappedHour(line(4)) : line(4);
    filters.toHour = (switches & 128) ? CappedHour(line(5)) : line(5);
    for (const std::string& hour : {filters.fromHour, filters.toHour}) {
        if (switches & 128) {
            const std::optional<long long> value = TryParseInteger(hour);
            FUZZ_CHECK(!value || *value <= 24);
        }
    }

    const Result<std::vector<RecordRow>> all = CopyOf(RunTodayFilters(text, viewed, {}));
    const Result<std::vector<RecordRow>> kept = CopyOf(RunTodayFilters(text, viewed, filters));

    const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    TodayListReader reader(viewed, filters);
    const std::size_t piece = 1 + code % 97;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.Take(bytes.substr(at, piece));
    }
    reader.Finish();
    FUZZ_CHECK(reader.HasHeader() == text.HasHeader());
    const Result<std::vector<RecordRow>> read = CopyOf(reader.Rows());
    FUZZ_CHECK(read.Ok() == kept.Ok());
    if (!kept) {
        FUZZ_CHECK(read.Error().kind == kept.Error().kind &&
                   read.Error().message == kept.Error().message);
    } else {
        FUZZ_CHECK(read->size() == kept->size());
        for (std::size_t i = 0; i < kept->size(); ++i) {
            FUZZ_CHECK((*read)[i].cells == (*kept)[i].cells &&
                       (*read)[i].number == (*kept)[i].number);
        }
    }
    if (!all) {
        FUZZ_CHECK(all.Error().kind == ErrorKind::Failure);
        FUZZ_CHECK(!kept);
    }
    if (!kept) {
        if (kept.Error().kind == ErrorKind::Refusal) {
            FUZZ_CHECK(kept.Error().message ==
                           "Ошибка промежутка времени: час начала больше или совпадает с "
                           "часом окончания." ||
                       kept.Error().message == "Поля промежутка времени не заполнены.");
        }
        return 0;
    }
    FUZZ_CHECK(IsSubsequence(*kept, *all));
    bool tasks = false;
    for (const RecordRow& row : *all) {
        FUZZ_CHECK(row.cells.size() == 3 && row.cells[2] == row.number);
        if (row.cells[0] == kTaskWord) {
            tasks = true;
            FUZZ_CHECK(NumberOfKind(text, RecordKind::Task, row.number));
        } else {
            FUZZ_CHECK(row.cells[0] == kCalendarWord && !tasks);
            FUZZ_CHECK(NumberOfKind(text, RecordKind::Calendar, row.number));
        }
    }
    return 0;
}
