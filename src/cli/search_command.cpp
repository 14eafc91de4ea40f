#include "cli/cli_io.h"
#include "cli/commands.h"
#include "search/record_search.h"
#include "storage/cp1251_text.h"

#include <filesystem>
#include <iostream>
#include <iterator>

namespace plendra::cli {
namespace {

constexpr std::string_view kUsage =
    "search ФАЙЛ ТЕКСТ [--kinds contacts,notes,calendar,links,tasks]";

// The kinds named in a comma-separated list; none when a name is unknown or missing.
std::optional<std::vector<RecordKind>> ParseKinds(std::string_view list) {
    constexpr std::pair<std::string_view, RecordKind> kNames[] = {
        {"contacts", RecordKind::Contact},
        {"notes", RecordKind::Note},
        {"calendar", RecordKind::Calendar},
        {"links", RecordKind::Link},
        {"tasks", RecordKind::Task}};
    std::vector<RecordKind> kinds;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma - start);
        bool known = false;
        for (const auto& [kindName, kind] : kNames) {
            if (name == kindName) {
                kinds.push_back(kind);
                known = true;
            }
        }
        if (!known) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return kinds;
        }
        start = comma + 1;
    }
}

}  // namespace

// The complex search of a user database file: one row a line, the kind, the text of every
// record of that kind with the found number, and the number, separated by tabs. It only reads
// the file.
int RunSearch(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<std::string> kindList;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--kinds") {
            positional.push_back(args[i]);
        } else if (i + 1 < args.size() && !kindList) {
            kindList = args[++i];
        } else {
            return PrintUsage(kUsage);
        }
    }
    if (positional.size() != 2) {
        return PrintUsage(kUsage);
    }
    std::vector<RecordKind> kinds(kRecordKinds.begin(), kRecordKinds.end());
    if (kindList) {
        const std::optional<std::vector<RecordKind>> parsed = ParseKinds(*kindList);
        if (!parsed) {
            return PrintUsage(kUsage);
        }
        kinds = *parsed;
    }
    const std::string& query = positional[1];
    if (query.empty()) {
        std::cerr << "Задан пустой поисковый запрос!\n";
        return kExitUsage;
    }
    // A character the database cannot hold would come back as another one.
    const std::string queryCp1251 = Cp1251FromUtf8(query);
    if (Cp1251ToUtf8(queryCp1251) != query) {
        std::cerr << "Запрос содержит символы, которых не может быть в базе данных.\n";
        return kExitUsage;
    }
    // Each piece of the decoded bytes is searched as it comes: the text is never held whole.
    ComplexSearchInPieces search(queryCp1251, kinds);
    std::error_code unknown;
    if (const std::uintmax_t size = std::filesystem::file_size(positional[0], unknown); !unknown) {
        search.Reserve(std::size_t(size / 4 * 3));
    }
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(
        positional[0], [&search](std::string_view piece) { search.Add(piece); });
    if (!decoded) {
        return kExitUsage;
    }
    Result<std::vector<SearchRow>> rows = search.Finish();
    if (!DecodedDatabaseUsable(positional[0], decoded->ok, search.LineCount())) {
        return kExitUsage;
    }
    if (!rows) {
        // A note whose count line is no number: the search cannot know which lines it tests.
        std::cerr << rows.Error().message << "\n";
        return kExitProblems;
    }
    std::vector<Lines> cells;
    cells.reserve(rows->size());
    for (SearchRow& row : *rows) {
        Lines line;
        line.reserve(row.texts.size() + 2);
        line.push_back(SearchKindWord(row.kind));
        line.insert(line.end(), std::make_move_iterator(row.texts.begin()),
                    std::make_move_iterator(row.texts.end()));
        line.push_back(std::move(row.number));
        cells.push_back(std::move(line));
    }
    if (!PrintRows(cells)) {
        return kExitUsage;
    }
    return decoded->ok ? kExitDone : kExitProblems;
}

}  // namespace plendra::cli
