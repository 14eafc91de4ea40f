#include "storage/database_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

namespace plendra {

namespace {

std::ptrdiff_t Offset(std::size_t index) {
    return std::ptrdiff_t(index);
}

// Writes line and, when end is 2, CR LF after it; returns where the next line goes.
char* AppendLine(char* to, std::string_view line, std::size_t end) {
    std::memcpy(to, line.data(), line.size());
    to += line.size();
    if (end == 2) {
        to[0] = '\r';
        to[1] = '\n';
    }
    return to + end;
}

// Runs an update of the kept tag lines for an edit of the text; when it cannot finish (no
// memory), the tag lines are dropped, to be found again by the next reader.
template <typename Update>
void KeepTags(TagIndex& tags, Update update) noexcept {
    try {
        update();
    } catch (...) {
        tags.Drop();
    }
}

}  // namespace

std::uint64_t DatabaseText::NewArenaId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

std::vector<std::size_t> DatabaseText::LinesWrittenSince(WriteMark mark) const {
    std::vector<std::size_t> written;
    if (mark.arena != arenaId_) {
        written.resize(index_.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            written[i] = i;
        }
        return written;
    }
    // The arena only grows while it keeps its name, so a line stored after the mark lies past
    // the mark's end of it.
    for (std::size_t i = 0; i < index_.size(); ++i) {
        const Entry entry = index_[i];
        if ((entry.length & kInArena) != 0 && entry.offset >= mark.used) {
            written.push_back(i);
        }
    }
    return written;
}

void DatabaseText::Touch() {
    static std::atomic<std::uint64_t> last{0};
    revision_ = ++last;
}

plendra::Lines TextLines::Copy() const {
    plendra::Lines lines;
    lines.reserve(size());
    for (const std::string_view line : *this) {
        lines.emplace_back(line);
    }
    return lines;
}

bool operator==(const TextLines& a, const plendra::Lines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const TextLines& a, const TextLines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

DatabaseText::DatabaseText(const plendra::Lines& lines) {
    std::uint64_t total = 0;
    for (const std::string& line : lines) {
        if (line.size() >= kInArena) {
            throw std::length_error("DatabaseText: a line of more than 2 GiB");
        }
        total += line.size();
    }
    if (total > kMostTextBytes) {
        throw std::length_error("DatabaseText: more than 4 GiB of text");
    }
    // Each line with CR LF after it, as in the file form, so that a save encodes the text in
    // runs of many lines; without them only where they would not fit the offsets.
    const std::size_t end = total + 2 * lines.size() <= kMostTextBytes ? 2 : 0;
    crLfEnds_ = end == 2;
    bytes_.resize(std::size_t(total) + end * lines.size());
    index_.reserve(lines.size());
    char* to = bytes_.data();
    for (const std::string& line : lines) {
        index_.push_back({std::uint32_t(to - bytes_.data()), std::uint32_t(line.size())});
        to = AppendLine(to, line, end);
    }
    liveBytes_ = total;
    Touch();
}

DatabaseText::DatabaseText(const DatabaseText& other)
    : liveBytes_(other.liveBytes_), revision_(other.revision_) {
    // The original finds its tag lines first, so that it and all its copies share them
    // instead of each copy finding them again.
    if (!other.tags_.Built()) {
        other.tags_.Build(other);
    }
    tags_ = other.tags_;
    digests_ = other.digests_;
    // Packed as a file reads: every line with CR LF after it (without, where the offsets could
    // not hold them), runs of lines that lie together copied at once.
    const std::size_t end = other.TextBytes() <= kMostTextBytes ? 2 : 0;
    crLfEnds_ = end == 2;
    bytes_.resize(std::size_t(other.liveBytes_) + end * other.index_.size());
    index_.resize(other.index_.size());
    char* const base = bytes_.data();
    char* to = base;
    other.ForEachRun([&](std::size_t first, std::size_t count, std::string_view run, bool ended) {
        if (end == 2 && ended) {
            const char* const from = run.data();
            std::memcpy(to, from, run.size());
            for (std::size_t i = first; i < first + count; ++i) {
                const std::string_view line = other.At(other.index_[i]);
                index_[i] = {std::uint32_t(to - base + (line.data() - from)),
                             std::uint32_t(line.size())};
            }
            to += run.size();
            return;
        }
        for (std::size_t i = first; i < first + count; ++i) {
            const std::string_view line = other.At(other.index_[i]);
            index_[i] = {std::uint32_t(to - base), std::uint32_t(line.size())};
            to = AppendLine(to, line, end);
        }
    });
}

DatabaseText& DatabaseText::operator=(const DatabaseText& other) {
    if (this != &other) {
        *this = DatabaseText(other);
    }
    return *this;
}

DatabaseText::Entry DatabaseText::Store(std::string_view line) {
    if (line.size() >= kInArena) {
        throw std::length_error("DatabaseText: a line of more than 2 GiB");
    }
    // Every line with CR LF after it, so that lines stored one after another are handed to a
    // save as one run (ForEachRun).
    const std::size_t stored = line.size() + 2;
    Arena& arena = arena_;
    const std::uint64_t place = arena.used & (kBlockBytes - 1);
    if ((arena.used >> kBlockShift) >= arena.blocks.size() || stored > kBlockBytes - place) {
        const std::size_t count = (stored + kBlockBytes - 1) / kBlockBytes;
        const std::uint64_t first = arena.blocks.size();
        if ((first + count) << kBlockShift > kMostTextBytes + 1) {
            throw std::length_error("DatabaseText: more than 4 GiB of text");
        }
        arena.blocks.reserve(first + count);
        arena.allocations.reserve(arena.allocations.size() + 1);
        auto allocation = std::make_unique_for_overwrite<char[]>(count * kBlockBytes);
        for (std::size_t block = 0; block < count; ++block) {
            arena.blocks.push_back(allocation.get() + block * kBlockBytes);
        }
        arena.allocations.push_back(std::move(allocation));
        arena.used = first << kBlockShift;
    }
    char* const to = arena.blocks[arena.used >> kBlockShift] + (arena.used & (kBlockBytes - 1));
    AppendLine(to, line, 2);
    const Entry entry{std::uint32_t(arena.used), std::uint32_t(line.size()) | kInArena};
    arena.used += stored;
    return entry;
}

std::vector<DatabaseText::Entry> DatabaseText::StoreAll(const plendra::Lines& block) {
    std::vector<Entry> entries;
    entries.reserve(block.size());
    for (const std::string& line : block) {
        entries.push_back(Store(line));
    }
    return entries;
}

void DatabaseText::ForEachRun(
    const std::function<void(std::size_t, std::size_t, std::string_view, bool)>& take,
    std::size_t most) const {
    // Whether CR LF follows a line as read: always in a text that ended every line so, which is
    // then known from the index alone; a stored line always has it.
    const auto readWithCrLf = [this](std::uint64_t end) {
        return end <= bytes_.size() &&
               (crLfEnds_ || (bytes_[end - 2] == '\r' && bytes_[end - 1] == '\n'));
    };
    const std::size_t size = index_.size();
    std::size_t i = 0;
    while (i < size) {
        const Entry first = index_[i];
        const std::string_view line = At(first);
        const bool stored = (first.length & kInArena) != 0;
        // The address after the line and its CR LF; the run goes on while the next line starts
        // there.
        std::uint64_t end = std::uint64_t(first.offset) + line.size() + 2;
        if (!stored && !readWithCrLf(end)) {
            take(i, 1, line, false);
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (stored) {
            // Never from one arena block into the next, which may lie elsewhere.
            const std::uint64_t block = first.offset >> kBlockShift;
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || (next.length & kInArena) == 0 ||
                    (next.offset >> kBlockShift) != block) {
                    break;
                }
                end += LengthOf(next) + 2;
            }
        } else if (crLfEnds_) {
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || next.length >= kInArena) {
                    break;
                }
                end += next.length + 2;
            }
            if (end > bytes_.size()) {
                // The last line read, with nothing after it, goes on its own.
                --i;
                end -= index_[i].length + 2;
            }
        } else {
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || next.length >= kInArena ||
                    !readWithCrLf(end + next.length + 2)) {
                    break;
                }
                end += next.length + 2;
            }
        }
        take(start, i - start, std::string_view(line.data(), std::size_t(end - first.offset)),
             true);
    }
}

