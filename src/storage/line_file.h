#pragma once

#include "storage/atomic_write.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// Splits file bytes into lines at CR LF, a lone CR or a lone LF. The last line need not end
// with a line end; an empty input gives no lines.
Lines SplitLines(std::string_view bytes);

// The parts of text between separators: consecutive separators count as one, and a leading
// or trailing separator gives no part, so no part is empty.
std::vector<std::string> SplitParts(std::string_view text, char separator);

// The file form of lines: CR LF after every line, the last one included.
std::string JoinLines(const Lines& lines);
std::string JoinLines(TextLines lines);

// The path as it appears in a message (UTF-8 on this platform).
std::string DisplayPath(const std::filesystem::path& file);

// The whole file; an error naming the file when it is missing or unreadable.
Result<std::string> ReadFileBytes(const std::filesystem::path& file);

// The file in pieces of at most pieceSize bytes, handed in order to consume, which returns
// false to stop reading; the errors of ReadFileBytes.
Result<void> ReadFileInPieces(const std::filesystem::path& file, std::size_t pieceSize,
                              const std::function<bool(std::string_view)>& consume);

// A file opened once and read in pieces from its start as often as asked: every reading reads
// the same file, also when its name was given to a new one meanwhile (as every save does). A
// pipe or device, which cannot be read twice, is read whole when it is opened.
class OpenedFile {
  public:
    // The errors of ReadFileBytes.
    static Result<OpenedFile> Open(const std::filesystem::path& file);
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&&) = delete;
    ~OpenedFile();

    // ReadFileInPieces of the file from its start.
    Result<void> ReadInPieces(std::size_t pieceSize,
                              const std::function<bool(std::string_view)>& consume) const;
    // The file as it was named.
    const std::filesystem::path& Path() const { return path_; }

  private:
    OpenedFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::filesystem::path path_;
    int fd_ = -1;                       // a regular file, read by place
    std::optional<std::string> whole_;  // what a pipe or device gave
};

// The file's lines (see SplitLines); an error naming the file when it cannot be read.
Result<Lines> ReadLineFile(const std::filesystem::path& file);

// WriteFileAtomically of JoinLines(lines).
Result<void> WriteLineFile(const std::filesystem::path& file, const Lines& lines,
                           const AtomicWrite& how = {});

}  // namespace plendra
