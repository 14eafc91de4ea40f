#include "storage/tag_index.h"

#include "storage/database_text.h"

#include <algorithm>
#include <atomic>

namespace plendra {
namespace {

std::uint64_t NextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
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

// Lengths of the opening tags, to pass over a line of another length without its bytes.
constexpr std::size_t kLongestTag = 10;

}  // namespace

std::optional<std::size_t> TaggedKindOf(std::string_view line) {
    if (line.size() > kLongestTag || line.size() < 6 || line.front() != '<') {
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
    std::array<TagLines, kTaggedKinds> found;
    const TextLines lines = text.Lines();
    const std::size_t size = lines.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(lines[i])) {
            found[*kind].push_back(std::uint32_t(i));
        }
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        lines_[kind] = std::make_shared<TagLines>(std::move(found[kind]));
        revisions_[kind] = NextRevision();
    }
    built_ = true;
}

TagIndex::TagLines& TagIndex::Own(std::size_t kind) {
    std::shared_ptr<TagLines>& lines = lines_[kind];
    if (lines.use_count() > 1) {
        lines = std::make_shared<TagLines>(*lines);
    }
    return *lines;
}

void TagIndex::Renew(std::size_t kind) {
    revisions_[kind] = NextRevision();
}

void TagIndex::LineSet(std::size_t index, std::string_view before, std::string_view after) {
    if (!built_) {
        return;
    }
    const std::optional<std::size_t> was = TaggedKindOf(before);
    const std::optional<std::size_t> is = TaggedKindOf(after);
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        if (was == kind || is == kind || AnyIn(*lines_[kind], ReachFrom(kind, index), index)) {
            Renew(kind);
        }
    }
    if (was == is) {
        return;
    }
    if (was) {
        TagLines& lines = Own(*was);
        lines.erase(std::lower_bound(lines.begin(), lines.end(), std::uint32_t(index)));
    }
    if (is) {
        TagLines& lines = Own(*is);
        lines.insert(std::lower_bound(lines.begin(), lines.end(), std::uint32_t(index)),
                     std::uint32_t(index));
    }
}

void TagIndex::Erased(std::size_t first, std::size_t count) {
    if (!built_ || count == 0) {
        return;
    }
    const std::size_t end = first + count;
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const TagLines& seen = *lines_[kind];
        if (AnyIn(seen, ReachFrom(kind, first), std::int64_t(end) - 1)) {
            Renew(kind);
        }
        const auto from = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(first));
        if (from == seen.end()) {
            continue;  // nothing at or after the erased lines
        }
        const std::size_t at = std::size_t(from - seen.begin());
        TagLines& lines = Own(kind);
        const auto erased = lines.begin() + std::ptrdiff_t(at);
        const auto kept = std::lower_bound(erased, lines.end(), std::uint32_t(end));
        const auto last = std::transform(kept, lines.end(), erased, [count](std::uint32_t line) {
            return std::uint32_t(line - count);
        });
        lines.erase(last, lines.end());
    }
}

void TagIndex::ErasedRanges(const std::vector<LineRange>& ranges) {
    if (!built_ || ranges.empty()) {
        return;
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const TagLines& seen = *lines_[kind];
        bool touched = false;
        for (const LineRange& range : ranges) {
            if (range.count > 0 && AnyIn(seen, ReachFrom(kind, range.first),
                                         std::int64_t(range.first + range.count) - 1)) {
                touched = true;
                break;
            }
        }
        if (touched) {
            Renew(kind);
        }
        const auto from =
            std::lower_bound(seen.begin(), seen.end(), std::uint32_t(ranges.front().first));
        if (from == seen.end()) {
            continue;
        }
        const std::size_t at = std::size_t(from - seen.begin());
        TagLines& lines = Own(kind);
        // One pass: every kept tag line moves up by the lines of the ranges before it.
        std::size_t to = at;
        std::size_t range = 0;
        std::size_t removed = 0;
        for (std::size_t i = at; i < lines.size(); ++i) {
            const std::size_t line = lines[i];
            while (range < ranges.size() && ranges[range].first + ranges[range].count <= line) {
                removed += ranges[range].count;
                ++range;
            }
            if (range < ranges.size() && line >= ranges[range].first) {
                continue;  // inside a removed range
            }
            lines[to++] = std::uint32_t(line - removed);
        }
        lines.resize(to);
    }
}

void TagIndex::Inserted(std::size_t at, const std::vector<std::string>& block) {
    if (!built_ || block.empty()) {
        return;
    }
    std::array<TagLines, kTaggedKinds> added;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(block[i])) {
            added[*kind].push_back(std::uint32_t(at + i));
        }
    }
    for (std::size_t kind = 0; kind < kTaggedKinds; ++kind) {
        const TagLines& seen = *lines_[kind];
        if (!added[kind].empty() || AnyIn(seen, ReachFrom(kind, at), std::int64_t(at) - 1)) {
            Renew(kind);
        }
        const auto from = std::lower_bound(seen.begin(), seen.end(), std::uint32_t(at));
        if (from == seen.end() && added[kind].empty()) {
            continue;
        }
        const std::size_t place = std::size_t(from - seen.begin());
        TagLines& lines = Own(kind);
        for (auto line = lines.begin() + std::ptrdiff_t(place); line != lines.end(); ++line) {
            *line += std::uint32_t(block.size());
        }
        lines.insert(lines.begin() + std::ptrdiff_t(place), added[kind].begin(), added[kind].end());
    }
}

}  // namespace plendra