void DatabaseText::ForEachPiece(const std::function<void(std::string_view)>& take) const {
    ForEachRun([&take](std::size_t, std::size_t, std::string_view run, bool ended) {
        take(run);
        if (!ended) {
            take("\r\n");
        }
    });
}

void DatabaseText::Record(UndoStep step) {
    if (journal_) {
        journal_->steps.push_back(std::move(step));
    }
}

void DatabaseText::SetLine(std::size_t index, std::string_view text) {
    Entry& entry = index_.at(index);
    const Entry stored = Store(text);
    const std::string_view before = At(entry);
    if (journal_) {
        Record({UndoStep::Kind::Replaced, index, 1, {entry}, {}, {}, {}, 0});
    }
    liveBytes_ = liveBytes_ - LengthOf(entry) + LengthOf(stored);
    entry = stored;
    KeepTags(tags_, [&] { tags_.LineSet(*this, index, before); });
    Touch();
}

void DatabaseText::SetLines(const std::vector<std::pair<std::size_t, std::string>>& lines) {
    for (const auto& [index, line] : lines) {
        if (index >= index_.size()) {
            throw std::out_of_range("DatabaseText::SetLines past the end");
        }
    }
    if (lines.empty()) {
        return;
    }
    // Lines given from the top that neither are nor become tag lines (the usual case: fields of
    // many blocks) leave the tag lines where they are: the kept tag lines are told of them all
    // at once.
    bool plain = true;
    for (std::size_t k = 0; k < lines.size() && plain; ++k) {
        plain = (k == 0 || lines[k].first > lines[k - 1].first) && !TaggedKindOf(lines[k].second) &&
                !TaggedKindOf(At(index_[lines[k].first]));
    }
    UndoStep* step = nullptr;
    if (journal_) {
        // The step first, with room for every line, so that no line set is left without it.
        journal_->steps.push_back({UndoStep::Kind::ReplacedMany, 0, 0, {}, {}, {}, {}, 0});
        step = &journal_->steps.back();
        step->entries.reserve(lines.size());
        step->ranges.reserve(lines.size());
    }
    try {
        for (const auto& set : lines) {
            // Not a structured binding: clang 14 cannot capture one in the lambda below.
            const std::size_t index = set.first;
            const std::string& line = set.second;
            Entry& entry = index_[index];
            const Entry stored = Store(line);
            const std::string_view before = At(entry);
            if (step) {
                step->entries.push_back(entry);
                step->ranges.push_back({index, 1});
            }
            liveBytes_ = liveBytes_ - LengthOf(entry) + LengthOf(stored);
            entry = stored;
            if (!plain) {
                KeepTags(tags_, [&] { tags_.LineSet(*this, index, before); });
            }
        }
    } catch (...) {
        if (plain) {
            tags_.Drop();  // found again by the next reader
        }
        Touch();
        throw;
    }
    if (plain) {
        KeepTags(tags_, [&] {
            std::vector<std::size_t> indices;
            indices.reserve(lines.size());
            for (const auto& set : lines) {
                indices.push_back(set.first);
            }
            tags_.LinesSet(*this, indices);
        });
    }
    Touch();
}

