/*
 * Checks a database text for structural faults and gathers them all in one report instead of
 * stopping at the first. One pass walks the lines and checks each record block at its opening tag,
 * jumping over a block whose shape holds. A further pass for each kind of list looks for its
 * opening and closing tags. The problems are then sorted by line, since the passes find them in a
 * different order. The text itself is only read.
 */
#include "storage/structure_check.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <unordered_map>

namespace plendra {
namespace {

// Makes a std::string, since the messages are joined with + and that does not take a string_view.
std::string Tag(std::string_view tag) {
    return std::string(tag);
}

// Serves a single check: Run moves the report out, and the record numbers seen so far stay in the
// object. It holds a reference, so the text must outlive it.
class Checker {
  public:
    explicit Checker(const DatabaseText& text) : text_(text) {}

    StructureReport Run() {
        // A short text is reported and still scanned, so its other faults are listed as well.
        if (!text_.HasHeader()) {
            Report(text_.Size(),
                   "в базе данных " + std::to_string(text_.Size()) + " строк, меньше " +
                       std::to_string(DatabaseText::kHeaderLines) + " строк заголовка");
        }
        std::size_t i = 0;
        while (i < text_.Size()) {
            const std::optional<RecordKind> kind = RecordKindOpenedBy(text_.Line(i));
            i += kind ? CheckRecord(*kind, i) : 1;
        }
        for (const ListKind kind : kListKinds) {
            CheckList(kind);
        }
        // The sort is stable, so problems on the same line keep the order in which they were
        // found.
        std::stable_sort(
            report_.problems.begin(), report_.problems.end(),
            [](const StructureProblem& a, const StructureProblem& b) { return a.line < b.line; });
        return std::move(report_);
    }

  private:
    // A problem found past the end (a block cut short, a missing list) is reported at the last
    // line: a report never names a line the text does not have.
    void Report(std::size_t line, std::string message) {
        const std::size_t last = text_.Empty() ? 0 : text_.Size() - 1;
        report_.problems.push_back({std::min(line, last), std::move(message)});
    }

    // Lets the number and count lines be read before the block is known to fit into the text.
    std::string_view LineOrEmpty(std::size_t line) const {
        return line < text_.Size() ? std::string_view(text_.Line(line)) : std::string_view();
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
        } else if (const auto [earlier, fresh] = numbers_.emplace(*number, tagLine); !fresh) {
            // The map keeps the first line a number was seen at. A repeated number leaves sound as
            // it is, so the block still counts and is passed over whole.
            Report(tagLine + 1, "номер записи " + std::to_string(*number) +
                                    " уже занят записью в строке " +
                                    std::to_string(earlier->second));
        }
        std::size_t length = tags.fixedLength;
        if (kind == RecordKind::Note) {
            const std::string_view countText = LineOrEmpty(tagLine + 2);
            const std::optional<long long> count = TryParseInteger(countText);
            if (!count || *count < 0) {
                Report(tagLine + 2, "число строк заметки \"" + Cp1251ToUtf8(countText) +
                                        "\" не является числом");
                // Without a count the closing line cannot be located, so the scan goes on right
                // after the tag line.
                return 1;
            }
            // A count of 3 makes a block of 8 lines, with the closing tag expected at tagLine + 7.
            length = 5 + std::size_t(*count);
        }
        if (tagLine + length > text_.Size()) {
            Report(tagLine, "запись " + Tag(tags.open) + " выходит за конец базы данных");
            // Passing over just the tag line lets the scan still find blocks that begin within the
            // length this one claims.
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
        // A bad number alone also returns 1, so the inner lines of that block are scanned for
        // opening tags.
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
                // A repeated list is reported only as such; whether it is closed is not looked at.
                continue;
            }
            first = i;
            std::size_t close = i + 1;
            while (close < text_.Size() && text_.Line(close) != tags.close) {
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
    // One map serves all record kinds, so a number must be unique across the whole text and not
    // just within its kind.
    std::unordered_map<long long, std::size_t> numbers_;
};

}  // namespace

StructureReport CheckStructure(const DatabaseText& text) {
    return Checker(text).Run();
}

}  // namespace plendra
