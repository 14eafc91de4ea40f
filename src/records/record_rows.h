#pragma once

#include "storage/database_text.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra {

// The texts of one row of a record list, in Windows-1251 as stored, and the record number
// line of its record, which the page uses to find the record again.
struct RecordRow {
    Lines cells;
    std::string number;

    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

// The rows of a record list as one block: every cell's bytes back to back in one buffer, with
// the end of each cell and the first cell of each row. A list of a hundred thousand records is
// built with a handful of allocations instead of one or more per cell, and is read row by row
// without copying. A row's last cell is its record number.
class RecordRows {
  public:
    // Adds a row of cells followed by its record number.
    void Add(std::initializer_list<std::string_view> cells, std::string_view number);
    // Builds a row a piece at a time: AddToCell appends to the cell being written, EndCell
    // closes it, EndRow closes the row with its record number.
    void AddToCell(std::string_view piece) { text_.append(piece); }
    void EndCell();
    void EndRow(std::string_view number);
    // The rows of other after these.
    void Append(const RecordRows& other);
    void Reserve(std::size_t rows, std::size_t cellsPerRow, std::size_t bytes);

    std::size_t size() const { return firsts_.size() - 1; }
    bool empty() const { return size() == 0; }
    // The cells of row, its number not counted.
    std::size_t CellCount(std::size_t row) const { return firsts_[row + 1] - firsts_[row] - 1; }
    std::string_view Cell(std::size_t row, std::size_t cell) const {
        return Piece(firsts_[row] + cell);
    }
    std::string_view Number(std::size_t row) const { return Piece(firsts_[row + 1] - 1); }

    // Row as separate strings; operator[] and Copy are for tests and small lists.
    RecordRow operator[](std::size_t row) const;
    std::vector<RecordRow> Copy() const;

    // The buffer and its index, for a reader that converts the whole table at once: piece i
    // (cells and numbers in row order) ends at Ends()[i] and starts where piece i - 1 ends.
    const std::string& Text() const { return text_; }
    const std::vector<std::uint32_t>& Ends() const { return ends_; }
    // Row r's pieces are Firsts()[r] to Firsts()[r + 1] - 1; there is one entry more than rows.
    const std::vector<std::uint32_t>& Firsts() const { return firsts_; }
    // The index, handed over to a reader that keeps it; the rows are empty afterwards.
    std::vector<std::uint32_t> TakeEnds() { return std::exchange(ends_, {}); }
    std::vector<std::uint32_t> TakeFirsts() { return std::exchange(firsts_, {0}); }

  private:
    std::string_view Piece(std::size_t piece) const {
        const std::uint32_t start = piece == 0 ? 0 : ends_[piece - 1];
        return std::string_view(text_).substr(start, ends_[piece] - start);
    }

    std::string text_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> firsts_{0};
};

}  // namespace plendra
