#pragma once

#include "storage/blocks.h"
#include "storage/line_splitter.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The whole blocks of some record kinds of a database text given as its decoded bytes, piece by
// piece as they are read (cut anywhere), as ForEachWholeRecord finds them in the whole text:
// every line equal to a kind's opening tag starts a block, also one among another block's
// lines, and a block is whole when the text holds all its lines. Only the lines of open blocks
// are kept. Kinds of a fixed length only (not notes). Of the tag lines of some kinds it hands
// over the line after them, the record number.
class WholeBlockReader {
  public:
    // visit(kind, lines) for each whole block, its tag line first, as soon as its last line is
    // read: the blocks of one kind in their order.
    using Visit = std::function<void(RecordKind kind, std::span<const std::string_view> lines)>;
    // number(kind, line) for the line after each tag line of a kind numbered.
    using NumberVisit = std::function<void(RecordKind kind, std::string_view line)>;

    WholeBlockReader(std::vector<RecordKind> kinds, Visit visit,
                     std::vector<RecordKind> numbered = {}, NumberVisit number = {});

    // The next decoded bytes of the text.
    void Add(std::string_view bytes);
    // The end of the text: a last line without a line end is read.
    void Finish();
    // The lines read so far (as SplitLines counts them).
    std::size_t LineCount() const { return splitter_.LineCount(); }

  private:
    struct Open {
        RecordKind kind = RecordKind::Contact;
        std::size_t length = 0;
        std::string bytes;
        std::vector<std::size_t> ends;  // where each line read so far ends in bytes
    };
    void Line(std::string_view text);

    // The tag lines looked for: of the kinds whose blocks are read, and of those numbered.
    struct Tag {
        std::string_view text;
        RecordKind kind;
        bool block;
        bool numbered;
    };
    std::vector<Tag> tags_;
    Visit visit_;
    NumberVisit number_;
    std::optional<RecordKind> numberNext_;  // the kind of the tag line just read, if numbered
    LineSplitter splitter_;
    std::vector<Open> open_;   // oldest first
    std::vector<Open> spare_;  // closed, their room kept for the next
    std::vector<std::string_view> blockLines_;
};

}  // namespace plendra