void DatabaseText::Clear() {
    Assign(DatabaseText());
}

void DatabaseText::Assign(const plendra::Lines& lines) {
    Assign(DatabaseText(lines));
}

void DatabaseText::Assign(DatabaseText&& other) {
    if (journal_) {
        Record({UndoStep::Kind::Reassigned,
                0,
                0,
                std::move(index_),
                {},
                std::move(bytes_),
                std::move(arena_),
                liveBytes_,
                crLfEnds_});
    }
    bytes_ = std::move(other.bytes_);
    arena_ = std::move(other.arena_);
    arenaId_ = NewArenaId();
    index_ = std::move(other.index_);
    liveBytes_ = other.liveBytes_;
    crLfEnds_ = other.crLfEnds_;
    tags_ = std::move(other.tags_);
    other = DatabaseText();
    Touch();
}

void DatabaseText::Append(const plendra::Lines& block) {
    Insert(index_.size(), block);
}

void DatabaseText::Erase(std::size_t first, std::size_t count) {
    if (first > index_.size() || count > index_.size() - first) {
        throw std::out_of_range("DatabaseText::Erase past the end");
    }
    const auto begin = index_.begin() + Offset(first);
    const auto end = begin + Offset(count);
    if (journal_) {
        Record(
            {UndoStep::Kind::Erased, first, count, std::vector<Entry>(begin, end), {}, {}, {}, 0});
    }
    for (auto entry = begin; entry != end; ++entry) {
        liveBytes_ -= LengthOf(*entry);
    }
    index_.erase(begin, end);
    KeepTags(tags_, [&] { tags_.Erased(*this, first, count); });
    Touch();
}

