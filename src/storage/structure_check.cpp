#include "storage/structure_check.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"
#include "storage/line_splitter.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace plendra {
namespace {

std::string Tag(std::string_view tag) {
    return std::string(tag);
}

// Only a line that starts with "<" can be a tag line.
bool MayBeTag(std::string_view line) {
    return !line.empty() && line.front() == '<';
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

// The sixteen tag lines, with what each is.
struct KnownTag {
    std::string_view text;
    TagLine tag;
};
std::array<KnownTag, 2 * (kRecordKinds.size() + kListKinds.size())> KnownTags() {
    std::array<KnownTag, 2 * (kRecordKinds.size() + kListKinds.size())> known;
    std::size_t next = 0;
    for (std::size_t kind = 0; kind < kRecordKinds.size(); ++kind) {
        const BlockTags tags = TagsOf(kRecordKinds[kind]);
        known[next++] = {tags.open, {TagLine::Is::RecordOpen, std::uint8_t(kind)}};
        known[next++] = {tags.close, {TagLine::Is::RecordClose, std::uint8_t(kind)}};
    }
    for (std::size_t kind = 0; kind < kListKinds.size(); ++kind) {
        const BlockTags tags = TagsOf(kListKinds[kind]);
        known[next++] = {tags.open, {TagLine::Is::ListOpen, std::uint8_t(kind)}};
        known[next++] = {tags.close, {TagLine::Is::ListClose, std::uint8_t(kind)}};
    }
    return known;
}

TagLine TagLineOf(std::string_view line) {
    static const auto known = KnownTags();
    if (!MayBeTag(line)) {
        return {};
    }
    for (const KnownTag& candidate : known) {
        if (candidate.text.size() == line.size() &&
            std::equal(line.begin(), line.end(), candidate.text.begin())) {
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
// order (every number of a text the program wrote) in a sorted row, the others in a hash.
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
    std::vector<std::pair<long long, std::size_t>> rising_;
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
    // Up to this line, a line that cannot be a tag line changes nothing: the open block's
    // number line, its count or its closing tag line comes no sooner, and no line is kept.
    std::size_t quietUntil = std::numeric_limits<std::size_t>::max();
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

    void CloseLine(std::string_view text, std::size_t index) {
        OpenRecord& record = *open;
        const BlockTags tags = TagsOf(record.kind);
        if (text != tags.close) {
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
            CloseLine(text, index);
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

    // Everything one line asks for, then when the next line that matters comes.
    void Line(std::string_view text, std::size_t index) {
        const TagLine tag = TagLineOf(text);
        CheckLists(tag, index);
        Scan(text, tag, index);
        ScanAgain();
        if (!kept.empty()) {
            quietUntil = 0;
        } else if (!open) {
            quietUntil = std::numeric_limits<std::size_t>::max();
        } else if (lines <= open->tagLine + 2) {
            quietUntil = open->tagLine + (lines <= open->tagLine + 1 ? 1 : 2);
        } else {
            quietUntil = open->closeLine;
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
    const std::size_t index = state.lines++;
    state.Line(line, index);
}

void StructureChecker::AddBytes(std::string_view bytes) {
    State& state = *state_;
    const auto line = [&state](std::string_view text) {
        const std::size_t index = state.lines++;
        if (index < state.quietUntil && !MayBeTag(text)) {
            return;
        }
        state.Line(text, index);
    };
    const auto passOver = [&state](std::size_t count) {
        if (state.lines + count > state.quietUntil) {
            return false;
        }
        state.lines += count;
        return true;
    };
    state.splitter.AddPassingOver(bytes, line, passOver);
}

StructureReport StructureChecker::Finish() {
    State& state = *state_;
    state.splitter.Finish([&state](std::string_view line) { state.Line(line, state.lines++); });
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
