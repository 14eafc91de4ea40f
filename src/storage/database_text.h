#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// Ordered Windows-1251 lines without line ends.
using Lines = std::vector<std::string>;

// The decoded user database: the one store every part of the program reads and changes, line
// by line, at fixed offsets from tag lines. Lines 0 to 62 are the header block.
//
// While a change is open (BeginChange), every edit records what undoes it: the replaced or
// removed lines themselves, moved aside, or the place of inserted ones. Undoing costs as much
// as the change did, never a copy of the whole text.
class DatabaseText {
  public:
    static constexpr std::size_t kHeaderLines = 63;
    static constexpr std::size_t kVerifierLine = 62;

    DatabaseText() = default;
    explicit DatabaseText(plendra::Lines lines) : lines_(std::move(lines)) { Touch(); }

    const plendra::Lines& Lines() const { return lines_; }
    std::size_t Size() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    const std::string& Line(std::size_t index) const { return lines_.at(index); }

    // A database text with fewer lines than the header block cannot be worked on.
    bool HasHeader() const { return lines_.size() >= kHeaderLines; }

    void SetLine(std::size_t index, std::string text);
    void Clear();
    void Assign(plendra::Lines lines);
    void Append(const plendra::Lines& block);
    void Erase(std::size_t first, std::size_t count);
    void Insert(std::size_t at, const plendra::Lines& block);
    void Replace(std::size_t first, std::size_t count, const plendra::Lines& with);

    // Starts recording edits; a change is never opened twice.
    void BeginChange();
    // Ends the open change and keeps its edits.
    void KeepChange();
    // Ends the open change and restores the text as it was at BeginChange.
    void UndoChange();
    bool ChangeOpen() const { return journal_.has_value(); }

    // A number that changes with every edit and undo, unique within the run: readers that keep
    // what they found in the text (the signal timer's entries by signal time) know from it
    // whether the text is still the one they read. A copy has the revision of its original.
    std::uint64_t Revision() const { return revision_; }

  private:
    // One edit and what undoes it.
    struct UndoStep {
        enum class Kind { Replaced, Erased, Inserted, Reassigned } kind;
        std::size_t at = 0;
        std::size_t count = 0;
        plendra::Lines lines;  // the lines the edit replaced or removed
    };

    void Record(UndoStep step);
    void Touch();

    plendra::Lines lines_;
    std::optional<std::vector<UndoStep>> journal_;
    std::uint64_t revision_ = 0;
};

}  // namespace plendra
