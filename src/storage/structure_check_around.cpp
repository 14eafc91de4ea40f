// The check of some blocks of a text, those a change wrote (CheckStructureAround): the rules of
// CheckStructure, walked from the blocks that hold the lines, with the numbers the text keeps.

#include "storage/structure_check.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace plendra {
namespace {

std::string Tag(std::string_view tag) {
    return std::string(tag);
}

class Checker {
  public:
    explicit Checker(const DatabaseText& text) : text_(text) {}

    // The walk of CheckStructure over each run of consecutive lines of lines, from the start of
    // the block that held the run's first line before it was written.
    StructureReport RunAround(const std::vector<std::size_t>& lines) {
        NoteEveryNumber();
        std::size_t walkedTo = 0;
        std::optional<std::size_t> previousLast;
        std::array<bool, kListKinds.size()> listChecked{};
        for (std::size_t i = 0; i < lines.size() && lines[i] < text_.Size();) {
            const std::size_t first = lines[i];
            std::size_t last = first;
            for (++i; i < lines.size() && lines[i] == last + 1 && lines[i] < text_.Size(); ++i) {
                ++last;
            }
            for (std::size_t k = 0; k < kListKinds.size(); ++k) {
                if (!listChecked[k] && ListHolds(kListKinds[k], first, last)) {
                    listChecked[k] = true;
                    CheckList(kListKinds[k]);
                }
            }
            std::size_t at = std::max(walkedTo, WalkStart(first, previousLast));
            while (at <= last) {
                const std::optional<RecordKind> kind = RecordKindOpenedBy(text_.Line(at));
                at += kind ? CheckRecord(*kind, at) : 1;
            }
            walkedTo = at;
            previousLast = last;
        }
        return Finish();
    }

  private:
    // A problem found past the end (a block cut short, a missing list) is reported at the last
    // line: a report never names a line the text does not have.
    void Report(std::size_t line, std::string message) {
        const std::size_t last = text_.Empty() ? 0 : text_.Size() - 1;
        report_.problems.push_back({std::min(line, last), std::move(message)});
    }

    StructureReport Finish() {
        std::stable_sort(
            report_.problems.begin(), report_.problems.end(),
            [](const StructureProblem& a, const StructureProblem& b) { return a.line < b.line; });
        return std::move(report_);
    }

    std::string_view LineOrEmpty(std::size_t line) const {
        return line < text_.Size() ? std::string_view(text_.Line(line)) : std::string_view();
    }

    // For a check of some blocks only: the first two tag lines of every record number, from the
    // tag lines the text keeps, so that a number is checked against every record's.
    void NoteEveryNumber() {
        for (std::size_t kind = 0; kind < kRecordKinds.size(); ++kind) {
            const std::shared_ptr<const TagIndex::KindTags> tags = text_.Tags(kind);
            for (std::size_t k = 0; k < tags->lines.size(); ++k) {
                if (tags->numbers[k]) {
                    TagLinesOfNumber& of = uses_[*tags->numbers[k]];
                    const std::size_t tagLine = tags->lines[k];
                    if (!of.first || tagLine < *of.first) {
                        of.second = of.first;
                        of.first = tagLine;
                    } else if (!of.second || tagLine < *of.second) {
                        of.second = tagLine;
                    }
                }
            }
        }
        numbersNoted_ = true;
    }

    // Where the walk over lines written from first on starts: the tag line of the block that
    // holds first, when it lies before first and after the lines written before (previousLast),
    // so that it was not written itself; else first.
    std::size_t WalkStart(std::size_t first, std::optional<std::size_t> previousLast) const {
        std::optional<std::pair<RecordKind, std::size_t>> nearest;
        for (std::size_t kind = 0; kind < kRecordKinds.size(); ++kind) {
            const std::shared_ptr<const TagIndex::TagLines> tags = text_.TagLines(kind);
            const auto after = std::lower_bound(tags->begin(), tags->end(), first);
            if (after != tags->begin() && (!nearest || *(after - 1) > nearest->second)) {
                nearest = std::pair(kRecordKinds[kind], std::size_t(*(after - 1)));
            }
        }
        if (!nearest || (previousLast && nearest->second <= *previousLast)) {
            return first;
        }
        std::size_t length = TagsOf(nearest->first).fixedLength;
        if (nearest->first == RecordKind::Note) {
            const std::optional<long long> count =
                TryParseInteger(LineOrEmpty(nearest->second + 2));
            length = count && *count >= 0 ? 5 + std::size_t(*count) : 1;
        }
        return first - nearest->second < length ? nearest->second : first;
    }

    // Whether a line from first to last lies in the first block of the list (its tag lines
    // included) or is another opening line of it.
    bool ListHolds(ListKind kind, std::size_t first, std::size_t last) {
        const BlockTags tags = TagsOf(kind);
        std::optional<ListLines>& bounds = lists_[std::size_t(kind)];
        if (!bounds) {
            std::size_t open = 0;
            while (open < text_.Size() && text_.Line(open) != tags.open) {
                ++open;
            }
            std::size_t close = open + 1;
            while (close < text_.Size() && text_.Line(close) != tags.close) {
                ++close;
            }
            bounds = ListLines{open, close};
        }
        if (first <= bounds->close && last >= bounds->open) {
            return true;
        }
        for (std::size_t line = first; line <= last; ++line) {
            if (text_.Line(line) == tags.open) {
                return true;
            }
        }
        return false;
    }

