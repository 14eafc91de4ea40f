#include "exchange/icalendar_cut.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>

namespace plendra {
namespace {

// Enough of a content line to know a BEGIN or END line and the component it names.
constexpr std::size_t kHeadBytes = 64;

// Whether text is upperCase in any letter case.
bool SameLetters(std::string_view text, std::string_view upperCase) {
    return std::equal(
        text.begin(), text.end(), upperCase.begin(), upperCase.end(),
        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

// The first of separators in text outside double quotes, as libical looks for it: a character
// after a backslash, and the first character, are never taken.
std::size_t NextOutsideQuotes(std::string_view text, std::string_view separators) {
    bool quoted = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i - 1] == '\\') {
            continue;
        }
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && separators.find(text[i]) != std::string_view::npos) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

enum class LineKind { Other, Begin, End };

struct ContentLine {
    LineKind kind = LineKind::Other;
    icalcomponent_kind component = ICAL_NO_COMPONENT;  // what a BEGIN line opens
};

// What the unfolded head of a content line is.
ContentLine ReadHead(std::string_view head) {
    const std::size_t colon = NextOutsideQuotes(head, ":");
    const std::size_t semicolon = NextOutsideQuotes(head, ";");
    const std::size_t name = std::min(colon, semicolon);
    if (name == std::string_view::npos) {
        return {};
    }
    const std::string_view property = TrimmedEnd(head.substr(0, name));
    if (SameLetters(property, "END")) {
        return {LineKind::End};
    }
    if (!SameLetters(property, "BEGIN")) {
        return {};
    }
    std::string_view value = head.substr(name + 1);
    value = TrimmedEnd(value.substr(0, std::min(value.size(), NextOutsideQuotes(value, ","))));
    return {LineKind::Begin, icalcomponent_string_to_kind(std::string(value).c_str())};
}

}  // namespace

ICalendarCut CutICalendar(std::string_view file, std::size_t mostNesting) {
    file = file.substr(0, file.find('\0'));
    ICalendarCut cut;
    // The open components: the frame's by their number, a record's parts without one.
    std::vector<std::optional<std::size_t>> open;
    // How many components were open when the record being read began; none while none is.
    constexpr std::size_t kNoRecord = std::size_t(-1);
    std::size_t recordDepth = kNoRecord;
    ICalendarCut::Record record{};
    // The records of the top-level component being read, kept once it ends.
    std::vector<ICalendarCut::Record> pending;
    std::size_t frameBegins = 0;
    bool topIsRecord = false;  // whether the top-level component being read is a record
    std::size_t start = 0;
    while (start < file.size()) {
        // A content line: its physical lines up to and with the last line feed.
        std::size_t end = start;
        std::string head;
        while (true) {
            const std::size_t feed = file.find('\n', end);
            const std::size_t physicalEnd = feed == std::string_view::npos ? file.size() : feed;
            std::string_view physical = file.substr(end, physicalEnd - end);
            if (end != start) {
                physical.remove_prefix(1);  // the space or tab that folded it
            }
            const bool whole = physical.size() <= kHeadBytes - head.size();
            head.append(physical.substr(0, kHeadBytes - head.size()));
            const bool nonEmpty = physicalEnd > end;
            end = feed == std::string_view::npos ? file.size() : feed + 1;
            if (end >= file.size() || !nonEmpty || (file[end] != ' ' && file[end] != '\t')) {
                break;
            }
            // A fold takes the line end with it, a CR in front of the line feed too.
            if (whole && !head.empty() && head.back() == '\r') {
                head.pop_back();
            }
        }
        if (!head.empty() && head.back() == '\r') {
            head.pop_back();
        }
        const ContentLine line = ReadHead(head);
        const std::string_view bytes = file.substr(start, end - start);
        if (line.kind == LineKind::Begin) {
            if (recordDepth == kNoRecord && (line.component == ICAL_VEVENT_COMPONENT ||
                                             line.component == ICAL_VTODO_COMPONENT)) {
                recordDepth = open.size();
                record = {start, end, open.empty() ? std::nullopt : open.back()};
            }
            if (open.empty()) {
                topIsRecord = recordDepth != kNoRecord;
            }
            if (recordDepth != kNoRecord) {
                open.emplace_back();
            } else {
                open.emplace_back(frameBegins++);
                cut.frame.append(bytes);
            }
            if (open.size() > mostNesting) {
                cut.tooDeep = true;
                return cut;
            }
        } else if (line.kind == LineKind::End && !open.empty()) {
            open.pop_back();
            if (recordDepth != kNoRecord && open.size() == recordDepth) {
                record.end = end;
                pending.push_back(record);
                recordDepth = kNoRecord;
            } else if (recordDepth == kNoRecord) {
                cut.frame.append(bytes);
            }
            if (open.empty()) {
                // A top-level component ends: what it holds is libical's.
                ++cut.topComponents;
                cut.frameAtTop = cut.frameAtTop || !topIsRecord;
                cut.records.insert(cut.records.end(), pending.begin(), pending.end());
                pending.clear();
                cut.frameComponents = frameBegins;
            }
        } else if (recordDepth == kNoRecord) {
            cut.frame.append(bytes);
        }
        start = end;
    }
    return cut;
}

}  // namespace plendra
