#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The content lines of an iCalendar or vCard body exactly as a server sent them, so that an
// edit of a few of them leaves every other byte of the body as it was.

struct BodyLine {
    // As the body holds it: its folds and its line end included.
    std::string raw;
    // The logical line: continuations (a line starting with a space or a tab, the soft line
    // break of a quoted-printable value) joined, without the line end.
    std::string unfolded;
    // Upper case, up to the first ";" or ":" (a vCard group prefix "item1." included).
    std::string name;

    // What follows the first ":" outside quotes; empty without one.
    std::string_view Value() const;
    // What lies between the name and that ":", with its leading ";" ("" or ";TZID=X").
    std::string_view Parameters() const;
};

// The lines of body; a line end is CR LF, LF or a lone CR.
std::vector<BodyLine> SplitBodyLines(std::string_view body);

// One component of the lines: from its BEGIN line to its END line.
struct BodyComponent {
    std::string name;  // upper case: "VEVENT", "VCARD"
    std::size_t begin = 0;
    std::size_t end = 0;                // its END line; the last line for one never ended
    std::optional<std::size_t> parent;  // the component it lies in, by index
    // Its own property lines, and the components right inside it, by index.
    std::vector<std::size_t> properties;
    std::vector<std::size_t> inner;
};

// Every component of lines, in the order of their BEGIN lines; an END closes the component
// opened last. Of a card's lines (cards), as the card reader reads them: every line of a
// VCARD up to its END or the next card's BEGIN is one of its properties.
std::vector<BodyComponent> BodyComponents(const std::vector<BodyLine>& lines, bool cards);

// The component a sync item is about: the first named one of names that lies in no other of
// them and has no RECURRENCE-ID line (a moved instance goes with its series); else the first
// such with one. None when there is none.
std::optional<std::size_t> ItemComponent(const std::vector<BodyLine>& lines,
                                         const std::vector<BodyComponent>& components,
                                         const std::vector<std::string_view>& names);

// The line "head:value", CR LF included, folded at 75 octets.
std::string FoldedLine(std::string_view head, std::string_view value);

// The lines joined back into a body, each with a line end (CR LF for one that had none).
std::string JoinedLines(const std::vector<BodyLine>& lines);

}  // namespace plendra
