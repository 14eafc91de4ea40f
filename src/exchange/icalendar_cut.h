#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// An iCalendar text cut where libical sees its records begin and end, so that a large file can
// be parsed a record at a time: libical's tree of a whole file takes ten to twenty times the
// file's size. Lines are read as libical reads them: up to a line feed (a CR before it is no
// part of the line), a line that starts with a space or a tab going on the one before, the text
// ending at its first NUL byte; BEGIN and END are the names before the first ":" or ";" (in any
// letter case), and every END closes the component opened last.
struct ICalendarCut {
    // The components nested deeper than the limit asked for: the cut stopped there.
    bool tooDeep = false;
    // The text without its records: the calendars with their own properties, their time zones
    // and any other components.
    std::string frame;
    // The components of the frame that end with the top-level component they lie in, counted
    // by their BEGIN lines: libical's parse of the frame holds these, in this order.
    std::size_t frameComponents = 0;
    // The top-level components that end, of the frame and records at the top.
    std::size_t topComponents = 0;
    // Whether one of them belongs to the frame.
    bool frameAtTop = false;
    // An event or to-do with what it holds, none inside another.
    struct Record {
        std::size_t begin;
        std::size_t end;
        // The component of the frame it lies in, by the order of the frame's BEGIN lines; none
        // for a record at the top.
        std::optional<std::size_t> parent;
    };
    // The records whose top-level component ends, in order (libical drops one that does not).
    std::vector<Record> records;
};

// The cut of file; tooDeep as soon as components nest deeper than mostNesting.
ICalendarCut CutICalendar(std::string_view file, std::size_t mostNesting);

}  // namespace plendra
