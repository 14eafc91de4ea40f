#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// One found record: its kind, the text that names it (a contact's surname and first name, a
// note's title, an entry's text, a link's name, a task's comment) and its record number line,
// in Windows-1251. Where several records of the kind share the number, texts holds the text of
// each of them in database order.
struct SearchRow {
    RecordKind kind;
    Lines texts;
    std::string number;
};

// The word of a kind in the first column: "Контакт", "Заметка", "Календарь", "Ссылка",
// "Задача" (Windows-1251).
const std::string& SearchKindWord(RecordKind kind);

// The kind whose word is word, if any.
std::optional<RecordKind> SearchKindOfWord(std::string_view word);

// Every record of the given kinds with a line between its tag line and its closing line (the
// record number line included) that holds query byte for byte, case and spaces as they are.
// Rows come kind by kind in the order contacts, notes, calendar entries, links, tasks, whatever
// the order of kinds; within a kind one row per record number, in the order of first finding.
// Blocks that are not whole are passed over, as the lists pass them over. A note tests as many
// lines after its title as its count line says, fewer for a negative count; a count line that
// is no number stops the search with the conversion error. An empty query is refused with
// "Задан пустой поисковый запрос!".
Result<std::vector<SearchRow>> RunComplexSearch(const DatabaseText& text, std::string_view query,
                                                const std::vector<RecordKind>& kinds);

// RunComplexSearch over a text given as the decoded bytes of a user database file, split into
// lines as DatabaseText::FromBytes splits them (at CR LF, a lone CR or a lone LF; a last line
// without a line end counts when it is not empty): the same rows as a search of that text, found
// in one pass over the bytes without splitting them.
Result<std::vector<SearchRow>> RunComplexSearchInBytes(std::string_view bytes,
                                                       std::string_view query,
                                                       const std::vector<RecordKind>& kinds);

// RunComplexSearchInBytes of bytes given a piece at a time, cut anywhere (inside a line, inside
// the query, between a CR and its LF): each piece is scanned as it comes and only the lines the
// rows may be made of are kept (the number and naming lines after every tag line of a wanted
// kind), so that the bytes are never held whole.
class ComplexSearchInPieces {
  public:
    ComplexSearchInPieces(std::string_view query, const std::vector<RecordKind>& kinds);
    ~ComplexSearchInPieces();
    ComplexSearchInPieces(ComplexSearchInPieces&&) noexcept;
    ComplexSearchInPieces& operator=(ComplexSearchInPieces&&) noexcept;

    // Makes room for what is kept of about this many bytes.
    void Reserve(std::size_t bytes);
    // The bytes after those given before.
    void Add(std::string_view piece);
    // The rows of all the bytes given, as RunComplexSearchInBytes of them joined; asked for
    // once, after the last piece.
    Result<std::vector<SearchRow>> Finish();
    // After Finish: the count of lines of the bytes (as DatabaseText::FromBytes splits them).
    std::size_t LineCount() const;

    struct KindTags;
    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace plendra
