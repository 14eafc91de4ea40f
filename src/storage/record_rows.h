#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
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

// Room in rows for a row of cells cells per record of kind and about bytesPerRow bytes each, so
// that a list is built without its buffers growing and being copied on the way.
inline void ReserveRows(RecordRows& rows, const DatabaseText& text, RecordKind kind,
                        std::size_t cells, std::size_t bytesPerRow) {
    const std::size_t records = text.TagLines(std::size_t(kind))->size();
    rows.Reserve(records, cells, records * bytesPerRow);
}

// ForEachRecord for the lists, which read a few lines of every record: visit(tagLine) runs a
// few records behind the record whose first span lines are asked for from memory. In a large
// text a record's lines are far from the last one's, and reading them one record at a time
// would wait on memory for every record. Fetching takes two steps, because where a line's bytes
// lie is only known from its index entry: a record's index entries are asked for first, and its
// bytes some records later, once the entries have come.
template <typename Visit>
void ForEachRecordFetchedAhead(const DatabaseText& text, RecordKind kind, std::size_t span,
                               Visit visit) {
    constexpr std::size_t kBytesAhead = 8;
    constexpr std::size_t kIndexAhead = 2 * kBytesAhead;
    // Eight index entries share a cache line; 128 bytes of text cover most records' lines.
    constexpr std::size_t kEntriesPerFetch = 8;
    const std::size_t size = text.Size();
    const TextLines lines = text.Lines();
    // Inlined for the reason FetchPlaces is.
    const auto fetchBytes = [&](std::size_t tagLine) __attribute__((always_inline)) {
        for (std::size_t offset = 0; offset < span && tagLine + offset < size;
             offset += kEntriesPerFetch) {
            const char* bytes = lines[tagLine + offset].data();
            __builtin_prefetch(bytes);
            __builtin_prefetch(bytes + 64);
        }
    };
    const auto tags = text.TagLines(std::size_t(kind));
    const std::size_t count = tags->size();
    for (std::size_t i = 0; i < count && i < kIndexAhead; ++i) {
        text.FetchPlaces((*tags)[i], span);
    }
    for (std::size_t i = 0; i < count && i < kBytesAhead; ++i) {
        fetchBytes((*tags)[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kIndexAhead < count) {
            text.FetchPlaces((*tags)[i + kIndexAhead], span);
        }
        if (i + kBytesAhead < count) {
            fetchBytes((*tags)[i + kBytesAhead]);
        }
        visit(std::size_t((*tags)[i]));
    }
}

// ForEachWholeRecord, fetching ahead as ForEachRecordFetchedAhead does.
template <typename Visit>
void ForEachWholeRecordFetchedAhead(const DatabaseText& text, RecordKind kind, std::size_t span,
                                    Visit visit) {
    ForEachRecordFetchedAhead(text, kind, span, [&](std::size_t tagLine) {
        if (const Result<std::size_t> length = BlockLength(text, kind, tagLine)) {
            visit(tagLine, *length);
        }
    });
}

}  // namespace plendra
