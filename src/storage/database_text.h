#pragma once

#include "storage/tag_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra {

// Ordered Windows-1251 lines without line ends.
using Lines = std::vector<std::string>;

class DatabaseText;

// A run of lines of the text: a block to remove.
struct LineRange {
    std::size_t first;
    std::size_t count;
};

// One line of a database text: its bytes where the text holds them, as a std::string_view,
// which becomes a std::string (a copy of the line) wherever one is needed.
class TextLine : public std::string_view {
  public:
    TextLine() = default;
    TextLine(std::string_view line) : std::string_view(line) {}
    operator std::string() const { return std::string(data(), size()); }

    friend std::string operator+(const TextLine& a, std::string_view b) {
        std::string joined;
        joined.reserve(a.size() + b.size());
        return joined.append(a).append(b);
    }
    friend std::string operator+(std::string a, const TextLine& b) { return a.append(b); }
};

// The lines of a database text (TextLine), by index or iterated. A view is valid, and
// its lines keep their bytes, until the text is cleared, reassigned or destroyed, or a change
// is kept (which may pack the text); an edit in between changes what an index names, not the
// bytes of a line already read.
class TextLines {
  public:
    class Iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = TextLine;
        using difference_type = std::ptrdiff_t;
        using reference = TextLine;
        using pointer = void;

        Iterator() = default;
        Iterator(const DatabaseText* text, std::size_t index) : text_(text), index_(index) {}

        TextLine operator*() const;
        TextLine operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { return ++index_, *this; }
        Iterator operator++(int) { return {text_, index_++}; }
        Iterator& operator--() { return --index_, *this; }
        Iterator operator--(int) { return {text_, index_--}; }
        Iterator& operator+=(difference_type n) { return index_ += std::size_t(n), *this; }
        Iterator& operator-=(difference_type n) { return index_ -= std::size_t(n), *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return difference_type(a.index_) - difference_type(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const Iterator& a, const Iterator& b) {
            return a.index_ <=> b.index_;
        }

      private:
        const DatabaseText* text_ = nullptr;
        std::size_t index_ = 0;
    };

    explicit TextLines(const DatabaseText& text) : text_(&text) {}

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Unchecked, as a vector's.
    TextLine operator[](std::size_t index) const;
    // std::out_of_range past the end.
    TextLine at(std::size_t index) const;
    Iterator begin() const { return {text_, 0}; }
    Iterator end() const { return {text_, size()}; }

    // The lines as separate strings: a whole copy, for tests and small texts.
    plendra::Lines Copy() const;

    friend bool operator==(const TextLines& a, const plendra::Lines& b);
    friend bool operator==(const TextLines& a, const TextLines& b);

  private:
    const DatabaseText* text_;
};

// The decoded user database: the one store every part of the program reads and changes, line
// by line, at fixed offsets from tag lines. Lines 0 to 62 are the header block.
//
// The bytes are held contiguously: the decoded file as it was read (its line ends stay in it,
// unread; a packed text has CR LF after every line) and, for lines written since, an arena of
// fixed blocks that never move, each line there with CR LF after it, so that lines that lie
// together go to a save as one run; an index of 8 bytes per line says where each line lies. An
// edit changes the index and adds the new lines' bytes to the arena; the bytes it replaced stay
// until the text is packed, which a kept change does once they outweigh the lines in use. A line is
// at most 2 GiB and the text at most 4 GiB (std::length_error beyond).
//
// While a change is open (BeginChange), every edit records what undoes it: the index entries it
// replaced or removed, or the place of inserted ones. Undoing costs as much as the change did,
// never a copy of the whole text, and gives the arena back what the change added.
class DatabaseText {
  public:
    static constexpr std::size_t kHeaderLines = 63;
    static constexpr std::size_t kVerifierLine = 62;

    DatabaseText() = default;
    explicit DatabaseText(const plendra::Lines& lines);
    // The decoded bytes of a file, split into lines at CR LF, a lone CR or a lone LF (as
    // SplitLines does) and kept where they are: no line is copied.
    static DatabaseText FromBytes(std::string bytes);

    // FromBytes of bytes given a piece at a time (storage/database_text_splitter.h).
    class Splitter;

    // A copy is packed and has no open change; it shares the original's tag lines (TagLines),
    // which the original finds first when it has not yet.
    DatabaseText(const DatabaseText& other);
    DatabaseText& operator=(const DatabaseText& other);
    DatabaseText(DatabaseText&& other) noexcept = default;
    DatabaseText& operator=(DatabaseText&& other) noexcept = default;
    ~DatabaseText() = default;

    TextLines Lines() const { return TextLines(*this); }
    std::size_t Size() const { return index_.size(); }
    bool Empty() const { return index_.empty(); }
    // std::out_of_range past the end.
    TextLine Line(std::size_t index) const { return At(index_.at(index)); }

