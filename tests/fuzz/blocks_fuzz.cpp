// The block operations on arbitrary text: finding, deleting, appending records and rewriting
// list blocks never fault, a failed operation changes nothing, and undoing the whole change
// gives back the text exactly. After every operation the tag lines and record numbers the text
// keeps are those a fresh pass over it finds.
//
// Input: one byte choosing the record kind, one the list kind, one the record number, then
// the text.

#include "fuzz_check.h"
#include "storage/blocks.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckKeptTags(const plendra::DatabaseText& text) {
    for (std::size_t kind = 0; kind < plendra::kTaggedKinds; ++kind) {
        const auto tags = text.Tags(kind);
        std::vector<std::uint32_t> lines;
        std::vector<std::optional<long long>> numbers;
        for (std::size_t i = 0; i < text.Size(); ++i) {
            if (text.Line(i) == plendra::kRecordOpenTags[kind]) {
                lines.push_back(std::uint32_t(i));
                const auto number = plendra::RecordNumberAt(text, i);
                numbers.push_back(number ? std::optional<long long>(*number) : std::nullopt);
            }
        }
        FUZZ_CHECK(tags->lines == lines);
        FUZZ_CHECK(tags->numbers == numbers);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const plendra::RecordKind kind = plendra::kRecordKinds[data[0] % plendra::kRecordKinds.size()];
    const plendra::ListKind list = plendra::kListKinds[data[1] % plendra::kListKinds.size()];
    const plendra::RecordNumber number = data[2] % 16;
    plendra::DatabaseText text(
        plendra::SplitLines(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3)));
    const plendra::Lines original = text.Lines().Copy();
    CheckKeptTags(text);

    text.BeginChange();
    const auto found = plendra::FindRecord(text, kind, number);
    if (found && *found) {
        const auto length = plendra::BlockLength(text, kind, **found);
        FUZZ_CHECK(!length || **found + *length <= text.Size());
    }
    plendra::ForEachRecord(text, kind, [&text, kind](std::size_t tagLine) {
        FUZZ_CHECK(text.Line(tagLine) == plendra::TagsOf(kind).open);
    });
    const plendra::Lines beforeDelete = text.Lines().Copy();
    const plendra::Result<int> deleted = plendra::DeleteRecord(text, kind, number);
    CheckKeptTags(text);
    if (!deleted || *deleted == 0) {
        FUZZ_CHECK(text.Lines() == beforeDelete);
    } else {
        const auto again = plendra::FindRecord(text, kind, number);
        FUZZ_CHECK(!again || !*again);
    }
    const plendra::Result<plendra::Lines> entries = plendra::ReadListBlock(text, list);
    const plendra::Lines beforeRewrite = text.Lines().Copy();
    const plendra::Result<void> rewritten =
        plendra::RewriteListBlock(text, list, {"entry", "another"});
    if (!rewritten) {
        FUZZ_CHECK(text.Lines() == beforeRewrite);
    } else {
        const plendra::Result<plendra::Lines> reread = plendra::ReadListBlock(text, list);
        FUZZ_CHECK(reread && *reread == (plendra::Lines{"entry", "another"}));
    }
    FUZZ_CHECK(entries.Ok() == rewritten.Ok());
    CheckKeptTags(text);
    // Lines that become and stop being tag lines, in the middle and at both ends.
    if (text.Size() > 0) {
        text.SetLine(text.Size() / 2, plendra::TagsOf(kind).open);
        text.SetLine(0, "0");
        text.Insert(text.Size() - 1, {std::string(plendra::TagsOf(kind).open), "5"});
        CheckKeptTags(text);
        text.Erase(0, text.Size() / 3);
        CheckKeptTags(text);
    }
    const plendra::Lines fields(
        plendra::TagsOf(kind).fixedLength > 3 ? plendra::TagsOf(kind).fixedLength - 3 : 1, "field");
    plendra::AppendRecord(
        text, kind, 17,
        kind == plendra::RecordKind::Note ? plendra::Lines{"1", "title", "body"} : fields);
    const auto appended = plendra::FindRecord(text, kind, 17);
    FUZZ_CHECK(!appended || *appended);
    CheckKeptTags(text);
    text.UndoChange();
    FUZZ_CHECK(text.Lines() == original);
    CheckKeptTags(text);
    return 0;
}
