#include "storage/structure_check.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"
#include "storage/line_splitter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace plendra {
namespace {

// Makes a std::string, since the messages are joined with + and that does not take a string_view.
std::string Tag(std::string_view tag) {
    return std::string(tag);
}

// Which of the sixteen tag lines a line is, if any.
struct TagLine {
    enum class Is : std::uint8_t { None, RecordOpen, RecordClose, ListOpen, ListClose };
    Is is = Is::None;
    std::uint8_t kind = 0;  // RecordKind or ListKind, by is

    std::optional<RecordKind> RecordOpened() const {
        return is == Is::RecordOpen ? std::optional(RecordKind(kind)) : std::nullopt;
    }
    // MatchingTagLine: the opening tag of a record or a list.
    std::optional<std::string_view> Opening() const {
        if (is == Is::RecordOpen) {
            return TagsOf(RecordKind(kind)).open;
        }
        if (is == Is::ListOpen) {
            return TagsOf(ListKind(kind)).open;
        }
        return std::nullopt;
    }
};

// A tag line by its length, its first and its last bytes (eight of each, or four for the
// shortest), so that a line is told from all tag lines by two comparisons of words.
struct KnownTag {
    std::uint64_t head;
    std::uint64_t tail;
    TagLine tag;
};
constexpr std::size_t kLongestTag = 13;

std::pair<std::uint64_t, std::uint64_t> Words(std::string_view text) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    const std::size_t word = text.size() >= 8 ? 8 : 4;
    std::memcpy(&head, text.data(), word);
    std::memcpy(&tail, text.data() + text.size() - word, word);
    return {head, tail};
}

// The sixteen tag lines by length.
struct KnownTags {
    std::array<std::vector<KnownTag>, kLongestTag + 1> byLength;

    KnownTags() {
        const auto add = [this](std::string_view text, TagLine tag) {
            const auto [head, tail] = Words(text);
            byLength.at(text.size()).push_back({head, tail, tag});
        };
        for (std::size_t kind = 0; kind < kRecordKinds.size(); ++kind) {
            const BlockTags tags = TagsOf(kRecordKinds[kind]);
            add(tags.open, {TagLine::Is::RecordOpen, std::uint8_t(kind)});
            add(tags.close, {TagLine::Is::RecordClose, std::uint8_t(kind)});
        }
        for (std::size_t kind = 0; kind < kListKinds.size(); ++kind) {
            const BlockTags tags = TagsOf(kListKinds[kind]);
            add(tags.open, {TagLine::Is::ListOpen, std::uint8_t(kind)});
            add(tags.close, {TagLine::Is::ListClose, std::uint8_t(kind)});
        }
    }
};

TagLine TagLineOf(std::string_view line) {
    static const KnownTags known;
    // Only a line that starts with "<" can be a tag line, and none is shorter than six bytes.
    if (line.size() < 6 || line.size() > kLongestTag || line.front() != '<') {
        return {};
    }
    const auto [head, tail] = Words(line);
    for (const KnownTag& candidate : known.byLength[line.size()]) {
        if (candidate.head == head && candidate.tail == tail) {
            return candidate.tag;
        }
    }
    return {};
}

// Where a problem comes among those of one line: the header's first, then the records' in the
// order the scan met them, then the lists' in the order of their kinds.
enum class Phase { Header, Records, Lists };

struct Found {
    std::size_t line;
    Phase phase;
    std::uint64_t order;
    std::string message;
};

// The record numbers seen, each with the tag line of its first block: those that come in rising
// order (every number of a text the program wrote) in a sorted row, grown a block at a time
// without moving, the others in a hash.
class NumbersSeen {
  public:
    // The tag line of an earlier block with number; none when this is the first, which is then
    // kept with tagLine.
    std::optional<std::size_t> Note(long long number, std::size_t tagLine) {
        if (rising_.empty() || number > rising_.back().first) {
            rising_.emplace_back(number, tagLine);
            return std::nullopt;
        }
        const auto found = std::lower_bound(rising_.begin(), rising_.end(), number,
                                            [](const std::pair<long long, std::size_t>& seen,
                                               long long wanted) { return seen.first < wanted; });
        if (found != rising_.end() && found->first == number) {
            return found->second;
        }
        const auto [earlier, fresh] = others_.emplace(number, tagLine);
        if (!fresh) {
            return earlier->second;
        }
        return std::nullopt;
    }

  private:
    std::deque<std::pair<long long, std::size_t>> rising_;
    std::unordered_map<long long, std::size_t> others_;
};

// A record block whose tag line has been read and whose lines are still coming.
struct OpenRecord {
    RecordKind kind;
    std::size_t tagLine;
    // Known at once for the kinds of fixed length, for a note once its count is read.
    std::size_t closeLine = std::numeric_limits<std::size_t>::max();
    bool sound = true;
    // The fields equal to an opening tag line, reported once the block turns out whole.
    std::vector<std::pair<std::size_t, std::string_view>> tagFields;
};

struct KeptLine {
    std::string text;
    std::size_t line;
};

}  // namespace

