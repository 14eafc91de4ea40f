/*
 * Builds and joins the packed rows of a list. Cells are appended to one buffer, EndCell records
 * where each ends, and EndRow stores the number as a last piece and notes where the next row
 * begins. Append shifts another list's offsets to fit behind these, and operator[] and Copy turn
 * rows back into separate strings.
 */
#include "storage/record_rows.h"

#include <limits>
#include <stdexcept>

namespace plendra {

void RecordRows::EndCell() {
    // Offsets are 32 bits to keep the index small; a list of more than 4 GiB of text cannot
    // come from a database the program loads, but is refused rather than wrapped.
    if (text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("list rows exceed 4 GiB");
    }
    ends_.push_back(std::uint32_t(text_.size()));
}

void RecordRows::EndRow(std::string_view number) {
    text_.append(number);
    EndCell();
    // For cells ab and c with number 7, the text is abc7, ends_ is 2, 3, 4 and firsts_ is 0, 3.
    firsts_.push_back(std::uint32_t(ends_.size()));
}

void RecordRows::Add(std::initializer_list<std::string_view> cells, std::string_view number) {
    for (const std::string_view cell : cells) {
        text_.append(cell);
        EndCell();
    }
    EndRow(number);
}

void RecordRows::Append(const RecordRows& other) {
    // Checked before anything is changed, so a refused Append leaves these rows as they were.
    if (text_.size() + other.text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("list rows exceed 4 GiB");
    }
    const auto textShift = std::uint32_t(text_.size());
    const auto pieceShift = std::uint32_t(ends_.size());
    text_.append(other.text_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::uint32_t end : other.ends_) {
        ends_.push_back(end + textShift);
    }
    firsts_.reserve(firsts_.size() + other.size());
    // Starts at 1 because the last entry of firsts_ already marks where the first appended row
    // begins. Behind 3 pieces, a first of 2 becomes 5.
    for (std::size_t row = 1; row < other.firsts_.size(); ++row) {
        firsts_.push_back(other.firsts_[row] + pieceShift);
    }
}

void RecordRows::Reserve(std::size_t rows, std::size_t cellsPerRow, std::size_t bytes) {
    text_.reserve(bytes);
    // One piece more per row for its number; firsts_ likewise has one entry more than there are
    // rows.
    ends_.reserve(rows * (cellsPerRow + 1));
    firsts_.reserve(rows + 1);
}

RecordRow RecordRows::operator[](std::size_t row) const {
    RecordRow copy;
    const std::size_t cells = CellCount(row);
    copy.cells.reserve(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        copy.cells.emplace_back(Cell(row, cell));
    }
    copy.number = std::string(Number(row));
    return copy;
}

std::vector<RecordRow> RecordRows::Copy() const {
    std::vector<RecordRow> rows;
    rows.reserve(size());
    for (std::size_t row = 0; row < size(); ++row) {
        rows.push_back((*this)[row]);
    }
    return rows;
}

}  // namespace plendra