void DatabaseText::EraseRanges(const std::vector<LineRange>& ranges) {
    std::size_t end = 0;
    std::size_t removed = 0;
    for (const LineRange& range : ranges) {
        if (range.first < end) {
            throw std::invalid_argument("DatabaseText::EraseRanges out of order");
        }
        if (range.first > index_.size() || range.count > index_.size() - range.first) {
            throw std::out_of_range("DatabaseText::EraseRanges past the end");
        }
        end = range.first + range.count;
        removed += range.count;
    }
    if (removed == 0) {
        return;
    }
    std::vector<Entry> erased;
    if (journal_) {
        erased.reserve(removed);
        for (const LineRange& range : ranges) {
            erased.insert(erased.end(), index_.begin() + Offset(range.first),
                          index_.begin() + Offset(range.first + range.count));
        }
        Record({UndoStep::Kind::ErasedRanges, 0, removed, std::move(erased), ranges, {}, {}, 0});
    }
    // Every kept entry moves once, to the place the ranges before it free.
    std::size_t to = ranges.front().first;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const LineRange& range = ranges[k];
        for (std::size_t i = range.first; i < range.first + range.count; ++i) {
            liveBytes_ -= LengthOf(index_[i]);
        }
        const std::size_t keptEnd = k + 1 < ranges.size() ? ranges[k + 1].first : index_.size();
        const std::size_t keptFirst = range.first + range.count;
        std::copy(index_.begin() + Offset(keptFirst), index_.begin() + Offset(keptEnd),
                  index_.begin() + Offset(to));
        to += keptEnd - keptFirst;
    }
    index_.resize(to);
    KeepTags(tags_, [&] { tags_.ErasedRanges(*this, ranges); });
    Touch();
}

void DatabaseText::Insert(std::size_t at, const plendra::Lines& block) {
    if (at > index_.size()) {
        throw std::out_of_range("DatabaseText::Insert past the end");
    }
    const std::vector<Entry> entries = StoreAll(block);
    if (journal_ && journal_->steps.size() == journal_->steps.capacity()) {
        // Room for the step first, so that the edit is never left without it.
        journal_->steps.reserve(std::max<std::size_t>(8, 2 * journal_->steps.capacity()));
    }
    index_.insert(index_.begin() + Offset(at), entries.begin(), entries.end());
    KeepTags(tags_, [&] { tags_.Inserted(*this, at, block.size()); });
    for (const Entry entry : entries) {
        liveBytes_ += LengthOf(entry);
    }
    Record({UndoStep::Kind::Inserted, at, block.size(), {}, {}, {}, {}, 0});
    Touch();
}

void DatabaseText::Replace(std::size_t first, std::size_t count, const plendra::Lines& with) {
    Erase(first, count);
    Insert(first, with);
}

void DatabaseText::BeginChange() {
    if (journal_) {
        throw std::logic_error("DatabaseText: a change is already open");
    }
    journal_.emplace(Journal{});
    journal_->mark = {arena_.allocations.size(), arena_.blocks.size(), arena_.used};
    journal_->liveBytes = liveBytes_;
    journal_->tags = tags_;
}

void DatabaseText::NoteRenumbered(std::int64_t from, std::int64_t to) {
    if (journal_) {
        journal_->identities.push_back({from, to, 0, {}});
    }
}