// The scan goes from the top: a block that is sound is passed over whole, a broken one only by
// its tag line, so that its lines are read again as the start of other blocks. Lines go through
// once as they come; of an open block only its lines from the first record tag line inside it
// are kept, since only those can start another block should it break.
struct StructureChecker::State {
    std::size_t lines = 0;
    // The next line that matters but for those that start with "<" (every tag line does): the
    // open block's number line, its count or its closing tag line, or the next line while
    // lines are kept.
    std::size_t wanted = LineSplitter::kNone;
    LineSplitter splitter;
    std::vector<Found> found;
    std::uint64_t recordProblems = 0;
    std::optional<OpenRecord> open;
    std::vector<KeptLine> kept;
    std::deque<KeptLine> again;  // lines of broken blocks, to be read before any new one
    NumbersSeen numbers;
    std::array<std::size_t, kRecordKinds.size()> recordCounts{};
    struct List {
        std::optional<std::size_t> first;
        bool closed = false;
    };
    std::array<List, kListKinds.size()> lists;
    std::uint64_t listProblems = 0;

    void ReportRecord(std::size_t line, std::string message) {
        found.push_back({line, Phase::Records, recordProblems++, std::move(message)});
    }
    void ReportList(std::size_t kind, std::size_t line, std::string message) {
        found.push_back(
            {line, Phase::Lists, (std::uint64_t(kind) << 48) + listProblems++, std::move(message)});
    }

    // A list is its first opening tag line and the lines up to its next closing tag line.
    void CheckLists(TagLine tag, std::size_t index) {
        if (tag.is == TagLine::Is::None || tag.is == TagLine::Is::RecordClose) {
            return;
        }
        for (std::size_t kind = 0; kind < kListKinds.size(); ++kind) {
            const BlockTags tags = TagsOf(kListKinds[kind]);
            List& list = lists[kind];
            const bool ofKind = tag.kind == kind;
            if (tag.is == TagLine::Is::ListOpen && ofKind) {
                if (list.first) {
                    ReportList(kind, index,
                               "список " + Tag(tags.open) + " повторяется (первый в строке " +
                                   std::to_string(*list.first) + ")");
                } else {
                    list.first = index;
                }
            } else if (list.first && !list.closed) {
                if (tag.is == TagLine::Is::ListClose && ofKind) {
                    list.closed = true;
                } else if (const std::optional<std::string_view> opening = tag.Opening()) {
                    // An entry equal to an opening tag would be taken for the start of a block.
                    ReportList(kind, index,
                               "строка списка " + Tag(tags.open) + " совпадает со строкой-меткой " +
                                   Tag(*opening));
                }
            }
        }
    }

    void NumberLine(std::string_view text, std::size_t index) {
        OpenRecord& record = *open;
        const std::optional<long long> number = TryParseInteger(text);
        if (!number || *number < 1) {
            ReportRecord(index, "номер записи " + Tag(TagsOf(record.kind).open) + " \"" +
                                    Cp1251ToUtf8(text) +
                                    "\" не является положительным целым числом");
            record.sound = false;
        } else if (const std::optional<std::size_t> earlier =
                       numbers.Note(*number, record.tagLine)) {
            ReportRecord(index, "номер записи " + std::to_string(*number) +
                                    " уже занят записью в строке " + std::to_string(*earlier));
        }
    }

    // False when the count is no number: the note is broken.
    bool CountLine(std::string_view text, std::size_t index) {
        const std::optional<long long> count = TryParseInteger(text);
        if (!count || *count < 0) {
            ReportRecord(index,
                         "число строк заметки \"" + Cp1251ToUtf8(text) + "\" не является числом");
            return false;
        }
        open->closeLine = open->tagLine + 4 + std::size_t(*count);
        return true;
    }

    void CloseLine(std::string_view text, TagLine tag, std::size_t index) {
        OpenRecord& record = *open;
        const BlockTags tags = TagsOf(record.kind);
        if (tag.is != TagLine::Is::RecordClose || RecordKind(tag.kind) != record.kind) {
            ReportRecord(index, "на месте закрывающей строки " + Tag(tags.close) + " стоит \"" +
                                    Cp1251ToUtf8(text) + "\"");
            Broken();
            return;
        }
        // The program's scans would take such a field for the start of another block.
        for (const auto& [field, tag] : record.tagFields) {
            ReportRecord(field, "поле записи " + Tag(tags.open) + " совпадает со строкой-меткой " +
                                    Tag(tag));
        }
        if (!record.sound) {
            Broken();
            return;
        }
        ++recordCounts[std::size_t(record.kind)];
        open.reset();
        kept.clear();
    }

    // The open block is passed over by its tag line only: the scan goes on from the next line,
    // and the kept lines are read again first.
    void Broken() {
        open.reset();
        again.insert(again.begin(), std::make_move_iterator(kept.begin()),
                     std::make_move_iterator(kept.end()));
        kept.clear();
    }