    // A database text with fewer lines than the header block cannot be worked on.
    bool HasHeader() const { return index_.size() >= kHeaderLines; }

    // The bytes of the lines with CR LF after each: the size of the file form's decoded text.
    std::size_t TextBytes() const { return liveBytes_ + 2 * index_.size(); }

    // Hands the bytes of the lines with CR LF after each, in order, to take: lines that lie
    // together as read with CR LF between them go as one piece.
    void ForEachPiece(const std::function<void(std::string_view)>& take) const;
    // Hands over the lines in runs that lie together, each line with CR LF after it: take(first
    // line, count, bytes, true); a line that has no CR LF after it alone, without one (false).
    // A run has at most `most` lines, so that a scan that reads the bytes of many lines in one
    // go can read more of each run while it is still in the caches.
    void ForEachRun(
        const std::function<void(std::size_t, std::size_t, std::string_view, bool)>& take,
        std::size_t most = std::numeric_limits<std::size_t>::max()) const;

    void SetLine(std::size_t index, std::string_view text);
    // SetLine of every (index, text) given, in that order, as one edit: for a change that
    // rewrites a few lines of many blocks, which would otherwise pay for an edit per line.
    // std::out_of_range past the end (nothing set then).
    void SetLines(const std::vector<std::pair<std::size_t, std::string>>& lines);
    void Clear();
    void Assign(const plendra::Lines& lines);
    void Assign(DatabaseText&& other);
    void Append(const plendra::Lines& block);
    void Erase(std::size_t first, std::size_t count);
    void Insert(std::size_t at, const plendra::Lines& block);
    void Replace(std::size_t first, std::size_t count, const plendra::Lines& with);
    // Removes the ranges, given from the top and not overlapping, in one pass over the index
    // (std::invalid_argument otherwise, std::out_of_range past the end; nothing removed then).
    void EraseRanges(const std::vector<LineRange>& ranges);

    // Starts recording edits; a change is never opened twice.
    void BeginChange();
    // Ends the open change and keeps its edits; packs the text when the bytes no line uses
    // outweigh those in use.
    void KeepChange();
    // Ends the open change and restores the text as it was at BeginChange.
    void UndoChange();
    bool ChangeOpen() const { return journal_.has_value(); }

    // What the open change does to the identities of records (db/<name>.ids), written after
    // its save: a record that took a new number keeps its identity (from is its old number),
    // and an imported record brings one (from is 0). kind is the record's RecordKind.
    struct IdentityNote {
        std::int64_t from = 0;
        std::int64_t to = 0;
        int kind = 0;
        std::string uid;
    };
    // Both are noted only while a change is open, and dropped with it when it is undone.
    void NoteRenumbered(std::int64_t from, std::int64_t to);
    void NoteIdentity(int kind, std::int64_t number, std::string uid);
    // The notes of the open change; none when no change is open.
    const std::vector<IdentityNote>& IdentityNotes() const;

    // Where the stored lines stood before a run of edits, so that the lines those edits wrote
    // can be told apart from the others (LinesWrittenSince): for a check of what a change wrote.
    struct WriteMark {
        std::uint64_t arena = 0;
        std::uint64_t used = 0;
    };
    WriteMark MarkWrites() const { return {arenaId_, arena_.used}; }
    // The lines that edits since mark wrote (set, inserted or replaced) and that are still in
    // the text, from the top: one look at each line's index entry. Every line when the text was
    // reassigned, packed or had a change undone since, which puts its lines elsewhere.
    std::vector<std::size_t> LinesWrittenSince(WriteMark mark) const;

    // A number that changes with every edit and undo, unique within the run: readers that keep
    // what they found in the text (the signal timer's entries by signal time) know from it
    // whether the text is still the one they read. A copy has the revision of its original.
    std::uint64_t Revision() const { return revision_; }

    // The lines that equal the opening tag of the record kind with index kind (kRecordOpenTags),
    // from the top: found by one pass over the text when first asked for, then kept by every
    // edit and undo. The lines given stay as they are whatever is edited later.
    std::shared_ptr<const TagIndex::TagLines> TagLines(std::size_t kind) const;
    // The same tag lines with the record number after each.
    std::shared_ptr<const TagIndex::KindTags> Tags(std::size_t kind) const;
    // The revision of the kind's blocks (TagIndex): it changes whenever an edit may have changed
    // one of them, not with edits elsewhere.
    std::uint64_t TagRevision(std::size_t kind) const;

    // What a reader found in the blocks of kind, kept with the text so that every reader shares
    // it (the calendar's digest of its entries): none until one is kept; a copy shares the
    // original's, as it shares its tag lines. The text never looks at it; its reader checks it
    // against the kind's revision and stamps (TagIndex) before using it.
    std::shared_ptr<const void> KindDigest(std::size_t kind) const { return digests_.at(kind); }
    void KeepKindDigest(std::size_t kind, std::shared_ptr<const void> digest) const {
        digests_.at(kind) = std::move(digest);
    }

