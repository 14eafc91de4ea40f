#include "search/complex_search.h"

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/link_records.h"
#include "records/note_records.h"
#include "records/record_reading.h"
#include "records/task_records.h"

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

// The rows of one kind: the numbers of the records that hold query, in order of first
// finding, each with the texts of every record of the kind that has that number line.
std::vector<SearchRow> SearchKind(const DatabaseText& text, RecordKind kind,
                                  std::string_view query) {
    struct Block {
        std::size_t tagLine;
        std::size_t length;
    };
    std::vector<std::string> found;
    std::unordered_set<std::string> foundSet;
    std::unordered_map<std::string, std::vector<Block>> blocksByNumber;
    const TextLines lines = text.Lines();
    ForEachWholeRecord(text, kind, [&](std::size_t tagLine, std::size_t length) {
        const std::string& number = lines[tagLine + 1];
        blocksByNumber[number].push_back({tagLine, length});
        const auto first = lines.begin() + std::ptrdiff_t(tagLine + 1);
        const auto last = lines.begin() + std::ptrdiff_t(tagLine + length - 1);
        const bool holds = std::any_of(first, last, [&](const std::string& line) {
            return line.find(query) != std::string::npos;
        });
        if (holds && foundSet.insert(number).second) {
            found.push_back(number);
        }
    });
    std::vector<SearchRow> rows;
    rows.reserve(found.size());
    for (std::string& number : found) {
        Lines texts;
        for (const Block& block : blocksByNumber[number]) {
            texts.push_back(NamingText(text, kind, block.tagLine, block.length));
        }
        rows.push_back({kind, std::move(texts), std::move(number)});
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
    std::vector<SearchRow> rows;
    for (const RecordKind kind : kRecordKinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::vector<SearchRow> kindRows = SearchKind(text, kind, query);
        rows.insert(rows.end(), std::make_move_iterator(kindRows.begin()),
                    std::make_move_iterator(kindRows.end()));
    }
    return rows;
}

}  // namespace plendra