void DatabaseText::NoteIdentity(int kind, std::int64_t number, std::string uid) {
    if (journal_) {
        journal_->identities.push_back({0, number, kind, std::move(uid)});
    }
}

const std::vector<DatabaseText::IdentityNote>& DatabaseText::IdentityNotes() const {
    static const std::vector<IdentityNote> kNone;
    return journal_ ? journal_->identities : kNone;
}

void DatabaseText::KeepChange() {
    journal_.reset();
    // The bytes of replaced and removed lines stay until they outweigh those in use; packing
    // then costs as much as the edits that made the waste, spread over them.
    const std::uint64_t stored = bytes_.size() + arena_.used;
    if (stored > 2 * TextBytes() + kBlockBytes) {
        try {
            Pack();
        } catch (const std::bad_alloc&) {
            // Packing only gives memory back; the text stays as it is.
        }
    }
}

void DatabaseText::Pack() {
    *this = DatabaseText(*this);
    // Lines read before now lie elsewhere.
    Touch();
}

void DatabaseText::UndoChange() {
    if (!journal_) {
        return;
    }
    Journal journal = std::move(*journal_);
    journal_.reset();
    for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
        switch (step->kind) {
            case UndoStep::Kind::Replaced:
                index_[step->at] = step->entries.front();
                break;
            case UndoStep::Kind::ReplacedMany:
                for (std::size_t k = step->entries.size(); k-- > 0;) {
                    index_[step->ranges[k].first] = step->entries[k];
                }
                break;
            case UndoStep::Kind::Erased:
                index_.insert(index_.begin() + Offset(step->at), step->entries.begin(),
                              step->entries.end());
                break;
            case UndoStep::Kind::ErasedRanges: {
                // From the back: each kept run moves back to where it was, then its range's
                // entries go in front of it. The index had this size before, so it has the room.
                const std::size_t before = index_.size() + step->count;
                std::size_t from = index_.size();
                std::size_t to = before;
                std::size_t entriesEnd = step->entries.size();
                index_.resize(before);
                for (auto range = step->ranges.rbegin(); range != step->ranges.rend(); ++range) {
                    const std::size_t keptEnd =
                        range == step->ranges.rbegin() ? before : (range - 1)->first;
                    const std::size_t kept = keptEnd - (range->first + range->count);
                    std::copy_backward(index_.begin() + Offset(from - kept),
                                       index_.begin() + Offset(from), index_.begin() + Offset(to));
                    from -= kept;
                    std::copy(step->entries.begin() + Offset(entriesEnd - range->count),
                              step->entries.begin() + Offset(entriesEnd),
                              index_.begin() + Offset(range->first));
                    entriesEnd -= range->count;
                    to = range->first;
                }
                break;
            }
            case UndoStep::Kind::Inserted:
                index_.erase(index_.begin() + Offset(step->at),
                             index_.begin() + Offset(step->at + step->count));
                break;
            case UndoStep::Kind::Reassigned:
                index_ = std::move(step->entries);
                bytes_ = std::move(step->bytes);
                arena_ = std::move(step->arena);
                crLfEnds_ = step->crLfEnds;
                break;
        }
    }
    // Everything the change wrote lies past the mark.
    arena_.allocations.resize(journal.mark.allocations);
    arena_.blocks.resize(journal.mark.blocks);
    arena_.used = journal.mark.used;
    arenaId_ = NewArenaId();  // later lines may take the places of undone ones
    liveBytes_ = journal.liveBytes;
    tags_ = std::move(journal.tags);
    Touch();
}

std::shared_ptr<const TagIndex::TagLines> DatabaseText::TagLines(std::size_t kind) const {
    const std::shared_ptr<const TagIndex::KindTags> tags = Tags(kind);
    return {tags, &tags->lines};
}

std::shared_ptr<const TagIndex::KindTags> DatabaseText::Tags(std::size_t kind) const {
    if (!tags_.Built()) {
        tags_.Build(*this);
    }
    return tags_.Of(kind);
}

std::uint64_t DatabaseText::TagRevision(std::size_t kind) const {
    if (!tags_.Built()) {
        tags_.Build(*this);
    }
    return tags_.RevisionOf(kind);
}

}  // namespace plendra