    // One line of the scan for record blocks.
    void Scan(std::string_view text, TagLine tag, std::size_t index) {
        if (!open) {
            if (const std::optional<RecordKind> kind = tag.RecordOpened()) {
                open = OpenRecord{*kind, index};
                if (const std::size_t length = TagsOf(*kind).fixedLength; length > 0) {
                    open->closeLine = index + length - 1;
                }
            }
            return;
        }
        OpenRecord& record = *open;
        if (!kept.empty() || tag.RecordOpened()) {
            kept.push_back({std::string(text), index});
        }
        const std::size_t offset = index - record.tagLine;
        if (offset == 1) {
            NumberLine(text, index);
            return;
        }
        if (offset == 2 && record.kind == RecordKind::Note) {
            if (!CountLine(text, index)) {
                Broken();
            }
            return;
        }
        if (index == record.closeLine) {
            CloseLine(text, tag, index);
            return;
        }
        if (const std::optional<std::string_view> opening = tag.Opening()) {
            record.tagFields.emplace_back(index, *opening);
        }
    }

    // The lines of the blocks found broken, each read again by the scan.
    void ScanAgain() {
        while (!again.empty()) {
            const KeptLine next = std::move(again.front());
            again.pop_front();
            Scan(next.text, TagLineOf(next.text), next.line);
        }
    }

    // Everything the line at index asks for, then which line is wanted next.
    void Line(std::string_view text, std::size_t index) {
        lines = index + 1;
        const TagLine tag = TagLineOf(text);
        CheckLists(tag, index);
        Scan(text, tag, index);
        ScanAgain();
        if (!kept.empty()) {
            wanted = lines;
        } else if (!open) {
            wanted = LineSplitter::kNone;
        } else if (lines <= open->tagLine + 1) {
            wanted = open->tagLine + 1;
        } else if (open->kind == RecordKind::Note && lines <= open->tagLine + 2) {
            wanted = open->tagLine + 2;
        } else {
            wanted = open->closeLine;
        }
    }

    // The end of the text comes while a block is open: what it lacks is read as empty lines.
    void EndOfText() {
        const OpenRecord& record = *open;
        if (record.tagLine + 1 >= lines) {
            NumberLine("", record.tagLine + 1);
        }
        if (record.kind == RecordKind::Note && record.tagLine + 2 >= lines) {
            ReportRecord(record.tagLine + 2, "число строк заметки \"\" не является числом");
        } else {
            ReportRecord(record.tagLine, "запись " + Tag(TagsOf(record.kind).open) +
                                             " выходит за конец базы данных");
        }
        Broken();
    }
};

StructureChecker::StructureChecker() : state_(std::make_unique<State>()) {}

StructureChecker::~StructureChecker() = default;

void StructureChecker::Add(std::string_view line) {
    State& state = *state_;
    state.Line(line, state.lines);
}

void StructureChecker::AddBytes(std::string_view bytes) {
    State& state = *state_;
    state.splitter.AddSelected(
        bytes, [&state](std::string_view text, std::size_t index) { state.Line(text, index); },
        [&state] { return state.wanted; });
    state.lines = state.splitter.LineCount();
}

StructureReport StructureChecker::Finish() {
    State& state = *state_;
    state.splitter.Finish(
        [&state](std::string_view text, std::size_t index) { state.Line(text, index); });
    state.lines = std::max(state.lines, state.splitter.LineCount());
    while (state.open) {
        state.EndOfText();
        state.ScanAgain();
    }
    const std::size_t size = state.lines;
    if (size < DatabaseText::kHeaderLines) {
        state.found.push_back({size, Phase::Header, 0,
                               "в базе данных " + std::to_string(size) + " строк, меньше " +
                                   std::to_string(DatabaseText::kHeaderLines) +
                                   " строк заголовка"});
    }
    for (std::size_t kind = 0; kind < kListKinds.size(); ++kind) {
        const BlockTags tags = TagsOf(kListKinds[kind]);
        const State::List& list = state.lists[kind];
        if (!list.first) {
            state.ReportList(kind, size, "нет списка " + Tag(tags.open));
        } else if (!list.closed) {
            state.ReportList(kind, *list.first,
                             "список " + Tag(tags.open) + " не закрыт строкой " + Tag(tags.close));
        }
    }
    // A problem found past the end (a block cut short, a missing list) is reported at the last
    // line: a report never names a line the text does not have.
    const std::size_t last = size == 0 ? 0 : size - 1;
    for (Found& problem : state.found) {
        problem.line = std::min(problem.line, last);
    }
    std::sort(state.found.begin(), state.found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.line, a.phase, a.order) < std::tie(b.line, b.phase, b.order);
    });
    StructureReport report;
    report.recordCounts = state.recordCounts;
    report.problems.reserve(state.found.size());
    for (Found& problem : state.found) {
        report.problems.push_back({problem.line, std::move(problem.message)});
    }
    return report;
}

StructureReport CheckStructure(const DatabaseText& text) {
    StructureChecker checker;
    for (const TextLine line : text.Lines()) {
        checker.Add(line);
    }
    return checker.Finish();
}

}  // namespace plendra