    // Asks the processor for where the lines from first to first + count - 1 lie (FetchPlaces),
    // and for the bytes of line index (FetchLine, best asked for after its place): for scans that
    // read a few lines of many blocks far apart, so that they do not wait on memory for each one
    // in turn. Lines past the end are passed over. Both are always inlined: the compiler drops
    // a call to a function that only prefetches, as one without effects.
    [[gnu::always_inline]] void FetchPlaces(std::size_t first, std::size_t count) const {
        for (std::size_t line = first; line < first + count && line < index_.size(); line += 8) {
            __builtin_prefetch(&index_[line]);
        }
        if (count > 0 && first + count - 1 < index_.size()) {
            __builtin_prefetch(&index_[first + count - 1]);
        }
    }
    [[gnu::always_inline]] void FetchLine(std::size_t index) const {
        if (index < index_.size()) {
            __builtin_prefetch(At(index_[index]).data());
        }
    }

  private:
    friend class TextLines;

    // Where a line lies: offset and length in the read bytes, or with kInArena set in length,
    // an arena address (block of kBlockShift bits, then the place in it).
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    static constexpr std::uint32_t kInArena = 0x80000000u;
    // The most bytes a text may hold: the offsets of the index are 32 bits.
    static constexpr std::uint64_t kMostTextBytes = std::numeric_limits<std::uint32_t>::max();
    static constexpr unsigned kBlockShift = 16;
    static constexpr std::size_t kBlockBytes = std::size_t(1) << kBlockShift;

    // Blocks of kBlockBytes for written lines; a longer line gets consecutive blocks of one
    // allocation. Bytes never move until the arena is dropped.
    struct Arena {
        std::vector<std::unique_ptr<char[]>> allocations;
        std::vector<char*> blocks;  // the start of every block, by number
        std::uint64_t used = 0;     // the address of the next free byte
    };
    // How big the arena was, to give back what a failed change added.
    struct ArenaMark {
        std::size_t allocations = 0;
        std::size_t blocks = 0;
        std::uint64_t used = 0;
    };

    // One edit and what undoes it.
    struct UndoStep {
        // ReplacedMany: the lines SetLines set, in ranges (each of one line) with the entries
        // they had.
        enum class Kind { Replaced, ReplacedMany, Erased, ErasedRanges, Inserted, Reassigned } kind;
        std::size_t at = 0;
        std::size_t count = 0;
        // The entries the edit replaced or removed; Reassigned: the whole index before, with
        // the bytes and arena it named.
        std::vector<Entry> entries;
        std::vector<LineRange> ranges;  // ErasedRanges: where the entries were
        std::string bytes;
        Arena arena;
        std::uint64_t liveBytes = 0;
        bool crLfEnds = true;
    };
    struct Journal {
        std::vector<UndoStep> steps;
        ArenaMark mark;
        std::uint64_t liveBytes = 0;
        TagIndex tags;  // as at BeginChange (it shares the lines until an edit)
        std::vector<IdentityNote> identities;
    };

    std::string_view At(Entry entry) const {
        if ((entry.length & kInArena) == 0) {
            return {bytes_.data() + entry.offset, entry.length};
        }
        return {arena_.blocks[entry.offset >> kBlockShift] + (entry.offset & (kBlockBytes - 1)),
                entry.length & ~kInArena};
    }
    static std::uint64_t LengthOf(Entry entry) { return entry.length & ~kInArena; }
    Entry Store(std::string_view line);
    std::vector<Entry> StoreAll(const plendra::Lines& block);
    static std::uint64_t NewArenaId();
    void Record(UndoStep step);
    void Pack();
    void Touch();

    std::string bytes_;  // the bytes read, line ends included
    // Whether every line in bytes_ but one ending them has CR LF after it there (a packed text,
    // a file read that ended its lines so), so that runs are found from the index alone.
    bool crLfEnds_ = true;
    Arena arena_;
    std::vector<Entry> index_;
    std::uint64_t liveBytes_ = 0;  // the bytes of the lines in the index
    // Names the arena for WriteMark: a new one whenever lines may lie elsewhere than before.
    std::uint64_t arenaId_ = NewArenaId();
    std::optional<Journal> journal_;
    std::uint64_t revision_ = 0;
    // Built by the first reader of tag lines, which may be a const one.
    mutable TagIndex tags_;
    mutable std::array<std::shared_ptr<const void>, kTaggedKinds> digests_{};
};

inline TextLine TextLines::Iterator::operator*() const {
    return text_->Lines()[index_];
}

inline std::size_t TextLines::size() const {
    return text_->index_.size();
}

inline TextLine TextLines::operator[](std::size_t index) const {
    return text_->At(text_->index_[index]);
}

inline TextLine TextLines::at(std::size_t index) const {
    return text_->Line(index);
}

}  // namespace plendra
