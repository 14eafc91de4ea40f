/*
 * Cuts a calendar or card body into logical lines and finds the components they form.
 * SplitBodyLines keeps the received text of a line beside an unfolded copy and a name for lookups;
 * BodyComponents refers to those lines by index, and ItemComponent picks one of its components.
 * The indices fit only the vectors they were made from, so no line may be added or removed in
 * between. JoinedLines writes the raw text alone, so a change to an unfolded copy does not reach
 * the output.
 */
#include "sync/body_lines.h"

#include "exchange/vcard_lines.h"

#include <algorithm>
#include <cctype>

namespace plendra {
namespace {

// Works byte by byte, so the result is as long as the input, which Parameters() needs to use a
// name's length as a position. The unsigned char matters for bytes above 127, where std::toupper
// is undefined for a negative value.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

// Whether a logical line so far ends in the soft line break of a quoted-printable value, which
// the next physical line goes on from.
bool EndsInSoftBreak(std::string_view line) {
    // The encoding is looked for before the value's colon and must be there: base64 data ending in
    // "=" padding would otherwise swallow the next line.
    const std::size_t colon = ValueColon(line);
    return colon != std::string_view::npos && !line.empty() && line.back() == '=' &&
           Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

std::string NameOf(std::string_view line) {
    return Upper(line.substr(0, line.find_first_of(";:")));
}

}  // namespace

std::string_view BodyLine::Value() const {
    const std::size_t colon = ValueColon(unfolded);
    return colon == std::string::npos ? std::string_view()
                                      : std::string_view(unfolded).substr(colon + 1);
}

std::string_view BodyLine::Parameters() const {
    // Without a colon the position is npos, which the min turns into the line's length. For
    // "DTSTART;TZID=X:2024" the name has 7 characters and the colon is at 14, which leaves the 7
    // characters ";TZID=X".
    const std::size_t colon = std::min(ValueColon(unfolded), unfolded.size());
    const std::size_t from = std::min(name.size(), colon);
    return std::string_view(unfolded).substr(from, colon - from);
}

std::vector<BodyLine> SplitBodyLines(std::string_view body) {
    std::vector<BodyLine> lines;
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = body.find_first_of("\r\n", at);
        std::size_t next = body.size();
        if (end == std::string_view::npos) {
            end = body.size();
        } else {
            next =
                end + (body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1);
        }
        const std::string_view physical = body.substr(at, end - at);
        const std::string_view raw = body.substr(at, next - at);
        const bool continues =
            !lines.empty() && ((!physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) ||
                               EndsInSoftBreak(lines.back().unfolded));
        if (continues) {
            BodyLine& line = lines.back();
            line.raw += raw;
            if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
                line.unfolded += physical.substr(1);
            } else {
                // The "=" only marked the break and is no part of the value: "ab=" followed by
                // "cd" becomes "abcd".
                line.unfolded.pop_back();
                line.unfolded += physical;
            }
        } else {
            lines.push_back({std::string(raw), std::string(physical), {}});
        }
        at = next;
    }
    // Names wait until the lines are whole, since a fold may fall inside one: "SUMM" followed by "
    // ARY:x" gives SUMMARY.
    for (BodyLine& line : lines) {
        line.name = NameOf(line.unfolded);
    }
    return lines;
}

std::vector<BodyComponent> BodyComponents(const std::vector<BodyLine>& lines, bool cards) {
    std::vector<BodyComponent> components;
    // The components begun but not yet ended, innermost last. They are held by index, as growing
    // the vector may move them in memory.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BodyLine& line = lines[i];
        const bool inCard = cards && !open.empty() && components[open.back()].name == "VCARD";
        const bool card =
            (line.name == "BEGIN" || line.name == "END") && Upper(line.Value()) == "VCARD";
        // A card that begins inside an unended one closes it on the line before, and so becomes
        // its sibling and not its child.
        if (inCard && line.name == "BEGIN" && card) {
            components[open.back()].end = i - 1;
            open.pop_back();
        }
        if (inCard && !card) {
            components[open.back()].properties.push_back(i);
        } else if (line.name == "BEGIN") {
            BodyComponent component;
            component.name = Upper(line.Value());
            component.begin = i;
            component.end = lines.size() - 1;
            if (!open.empty()) {
                component.parent = open.back();
                components[open.back()].inner.push_back(components.size());
            }
            open.push_back(components.size());
            components.push_back(std::move(component));
        } else if (line.name == "END") {
            // The name after END is not compared with the open component's; an END with nothing
            // open is passed over.
            if (!open.empty()) {
                components[open.back()].end = i;
                open.pop_back();
            }
        } else if (!open.empty()) {
            components[open.back()].properties.push_back(i);
        }
    }
    return components;
}

std::optional<std::size_t> ItemComponent(const std::vector<BodyLine>& lines,
                                         const std::vector<BodyComponent>& components,
                                         const std::vector<std::string_view>& names) {
    const auto named = [&](const BodyComponent& component) {
        return std::find(names.begin(), names.end(), component.name) != names.end();
    };
    std::optional<std::size_t> instance;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!named(components[i])) {
            continue;
        }
        bool inside = false;
        // A parent is stored before its children, so each step goes to a smaller index and the
        // walk ends.
        for (std::optional<std::size_t> up = components[i].parent; up && !inside;
             up = components[*up].parent) {
            inside = named(components[*up]);
        }
        if (inside) {
            continue;
        }
        const std::vector<std::size_t>& properties = components[i].properties;
        // A card knows no moved instances, whatever lines it holds.
        const bool moved = components[i].name != "VCARD" &&
                           std::any_of(properties.begin(), properties.end(), [&](std::size_t p) {
                               return lines[p].name == "RECURRENCE-ID";
                           });
        if (!moved) {
            return i;
        }
        // Keeps the first moved instance while the search goes on: with one at index 1 and its
        // series at 2, the result is 2.
        instance = instance.value_or(i);
    }
    return instance;
}

std::string FoldedLine(std::string_view head, std::string_view value) {
    return FoldedVCardLine(head, value);
}

std::string JoinedLines(const std::vector<BodyLine>& lines) {
    std::string body;
    for (const BodyLine& line : lines) {
        body += line.raw;
        // Of the lines SplitBodyLines makes, only the last can lack a line end; text added behind
        // it would run into it.
        if (line.raw.empty() || (line.raw.back() != '\n' && line.raw.back() != '\r')) {
            body += "\r\n";
        }
    }
    return body;
}

}  // namespace plendra
