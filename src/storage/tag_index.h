#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

class DatabaseText;
struct LineRange;

// The opening tag lines of the five record kinds, in the order of RecordKind, and the lines a
// block of each kind spans from its tag line (0 for a note, whose length is in the block).
inline constexpr std::size_t kTaggedKinds = 5;
inline constexpr std::array<std::string_view, kTaggedKinds> kRecordOpenTags = {
    "<contact>", "<note>", "<calendar>", "<link>", "<todo>"};
inline constexpr std::array<std::size_t, kTaggedKinds> kRecordSpans = {26, 0, 20, 7, 9};

// The kind whose opening tag line equals line, if any.
std::optional<std::size_t> TaggedKindOf(std::string_view line);

// The lines of a database text that equal one of the record kinds' opening tags, by kind and
// from the top, found by one pass over the text and then kept up to date by every edit: an
// erase or insert moves the later tag lines, a line set or inserted is looked at on its own.
//
// Every kind also has a revision, a number unique within the run that changes whenever an
// edit may have changed a line of a block of that kind (from its tag line over the kind's
// span; for notes, whose length is in the block, every edit below a note's tag line) or added
// or removed one of its
// tag lines. A reader that keeps what it found in a kind's blocks, by their place among the
// kind's tag lines, knows from it whether that still holds.
//
// The lines of a kind are shared between copies and with the scans that hold them: an edit
// copies them first when they are shared, so that a scan goes on over the lines it started
// with whatever is edited meanwhile.
// The lengths between which a line may be a record's opening tag.
inline constexpr std::size_t kMinTagLength = 6;
inline constexpr std::size_t kMaxTagLength = 10;

class TagIndex {
  public:
    using TagLines = std::vector<std::uint32_t>;
    // The tag lines of a kind and, for each, the record number on the line after it: none when
    // that line is no integer or there is none.
    //
    // For a kind whose blocks span a fixed number of lines, each block also has a stamp, a number
    // unique within the run that changes whenever its revision would (an edit of a line from its
    // tag line over the span, or of whether the text holds all of them): a reader that keeps what
    // it found in a block knows by the stamp whether that block still holds it, wherever edits
    // elsewhere have moved it. Two blocks with one stamp hold the same lines. Notes have stamp 0.
    struct KindTags {
        TagLines lines;
        std::vector<std::optional<long long>> numbers;
        std::vector<std::uint64_t> stamps;
    };

    TagIndex() = default;
    TagIndex(const TagIndex&) = default;
    TagIndex& operator=(const TagIndex&) = default;
    // The index moved from is no longer built (its text is empty or another one).
    TagIndex(TagIndex&& other) noexcept;
    TagIndex& operator=(TagIndex&& other) noexcept;

    bool Built() const { return built_; }
    // Finds the tag lines of every kind in one pass over text.
    void Build(const DatabaseText& text);
    // What Build finds, found instead by a reader that saw every line of the text in order
    // (the splitter of a text read from a file, while each line's bytes were in the caches):
    // every line equal to a kind's opening tag and the record number on the line after each
    // (none when that line is no integer or the tag line is the text's last).
    using FoundTags = std::array<KindTags, kTaggedKinds>;
    // Build from found (its stamps are ignored and made anew).
    void Adopt(FoundTags&& found);
    // Forgets everything: the next reader builds it again.
    void Drop() { *this = TagIndex(); }

    std::shared_ptr<const KindTags> Of(std::size_t kind) const { return lines_[kind]; }
    std::uint64_t RevisionOf(std::size_t kind) const { return revisions_[kind]; }

    // The edits of DatabaseText, told once text shows them (before: what line index held);
    // nothing when not built.
    void LineSet(const DatabaseText& text, std::size_t index, std::string_view before);
    // LineSet for each of lines, given from the top without repeats, when none of them was or
    // is a tag line: the tag lines of each kind are walked once instead of searched per line.
    void LinesSet(const DatabaseText& text, const std::vector<std::size_t>& lines);
    void Erased(const DatabaseText& text, std::size_t first, std::size_t count);
    void ErasedRanges(const DatabaseText& text, const std::vector<LineRange>& ranges);
    void Inserted(const DatabaseText& text, std::size_t at, std::size_t count);

  private:
    void Keep(FoundTags& found);
    // The tags of kind, copied first when a copy or a scan shares them.
    KindTags& Own(std::size_t kind);
    void Renew(std::size_t kind);
    // Reads again the number of the tag line of kind at line, if there is one.
    void Renumber(const DatabaseText& text, std::size_t kind, std::size_t line);
    // Renumber for the line before line, whose next line an edit changed.
    void RenumberBefore(const DatabaseText& text, std::size_t line);
    // New stamps for the blocks of kind whose tag lines are from first to last (both included,
    // first may lie before 0), for a kind with a fixed span.
    void Restamp(std::size_t kind, std::int64_t first, std::int64_t last);

    bool built_ = false;
    std::array<std::shared_ptr<KindTags>, kTaggedKinds> lines_{};
    std::array<std::uint64_t, kTaggedKinds> revisions_{};
};

}  // namespace plendra
