#include "storage/tag_index.h"

#include "storage/database_text.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace plendra {
namespace {

std::atomic<std::uint64_t> lastRevision{0};

std::uint64_t NextRevision() {
    return ++lastRevision;
}

// The first of count new revisions in a row.
std::uint64_t NextRevisions(std::size_t count) {
    return lastRevision.fetch_add(count) + 1;
}

// The stamp of a new block of kind.
std::uint64_t NewStamp(std::size_t kind) {
    return kRecordSpans[kind] == 0 ? 0 : NextRevision();
}

// Whether lines holds a tag line from first to last (both included, first may lie before 0).
bool AnyIn(const TagIndex::TagLines& lines, std::int64_t first, std::int64_t last) {
    if (last < 0 || last < first) {
        return false;
    }
    const auto from = std::lower_bound(lines.begin(), lines.end(),
                                       std::uint64_t(std::max<std::int64_t>(first, 0)));
    return from != lines.end() && std::int64_t(*from) <= last;
}

// The first line a block of kind may start at and still hold line: every edit of a note's
// lines counts, its length being in the block.
std::int64_t ReachFrom(std::size_t kind, std::size_t line) {
    const std::size_t span = kRecordSpans[kind];
    return span == 0 ? std::int64_t(-1) << 62 : std::int64_t(line) - std::int64_t(span) + 1;
}

// The record number on the line after line, none when it is no integer or there is none.
std::optional<long long> NumberAfter(const DatabaseText& text, std::size_t line) {
    return line + 1 < text.Size() ? TryParseInteger(text.Line(line + 1)) : std::nullopt;
}

// The first place from at whose tag line is value or after it, all before at being before it:
// a few steps from at and then a binary search, for searches that move down the text.
std::size_t SeekFrom(const TagIndex::TagLines& lines, std::size_t at, std::uint64_t value) {
    std::size_t step = 1;
    std::size_t bound = at;
    while (bound < lines.size() && lines[bound] < value) {
        at = bound + 1;
        bound += step;
        step *= 2;
    }
    const auto end = lines.begin() + std::ptrdiff_t(std::min(bound, lines.size()));
    return std::size_t(std::lower_bound(lines.begin() + std::ptrdiff_t(at), end, value) -
                       lines.begin());
}

}  // namespace

std::optional<std::size_t> TaggedKindOf(std::string_view line) {
    // A line of another length is passed over without its bytes.
    if (line.size() > kMaxTagLength || line.size() < kMinTagLength || line.front() != '<') {
        return std::nullopt;
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        if (line == kRecordOpenTags[kind]) {
            return kind;
        }
    }
    return std::nullopt;
}

TagIndex::TagIndex(TagIndex&& other) noexcept
    : built_(other.built_), lines_(std::move(other.lines_)), revisions_(other.revisions_) {
    other.built_ = false;
    other.lines_ = {};
}

TagIndex& TagIndex::operator=(TagIndex&& other) noexcept {
    if (this != &other) {
        built_ = other.built_;
        lines_ = std::move(other.lines_);
        revisions_ = other.revisions_;
        other.built_ = false;
        other.lines_ = {};
    }
    return *this;
}

void TagIndex::Build(const DatabaseText& text) {
    FoundTags found;
    const TextLines lines = text.Lines();
    const std::size_t size = lines.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(lines[i])) {
            found[*kind].lines.push_back(std::uint32_t(i));
            found[*kind].numbers.push_back(NumberAfter(text, i));
        }
    }
    Keep(found);
}

void TagIndex::Adopt(FoundTags&& found) {
    Keep(found);
}

void TagIndex::Keep(FoundTags& found) {
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        KindTags& tags = found[kind];
        tags.stamps.assign(tags.lines.size(), 0);
        if (kRecordSpans[kind] != 0 && !tags.lines.empty()) {
            const std::uint64_t first = NextRevisions(tags.lines.size());
            for (std::size_t place = 0; place < tags.stamps.size(); ++place) {
                tags.stamps[place] = first + place;
            }
        }
        lines_[kind] = std::make_shared<KindTags>(std::move(tags));
        revisions_[kind] = NextRevision();
    }
    built_ = true;
}

