#include "search/complex_search.h"

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/link_records.h"
#include "records/note_records.h"
#include "records/record_reading.h"
#include "records/task_records.h"

#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace plendra {
namespace {

// "Контакт", "Заметка", "Календарь", "Ссылка", "Задача" in Windows-1251, by RecordKind.
const std::array<std::string, 5> kKindWords = {
    "\xCA\xEE\xED\xF2\xE0\xEA\xF2", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0",
    "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC", "\xD1\xF1\xFB\xEB\xEA\xE0", "\xC7\xE0\xE4\xE0\xF7\xE0"};

constexpr const char* kEmptyQuery = "Задан пустой поисковый запрос!";

// The text that names the whole record at tagLine in the second column.
std::string NamingText(const DatabaseText& text, RecordKind kind, std::size_t tagLine,
                       std::size_t length) {
    switch (kind) {
        case RecordKind::Contact:
            return text.Line(tagLine + 3) + " " + text.Line(tagLine + 4);
        case RecordKind::Note:
            return ReadNote(text, tagLine, length).title;
        case RecordKind::Calendar:
            return text.Line(tagLine + 7);
        case RecordKind::Link:
            return ReadLink(text, tagLine).name;
        case RecordKind::Task:
            return ReadTask(text, tagLine).comment;
    }
    return {};
}

struct Block {
    std::size_t tagLine;
    std::size_t length;
};

// Whether a line of the block from its number line to the line before its closing tag holds
// query. Lines that lie together as they were read are searched in one go (a query without a
// line end cannot be found across one); others line by line, a line shorter than the query
// unread.
bool BlockHolds(const DatabaseText& text, const Block& block, std::string_view query,
                bool queryHoldsLineEnd) {
    const std::size_t first = block.tagLine + 1;
    const std::size_t last = block.tagLine + block.length - 1;
    if (!queryHoldsLineEnd && last > first) {
        if (const std::optional<std::string_view> span = text.ReadSpan(first, last - first)) {
            return span->size() >= query.size() &&
                   ::memmem(span->data(), span->size(), query.data(), query.size()) != nullptr;
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view line = text.Line(i);
        if (line.size() >= query.size() && line.find(query) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The rows of one kind: the numbers of the records that hold query, in order of first
// finding, each with the texts of every record of the kind that has that number line.
std::vector<SearchRow> SearchKind(const DatabaseText& text, RecordKind kind,
                                  const std::vector<Block>& blocks, std::string_view query) {
    const bool queryHoldsLineEnd = query.find_first_of("\r\n") != std::string_view::npos;
    std::vector<std::string_view> found;
    std::unordered_set<std::string_view> foundSet;
    for (const Block& block : blocks) {
        if (BlockHolds(text, block, query, queryHoldsLineEnd)) {
            const std::string_view number = text.Line(block.tagLine + 1);
            if (foundSet.insert(number).second) {
                found.push_back(number);
            }
        }
    }
    if (found.empty()) {
        return {};
    }
    // Every block of a found number names the record, the ones that do not hold query too.
    std::unordered_map<std::string_view, std::vector<const Block*>> blocksByNumber;
    blocksByNumber.reserve(found.size());
    for (const Block& block : blocks) {
        const std::string_view number = text.Line(block.tagLine + 1);
        if (foundSet.contains(number)) {
            blocksByNumber[number].push_back(&block);
        }
    }
    std::vector<SearchRow> rows;
    rows.reserve(found.size());
    for (const std::string_view number : found) {
        Lines texts;
        for (const Block* block : blocksByNumber[number]) {
            texts.push_back(NamingText(text, kind, block->tagLine, block->length));
        }
        rows.push_back({kind, std::move(texts), std::string(number)});
    }
    return rows;
}

}  // namespace

const std::string& SearchKindWord(RecordKind kind) {
    return kKindWords.at(std::size_t(kind));
}

std::optional<RecordKind> SearchKindOfWord(std::string_view word) {
    for (const RecordKind kind : kRecordKinds) {
        if (SearchKindWord(kind) == word) {
            return kind;
        }
    }
    return std::nullopt;
}

Result<std::vector<SearchRow>> RunComplexSearch(const DatabaseText& text, std::string_view query,
                                                const std::vector<RecordKind>& kinds) {
    if (query.empty()) {
        return Refusal(kEmptyQuery);
    }
    // The whole blocks of every kind, from one pass over the text.
    std::array<std::vector<Block>, kRecordKinds.size()> blocks;
    ForEachRecordOf(text, kinds, [&](RecordKind kind, std::size_t tagLine) {
        if (const Result<std::size_t> length = BlockLength(text, kind, tagLine)) {
            blocks[std::size_t(kind)].push_back({tagLine, *length});
        }
    });
    std::vector<SearchRow> rows;
    for (const RecordKind kind : kRecordKinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::vector<SearchRow> kindRows = SearchKind(text, kind, blocks[std::size_t(kind)], query);
        rows.insert(rows.end(), std::make_move_iterator(kindRows.begin()),
                    std::make_move_iterator(kindRows.end()));
    }
    return rows;
}

}  // namespace plendra
