#pragma once

#include "records/calendar_day.h"
#include "storage/database_file.h"
#include "storage/database_text.h"
#include "storage/encrypted_file.h"
#include "storage/line_file.h"
#include "storage/program_folder_lock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {

// What a "FILE [-o OUT]" command works on: the input file, its bytes and, when given, the
// output file (else standard output).
struct FileJob {
    std::string input;
    std::string bytes;
    std::optional<std::string> output;
};

// Parses "FILE [-o OUT]" without reading FILE (bytes stay empty); std::nullopt after printing
// the usage line.
std::optional<FileJob> ParseFileJob(const std::vector<std::string>& args, std::string_view usage);

// Reads FILE piece by piece for a command that writes to standard output as it goes (pieces
// of pieceSize bytes, the last shorter); false after printing a message naming the file.
bool ReadInputInPieces(const std::string& file, std::size_t pieceSize,
                       const std::function<bool(std::string_view)>& consume);
// The same of a file opened once (OpenInput), from its start.
bool ReadInputInPieces(const OpenedFile& file, std::size_t pieceSize,
                       const std::function<bool(std::string_view)>& consume);

// Parses "FILE [-o OUT]" and reads FILE; std::nullopt after printing the usage line or a
// message naming the file (both exit with kExitUsage).
std::optional<FileJob> StartFileJob(const std::vector<std::string>& args, std::string_view usage);

// The program folder of the user database file (the parent of the db/ that holds it, whose
// counter numbers new records), held for a command that writes the file while no program has
// the folder open; nullptr after printing why not: the file (shown as the user gave it) lies
// in no db/ folder, the program has the folder open ("Папку ... открыла программа:
// <possibleWhenClosed>, когда она закрыта."), or its lock file cannot be written.
std::unique_ptr<ProgramFolderLock> HoldProgramFolderOf(const std::filesystem::path& file,
                                                       const std::string& shown,
                                                       std::string_view possibleWhenClosed);

// Prints "Использование: plendra-cli <usage>" to standard error and returns the usage exit code.
int PrintUsage(std::string_view usage);

// The file's bytes, or std::nullopt after printing a message naming the file.
std::optional<std::string> ReadInput(const std::string& file);

// Writes bytes to the output file (atomically; into it when it is a device or a pipe, which
// cannot be replaced) or to standard output; false after printing a message naming the file.
bool WriteOutput(const std::optional<std::string>& file, std::string_view bytes);

// Whether the output file is one that WriteFileAtomicallyFrom replaces whole (a regular file,
// or none yet), rather than standard output, a device or a pipe, which take bytes as they come.
bool OutputIsReplaced(const std::optional<std::string>& file);

// An output that takes bytes as they come: standard output, or a device or pipe given as the
// output file, opened once and written into (never through a link of another account).
class StreamOutput {
  public:
    explicit StreamOutput(std::optional<std::string> file);
    ~StreamOutput();
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // false, from the first failure on, after printing a message naming the output once.
    bool Write(std::string_view bytes);

  private:
    std::optional<std::string> file_;
    std::optional<std::string> refusal_;  // of a link on the way that is not to be followed
    int fd_ = -1;
    bool failed_ = false;
};

// The input file opened to be read once or more (OpenedFile); std::nullopt after printing a
// message naming the file.
std::optional<OpenedFile> OpenInput(const std::string& file);

// Reads and decodes the user database file a piece at a time (an encrypted one with the run's
// password, its first piece telling the form), handing the bytes decoded from each piece to
// take, which must not keep them: neither the file nor its decoded bytes are held whole.
// Whether decoding went to the end and where it stopped (DecodedFile without its bytes; for an
// encrypted file the failing chunk is named on standard error); std::nullopt after printing a
// message naming the file when it cannot be read. key, when given, is the key of an encrypted
// file: one already at hand is used (DatabaseFileKey), else it receives the one the password
// gives.
std::optional<DecodedFile> DecodeDatabaseInPieces(
    const std::string& file, const std::function<void(std::string_view)>& take,
    std::shared_ptr<const DatabaseKey>* key = nullptr);
std::optional<DecodedFile> DecodeDatabaseInPieces(
    const OpenedFile& file, const std::function<void(std::string_view)>& take,
    std::shared_ptr<const DatabaseKey>* key = nullptr);

// The database text of a user database file, for a command that changes it.
struct ReadDatabase {
    DatabaseText text;
    // false when decoding stopped early: the text holds what was read before that point.
    bool complete = true;
    // The key of an encrypted file, for the files beside it and to save it in its form.
    std::shared_ptr<const DatabaseKey> key;
};

// Reads and decodes the user database file whole (an encrypted one with the run's password);
// std::nullopt after printing a message naming the file when it cannot be read or decodes
// completely to fewer lines than the header block.
// A file that decodes only in part gives what was read and a warning on standard error.
std::optional<ReadDatabase> ReadDatabaseFile(const std::string& file);

// After DecodeDatabaseInPieces: whether what was decoded is used, true for a file decoded in
// part, false for one decoded whole whose bytes hold fewer lines than the header block.
bool DecodedDatabaseHeld(bool complete, std::size_t lines);
// The same, after printing the warning of a file decoded in part or the refusal.
bool DecodedDatabaseUsable(const std::string& file, bool complete, std::size_t lines);

// The day it is now on this computer's clock, in its time zone: the commands' today.
CalendarDay Today();

// Prints the rows, one a line, their cells (Windows-1251) in UTF-8 separated by tabs.
bool PrintRows(const std::vector<Lines>& rows);

}  // namespace plendra::cli