TagIndex::KindTags& TagIndex::Own(std::size_t kind) {
    std::shared_ptr<KindTags>& tags = lines_[kind];
    if (tags.use_count() > 1) {
        tags = std::make_shared<KindTags>(*tags);
    }
    return *tags;
}

void TagIndex::Renew(std::size_t kind) {
    revisions_[kind] = NextRevision();
}

void TagIndex::Restamp(std::size_t kind, std::int64_t first, std::int64_t last) {
    if (kRecordSpans[kind] == 0 || !AnyIn(lines_[kind]->lines, first, last)) {
        return;
    }
    KindTags& tags = Own(kind);
    auto line = std::lower_bound(tags.lines.begin(), tags.lines.end(),
                                 std::uint64_t(std::max<std::int64_t>(first, 0)));
    for (; line != tags.lines.end() && std::int64_t(*line) <= last; ++line) {
        tags.stamps[std::size_t(line - tags.lines.begin())] = NextRevision();
    }
}

void TagIndex::Renumber(const DatabaseText& text, std::size_t kind, std::size_t line) {
    const TagLines& seen = lines_[kind]->lines;
    const auto found = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(line));
    if (found == seen.end() || *found != line) {
        return;
    }
    const std::size_t place = std::size_t(found - seen.begin());
    Own(kind).numbers[place] = NumberAfter(text, line);
}

void TagIndex::RenumberBefore(const DatabaseText& text, std::size_t line) {
    if (line > 0) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(text.Line(line - 1))) {
            Renumber(text, *kind, line - 1);
        }
    }
}

void TagIndex::LineSet(const DatabaseText& text, std::size_t index, std::string_view before) {
    if (!built_) {
        return;
    }
    const std::optional<std::size_t> was = TaggedKindOf(before);
    const std::optional<std::size_t> is = TaggedKindOf(text.Line(index));
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        if (was == kind || is == kind ||
            AnyIn(lines_[kind]->lines, ReachFrom(kind, index), std::int64_t(index))) {
            Renew(kind);
        }
    }
    if (was != is) {
        if (was) {
            KindTags& tags = Own(*was);
            const auto found =
                std::lower_bound(tags.lines.begin(), tags.lines.end(), std::uint32_t(index));
            tags.numbers.erase(tags.numbers.begin() + (found - tags.lines.begin()));
            tags.stamps.erase(tags.stamps.begin() + (found - tags.lines.begin()));
            tags.lines.erase(found);
        }
        if (is) {
            KindTags& tags = Own(*is);
            const auto found =
                std::lower_bound(tags.lines.begin(), tags.lines.end(), std::uint32_t(index));
            tags.numbers.insert(tags.numbers.begin() + (found - tags.lines.begin()),
                                NumberAfter(text, index));
            tags.stamps.insert(tags.stamps.begin() + (found - tags.lines.begin()), NewStamp(*is));
            tags.lines.insert(found, std::uint32_t(index));
        }
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        Restamp(kind, ReachFrom(kind, index), std::int64_t(index));
    }
    RenumberBefore(text, index);
}

void TagIndex::LinesSet(const DatabaseText& text, const std::vector<std::size_t>& lines) {
    if (!built_ || lines.empty()) {
        return;
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const std::size_t span = kRecordSpans[kind];
        const TagLines& seen = lines_[kind]->lines;
        if (span == 0) {
            // Every edit below a note's tag line may change the note.
            if (!seen.empty() && seen.front() <= lines.back()) {
                Renew(kind);
            }
            continue;
        }
        bool touched = false;
        std::size_t place = 0;
        for (const std::size_t line : lines) {
            const std::int64_t reach = ReachFrom(kind, line);
            place = SeekFrom(lines_[kind]->lines, place,
                             std::uint64_t(std::max<std::int64_t>(reach, 0)));
            // The blocks that reach the line get new stamps.
            for (std::size_t at = place;
                 at < lines_[kind]->lines.size() && lines_[kind]->lines[at] <= line; ++at) {
                Own(kind).stamps[at] = NextRevision();
                touched = true;
            }
        }
        if (touched) {
            Renew(kind);
        }
    }
    for (const std::size_t line : lines) {
        RenumberBefore(text, line);
    }
}

