#pragma once

#include "storage/database_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// FromBytes of bytes that grow as they are decoded: each new piece is split while it is still
// in the processor's caches, instead of reading the whole text back afterwards.
class DatabaseText::Splitter {
  public:
    // Room in the index for the lines of about this many bytes.
    void Reserve(std::size_t bytes);
    // Splits the bytes past those split before; soFar holds them all, the earlier ones
    // unchanged (it may have moved).
    void Add(std::string_view soFar);
    // The text of all the bytes given, bytes being the last soFar whole: FromBytes(bytes).
    DatabaseText Finish(std::string bytes);

  private:
    friend class DatabaseText;
    void Scan(std::string_view bytes, std::size_t end);

    std::vector<Entry> index_;
    // Notes line (split from bytes) when it is a tag line, and the number of the tag line
    // before it when it is its line; while their bytes are in the caches, so that the tag
    // lines and their numbers are found without a second pass over the text.
    void NoteTag(std::size_t line, const char* bytes, std::size_t length);

    TagIndex::FoundTags tags_;
    // The kind of the tag line just split, whose number is on the next line; kTaggedKinds when
    // the line just split was no tag line.
    std::size_t numberOf_ = kTaggedKinds;
    std::uint64_t liveBytes_ = 0;
    bool crLfEnds_ = true;
    std::size_t start_ = 0;    // where the line being split starts
    std::size_t scanned_ = 0;  // up to where the line ends are found
};

}  // namespace plendra