    void CheckNumberUnused(long long number, std::size_t tagLine) {
        if (!numbersNoted_) {
            if (const auto [earlier, fresh] = numbers_.emplace(number, tagLine); !fresh) {
                ReportTaken(number, tagLine, earlier->second);
            }
            return;
        }
        const auto found = uses_.find(number);
        if (found == uses_.end() || !found->second.second) {
            return;
        }
        const TagLinesOfNumber& of = found->second;
        ReportTaken(number, tagLine == *of.first ? *of.second : tagLine, *of.first);
    }

    void ReportTaken(long long number, std::size_t tagLine, std::size_t earlier) {
        Report(tagLine + 1, "номер записи " + std::to_string(number) +
                                " уже занят записью в строке " + std::to_string(earlier));
    }

    // Checks the block at tagLine and returns how many lines the scan may pass over: the whole
    // block when it is sound, else only its tag line.
    std::size_t CheckRecord(RecordKind kind, std::size_t tagLine) {
        const BlockTags tags = TagsOf(kind);
        bool sound = true;
        const std::string_view numberText = LineOrEmpty(tagLine + 1);
        const std::optional<long long> number = TryParseInteger(numberText);
        if (!number || *number < 1) {
            Report(tagLine + 1, "номер записи " + Tag(tags.open) + " \"" +
                                    Cp1251ToUtf8(numberText) +
                                    "\" не является положительным целым числом");
            sound = false;
        } else {
            CheckNumberUnused(*number, tagLine);
        }
        std::size_t length = tags.fixedLength;
        if (kind == RecordKind::Note) {
            const std::string_view countText = LineOrEmpty(tagLine + 2);
            const std::optional<long long> count = TryParseInteger(countText);
            if (!count || *count < 0) {
                Report(tagLine + 2, "число строк заметки \"" + Cp1251ToUtf8(countText) +
                                        "\" не является числом");
                return 1;
            }
            length = 5 + std::size_t(*count);
        }
        if (tagLine + length > text_.Size()) {
            Report(tagLine, "запись " + Tag(tags.open) + " выходит за конец базы данных");
            return 1;
        }
        const std::size_t closeLine = tagLine + length - 1;
        if (text_.Line(closeLine) != tags.close) {
            Report(closeLine, "на месте закрывающей строки " + Tag(tags.close) + " стоит \"" +
                                  Cp1251ToUtf8(text_.Line(closeLine)) + "\"");
            return 1;
        }
        // The program's scans would take such a field for the start of another block.
        for (std::size_t field = tagLine + 2; field < closeLine; ++field) {
            if (const std::optional<std::string_view> tag = MatchingTagLine(text_.Line(field))) {
                Report(field, "поле записи " + Tag(tags.open) + " совпадает со строкой-меткой " +
                                  Tag(*tag));
            }
        }
        if (sound) {
            ++report_.recordCounts[std::size_t(kind)];
        }
        return sound ? length : 1;
    }

    void CheckList(ListKind kind) {
        const BlockTags tags = TagsOf(kind);
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < text_.Size(); ++i) {
            if (text_.Line(i) != tags.open) {
                continue;
            }
            if (first) {
                Report(i, "список " + Tag(tags.open) + " повторяется (первый в строке " +
                              std::to_string(*first) + ")");
                continue;
            }
            first = i;
            std::size_t close = i + 1;
            while (close < text_.Size() && text_.Line(close) != tags.close) {
                // An entry equal to an opening tag would be taken for the start of a block.
                if (const std::optional<std::string_view> tag = MatchingTagLine(text_.Line(close));
                    tag && *tag != tags.open) {
                    Report(close, "строка списка " + Tag(tags.open) +
                                      " совпадает со строкой-меткой " + Tag(*tag));
                }
                ++close;
            }
            if (close == text_.Size()) {
                Report(i, "список " + Tag(tags.open) + " не закрыт строкой " + Tag(tags.close));
            }
        }
        if (!first) {
            Report(text_.Size(), "нет списка " + Tag(tags.open));
        }
    }

    const DatabaseText& text_;
    StructureReport report_;
    std::unordered_map<long long, std::size_t> numbers_;
    // For a check of some blocks only (NoteEveryNumber).
    struct TagLinesOfNumber {
        std::optional<std::size_t> first;
        std::optional<std::size_t> second;
    };
    std::unordered_map<long long, TagLinesOfNumber> uses_;
    bool numbersNoted_ = false;
    // Where the first block of each list opens and closes (the line count when it does not),
    // found when first asked for.
    struct ListLines {
        std::size_t open = 0;
        std::size_t close = 0;
    };
    std::array<std::optional<ListLines>, kListKinds.size()> lists_{};
};

}  // namespace

StructureReport CheckStructureAround(const DatabaseText& text,
                                     const std::vector<std::size_t>& lines) {
    return Checker(text).RunAround(lines);
}

Result<void> CheckImportedStructure(const DatabaseText& text, DatabaseText::WriteMark mark,
                                    std::string_view file) {
    const StructureReport report = CheckStructureAround(text, text.LinesWrittenSince(mark));
    if (report.problems.empty()) {
        return {};
    }
    return Failure("Содержимое файла " + std::string(file) +
                   " не удалось безопасно импортировать: " + report.problems.front().message + ".");
}

}  // namespace plendra