void TagIndex::Erased(const DatabaseText& text, std::size_t first, std::size_t count) {
    if (!built_ || count == 0) {
        return;
    }
    const std::size_t end = first + count;
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const TagLines& seen = lines_[kind]->lines;
        if (AnyIn(seen, ReachFrom(kind, first), std::int64_t(end) - 1)) {
            Renew(kind);
        }
        const auto from = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(first));
        if (from != seen.end()) {
            const std::ptrdiff_t at = from - seen.begin();
            KindTags& tags = Own(kind);
            const auto erased = tags.lines.begin() + at;
            const auto kept = std::lower_bound(erased, tags.lines.end(), std::uint32_t(end));
            const std::ptrdiff_t gone = kept - erased;
            std::transform(kept, tags.lines.end(), erased,
                           [count](std::uint32_t line) { return std::uint32_t(line - count); });
            tags.lines.resize(tags.lines.size() - std::size_t(gone));
            tags.numbers.erase(tags.numbers.begin() + at, tags.numbers.begin() + at + gone);
            tags.stamps.erase(tags.stamps.begin() + at, tags.stamps.begin() + at + gone);
        }
        // A block before the erased lines that reached into them now holds others.
        Restamp(kind, ReachFrom(kind, first), std::int64_t(first) - 1);
    }
    // The tag line before the erased lines now has another line after it.
    RenumberBefore(text, first);
}

void TagIndex::ErasedRanges(const DatabaseText& text, const std::vector<LineRange>& given) {
    std::vector<LineRange> ranges;
    for (const LineRange& range : given) {
        if (range.count > 0) {
            ranges.push_back(range);
        }
    }
    if (!built_ || ranges.empty()) {
        return;
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const std::size_t span = kRecordSpans[kind];
        const TagLines& seen = lines_[kind]->lines;
        if (span == 0) {
            // Every edit below a note's tag line may change the note.
            if (!seen.empty() && seen.front() < ranges.back().first + ranges.back().count) {
                Renew(kind);
            }
        }
        // From the tag line before the first range, which may have another line after it, or
        // from the first block that may reach into it.
        const std::int64_t start = std::int64_t(ranges.front().first);
        const std::int64_t reach = std::max<std::int64_t>(
            0, std::min(start - 1, span == 0 ? start - 1 : ReachFrom(kind, start)));
        const auto from = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(reach));
        if (from == seen.end()) {
            continue;
        }
        const std::size_t at = std::size_t(from - seen.begin());
        // Tags that a copy, a scan or an open change shares are not copied first and then moved:
        // the kept ones are written once, straight into new lists; tags held alone move in place.
        const KindTags& source = *lines_[kind];
        std::shared_ptr<KindTags> made;
        if (lines_[kind].use_count() > 1) {
            made = std::make_shared<KindTags>();
            made->lines.reserve(source.lines.size());
            made->numbers.reserve(source.numbers.size());
            made->stamps.reserve(source.stamps.size());
            made->lines.assign(source.lines.begin(), source.lines.begin() + std::ptrdiff_t(at));
            made->numbers.assign(source.numbers.begin(),
                                 source.numbers.begin() + std::ptrdiff_t(at));
            made->stamps.assign(source.stamps.begin(), source.stamps.begin() + std::ptrdiff_t(at));
        }
        KindTags& tags = made ? *made : *lines_[kind];
        // Run by run of the kept tag lines between two ranges: each moves up by the lines of the
        // ranges before it, in one go; the last few before a range, whose blocks may reach into
        // it, are looked at one by one (a new stamp, the number after the one right before it).
        std::vector<std::size_t> renumbered;
        bool touched = false;
        std::size_t to = at;
        std::size_t i = at;
        std::size_t removed = 0;
        const std::size_t count = source.lines.size();
        const auto begin = source.lines.begin();
        for (std::size_t range = 0; range <= ranges.size() && i < count; ++range) {
            const bool last = range == ranges.size();
            const std::size_t first = last ? 0 : ranges[range].first;
            // Ranges lie close together: the next place is looked for near the last one.
            const std::size_t kept = last ? count : SeekFrom(source.lines, i, first);
            const auto moved = [removed](std::uint32_t line) {
                return std::uint32_t(line - removed);
            };
            if (made) {
                std::transform(begin + std::ptrdiff_t(i), begin + std::ptrdiff_t(kept),
                               std::back_inserter(tags.lines), moved);
                tags.numbers.insert(tags.numbers.end(), source.numbers.begin() + std::ptrdiff_t(i),
                                    source.numbers.begin() + std::ptrdiff_t(kept));
                tags.stamps.insert(tags.stamps.end(), source.stamps.begin() + std::ptrdiff_t(i),
                                   source.stamps.begin() + std::ptrdiff_t(kept));
            } else {
                if (to != i) {
                    std::copy(tags.numbers.begin() + std::ptrdiff_t(i),
                              tags.numbers.begin() + std::ptrdiff_t(kept),
                              tags.numbers.begin() + std::ptrdiff_t(to));
                    std::copy(tags.stamps.begin() + std::ptrdiff_t(i),
                              tags.stamps.begin() + std::ptrdiff_t(kept),
                              tags.stamps.begin() + std::ptrdiff_t(to));
                }
                if (to != i || removed != 0) {
                    std::transform(tags.lines.begin() + std::ptrdiff_t(i),
                                   tags.lines.begin() + std::ptrdiff_t(kept),
                                   tags.lines.begin() + std::ptrdiff_t(to), moved);
                }
            }
            if (!last) {
                // The blocks right before the range, from the back while they reach into it.
                for (std::size_t k = kept; k-- > i;) {
                    const std::size_t place = to + (k - i);
                    // Where the tag line was before this edit.
                    const std::size_t was = std::size_t(tags.lines[place]) + removed;
                    const bool reaches = span != 0 && first - was < span;
                    if (was + 1 == first) {
                        renumbered.push_back(place);
                    }
                    if (!reaches) {
                        break;
                    }
                    tags.stamps[place] = NextRevision();
                    touched = true;
                }
            }
            to += kept - i;
            i = kept;
            if (!last) {
                // The tag lines inside the range go.
                const std::size_t end = ranges[range].first + ranges[range].count;
                const std::size_t after = SeekFrom(source.lines, i, end);
                touched = touched || after != i;
                i = after;
                removed += ranges[range].count;
            }
        }
        tags.lines.resize(to);
        tags.numbers.resize(to);
        tags.stamps.resize(to);
        for (const std::size_t place : renumbered) {
            tags.numbers[place] = NumberAfter(text, tags.lines[place]);
        }
        if (made) {
            lines_[kind] = std::move(made);
        }
        if (touched && span != 0) {
            Renew(kind);
        }
    }
}

