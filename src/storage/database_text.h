#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// Ordered Windows-1251 lines without line ends.
using Lines = std::vector<std::string>;

// The decoded user database: the one store every part of the program reads and changes, line
// by line, at fixed offsets from tag lines. Lines 0 to 62 are the header block.
class DatabaseText {
  public:
    static constexpr std::size_t kHeaderLines = 63;
    static constexpr std::size_t kVerifierLine = 62;

    DatabaseText() = default;
    explicit DatabaseText(Lines lines) : lines_(std::move(lines)) {}

    const Lines& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& line(std::size_t index) const { return lines_.at(index); }
    void setLine(std::size_t index, std::string text) { lines_.at(index) = std::move(text); }

    // A database text with fewer lines than the header block cannot be worked on.
    bool hasHeader() const { return lines_.size() >= kHeaderLines; }

    void clear() { lines_.clear(); }
    void assign(Lines lines) { lines_ = std::move(lines); }
    void append(const Lines& block) { lines_.insert(lines_.end(), block.begin(), block.end()); }
    void erase(std::size_t first, std::size_t count) {
        lines_.erase(lines_.begin() + std::ptrdiff_t(first),
                     lines_.begin() + std::ptrdiff_t(first + count));
    }
    void replace(std::size_t first, std::size_t count, const Lines& with) {
        erase(first, count);
        lines_.insert(lines_.begin() + std::ptrdiff_t(first), with.begin(), with.end());
    }

  private:
    Lines lines_;
};

}  // namespace plendra