void TagIndex::Inserted(const DatabaseText& text, std::size_t at, std::size_t count) {
    if (!built_ || count == 0) {
        return;
    }
    std::array<TagLines, kTaggedKinds> added;
    for (std::size_t i = at; i < at + count; ++i) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(text.Line(i))) {
            added[*kind].push_back(std::uint32_t(i));
        }
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const TagLines& seen = lines_[kind]->lines;
        if (!added[kind].empty() || AnyIn(seen, ReachFrom(kind, at), std::int64_t(at) - 1)) {
            Renew(kind);
        }
        const auto from = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(at));
        if (from != seen.end() || !added[kind].empty()) {
            const std::ptrdiff_t place = from - seen.begin();
            KindTags& tags = Own(kind);
            for (auto line = tags.lines.begin() + place; line != tags.lines.end(); ++line) {
                *line += std::uint32_t(count);
            }
            tags.lines.insert(tags.lines.begin() + place, added[kind].begin(), added[kind].end());
            std::vector<std::optional<long long>> numbers;
            numbers.reserve(added[kind].size());
            for (const std::uint32_t line : added[kind]) {
                numbers.push_back(NumberAfter(text, line));
            }
            tags.numbers.insert(tags.numbers.begin() + place, numbers.begin(), numbers.end());
            std::vector<std::uint64_t> stamps(added[kind].size());
            for (std::uint64_t& stamp : stamps) {
                stamp = NewStamp(kind);
            }
            tags.stamps.insert(tags.stamps.begin() + place, stamps.begin(), stamps.end());
        }
        // A block before the inserted lines that reached over them now holds them.
        Restamp(kind, ReachFrom(kind, at), std::int64_t(at) - 1);
    }
    // The tag line before the inserted lines now has the first of them after it.
    RenumberBefore(text, at);
}

}  // namespace plendra
