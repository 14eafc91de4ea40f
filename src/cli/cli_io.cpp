/*
 * Shared input and output of the commands: argument parsing, reading and decoding database files,
 * and writing results. Failures are printed to standard error where they occur and come back as an
 * empty optional, a null pointer or false, so callers only pick an exit code. Database reading
 * runs from OpenInput through DecodeDatabaseInPieces, which hands decoded bytes to a callback;
 * ReadDatabaseFile builds on it to collect the split text and the key. WriteOutput asks
 * OutputIsReplaced whether to replace the file atomically or to write into it through
 * StreamOutput.
 */
#include "cli/cli_io.h"

#include "cli/encrypted_input.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/database_text_splitter.h"
#include "storage/encrypted_file.h"
#include "storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <iostream>
#include <utility>

namespace plendra::cli {

// "-o" is refused in first place in both forms, so it is never taken for the input file: "a -o b"
// gives input a and output b, while "-o b" and "a -o" end in the usage line.
std::optional<FileJob> ParseFileJob(const std::vector<std::string>& args, std::string_view usage) {
    FileJob job;
    if (args.size() == 1 && args[0] != "-o") {
        job.input = args[0];
    } else if (args.size() == 3 && args[0] != "-o" && args[1] == "-o") {
        job.input = args[0];
        job.output = args[2];
    } else {
        PrintUsage(usage);
        return std::nullopt;
    }
    return job;
}

std::optional<FileJob> StartFileJob(const std::vector<std::string>& args, std::string_view usage) {
    std::optional<FileJob> job = ParseFileJob(args, usage);
    if (!job) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadInput(job->input);
    if (!bytes) {
        return std::nullopt;
    }
    job->bytes = std::move(*bytes);
    return job;
}

// A consume that returns false ends the reading early, which is no failure: RunCheck looks at the
// first piece only and still gets true.
bool ReadInputInPieces(const std::string& file, std::size_t pieceSize,
                       const std::function<bool(std::string_view)>& consume) {
    const Result<void> read = ReadFileInPieces(file, pieceSize, consume);
    if (!read) {
        std::cerr << read.Error().message << "\n";
        return false;
    }
    return true;
}

bool ReadInputInPieces(const OpenedFile& file, std::size_t pieceSize,
                       const std::function<bool(std::string_view)>& consume) {
    const Result<void> read = file.ReadInPieces(pieceSize, consume);
    if (!read) {
        std::cerr << read.Error().message << "\n";
        return false;
    }
    return true;
}

std::unique_ptr<ProgramFolderLock> HoldProgramFolderOf(const std::filesystem::path& file,
                                                       const std::string& shown,
                                                       std::string_view possibleWhenClosed) {
    // The test is on the path as written: /p/db/a passes and gives the program folder /p, while a
    // bare file name has an empty parent and is refused.
    if (file.parent_path().filename() != "db") {
        std::cerr << "Файл " << shown
                  << " не лежит в папке db программы: номера записей брать неоткуда.\n";
        return nullptr;
    }
    const std::filesystem::path programFolder = file.parent_path().parent_path();
    auto lock = std::make_unique<ProgramFolderLock>(programFolder);
    // Tested before IsFirst, because every other state that is not first is reported as a lock
    // file that could not be written.
    if (lock->Status() == ProgramFolderLock::State::AlreadyRunning) {
        std::cerr << "Папку " << programFolder.string()
                  << " открыла программа: " << possibleWhenClosed << ", когда она закрыта.\n";
        return nullptr;
    }
    if (!lock->IsFirst()) {
        std::cerr << "Не удалось записать файл "
                  << ProgramFolderLock::LockFilePath(programFolder).string() << ".\n";
        return nullptr;
    }
    return lock;
}

int PrintUsage(std::string_view usage) {
    std::cerr << "Использование: plendra-cli " << usage << "\n";
    // Must stay equal to kExitUsage in commands.h, as commands return this value as their exit
    // code.
    return 2;
}

std::optional<std::string> ReadInput(const std::string& file) {
    Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        std::cerr << bytes.Error().message << "\n";
        return std::nullopt;
    }
    return std::move(bytes).Value();
}

bool OutputIsReplaced(const std::optional<std::string>& file) {
    if (!file) {
        return false;
    }
    // Written where the user named it: never through a link planted by another account (a
    // refused link is reported by the atomic write).
    const Result<std::filesystem::path> target = ResolveNamedFile(*file);
    // lstat looks at the name itself, not at what a link there points to. A name that cannot be
    // resolved or does not exist yet, a directory and a link all count as replaced, which leaves
    // the error to the atomic write; only what remains, such as a pipe or a character device, is
    // written into.
    struct stat status {};
    return !target || ::lstat(target->c_str(), &status) != 0 || S_ISREG(status.st_mode) ||
           S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode);
}

StreamOutput::StreamOutput(std::optional<std::string> file) : file_(std::move(file)) {
    if (!file_) {
        return;
    }
    // A constructor cannot return the failure, so the message is kept here and printed by the
    // first Write.
    if (const Result<std::filesystem::path> target = ResolveNamedFile(*file_); !target) {
        refusal_ = target.Error().message;
    } else {
        // Without O_CREAT and O_TRUNC the target has to exist already. O_NOFOLLOW makes the open
        // fail if the last part of the path is a link by now. A failed open leaves fd_ negative,
        // which Write turns into a failure.
        fd_ = ::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    }
}

StreamOutput::~StreamOutput() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool StreamOutput::Write(std::string_view bytes) {
    // Returning before the message below is what keeps it to one print however often Write is
    // called again.
    if (failed_) {
        return false;
    }
    if (!file_) {
        std::cout.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed on every call so that a full disk or a closed pipe shows in this Write and not
        // after the command has returned success.
        std::cout.flush();
        failed_ = !std::cout;
    } else {
        failed_ = fd_ < 0;
        // write may take only part of the bytes: of 10 with 4 taken, the remaining 6 go round
        // again. An interrupted call is repeated, and a count of 0 is a failure, since repeating
        // it could loop forever.
        while (!failed_ && !bytes.empty()) {
            const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            failed_ = count <= 0;
            if (!failed_) {
                bytes.remove_prefix(std::size_t(count));
            }
        }
    }
    if (failed_) {
        std::cerr << (refusal_ ? *refusal_
                      : file_  ? "Не удалось записать файл " + *file_ + "."
                              : std::string("Не удалось записать в стандартный вывод."))
                  << "\n";
    }
    return !failed_;
}

bool WriteOutput(const std::optional<std::string>& file, std::string_view bytes) {
    if (!OutputIsReplaced(file)) {
        return StreamOutput(file).Write(bytes);
    }
    if (const Result<void> written = WriteFileAtomically(*file, bytes, {.links = LinkTrust::Own});
        !written) {
        std::cerr << written.Error().message << "\n";
        return false;
    }
    return true;
}

std::optional<OpenedFile> OpenInput(const std::string& file) {
    Result<OpenedFile> opened = OpenedFile::Open(file);
    if (!opened) {
        std::cerr << opened.Error().message << "\n";
        return std::nullopt;
    }
    return std::move(opened).Value();
}

std::optional<DecodedFile> DecodeDatabaseInPieces(const std::string& file,
                                                  const std::function<void(std::string_view)>& take,
                                                  std::shared_ptr<const DatabaseKey>* key) {
    const std::optional<OpenedFile> opened = OpenInput(file);
    if (!opened) {
        return std::nullopt;
    }
    return DecodeDatabaseInPieces(*opened, take, key);
}

std::optional<DecodedFile> DecodeDatabaseInPieces(const OpenedFile& file,
                                                  const std::function<void(std::string_view)>& take,
                                                  std::shared_ptr<const DatabaseKey>* key) {
    // The pieces of the file, read into one buffer, and their decoded bytes, written into one
    // room, stay in the processor's caches. The first piece tells the file's form.
    constexpr std::size_t kPieceBytes = std::size_t(1) << 18;
    DatabaseFileDecoder decoder;
    std::optional<EncryptedInput> encrypted;
    bool first = true;
    const auto decodePiece = [&](std::string_view piece) {
        // Only the first piece is tested, so later bytes that happen to look like the signature
        // cannot switch the form midway.
        if (std::exchange(first, false) && IsEncryptedDatabaseFile(piece)) {
            encrypted.emplace(file.Path().string(), take, key != nullptr ? *key : nullptr);
        }
        if (encrypted) {
            return encrypted->Feed(piece);
        }
        decoder.FeedPiece(piece);
        // Handed over before being dropped; dropping after each piece keeps the decoded text from
        // piling up in the decoder.
        take(decoder.Decoded());
        decoder.DropDecoded();
        return !decoder.Finished();
    };
    if (const Result<void> read = file.ReadInPieces(kPieceBytes, decodePiece); !read) {
        std::cerr << read.Error().message << "\n";
        return std::nullopt;
    }
    if (encrypted) {
        std::optional<DecodedFile> read = encrypted->Finish();
        // Read after Finish and stored even when Finish gives no result, so the caller's pointer
        // may change on a failed read too.
        if (key != nullptr) {
            *key = encrypted->Key();
        }
        return read;
    }
    // Reached by the unencrypted form only. What the decoder still held back goes to take as a
    // last call, then the bytes are emptied so that the result carries only the outcome.
    decoder.FeedLastPiece();
    DecodedFile rest = decoder.TakeResult();
    take(rest.bytes);
    rest.bytes = std::string();
    return rest;
}

// False in one case only: decoding reached the end and gave fewer than kHeaderLines lines. A
// partial text is kept even with 0 lines.
bool DecodedDatabaseHeld(bool complete, std::size_t lines) {
    return !complete || lines >= DatabaseText::kHeaderLines;
}

bool DecodedDatabaseUsable(const std::string& file, bool complete, std::size_t lines) {
    if (!complete) {
        std::cerr << "Файл " << file << " прочитан не до конца: декодирование прервано.\n";
        return true;
    }
    if (!DecodedDatabaseHeld(complete, lines)) {
        std::cerr << "Файл " << file
                  << ": файл базы данных пользователя отсутствует или повреждён.\n";
        return false;
    }
    return true;
}

std::optional<ReadDatabase> ReadDatabaseFile(const std::string& file) {
    // Each piece is split into lines as soon as it is decoded, while it is still in cache.
    std::string bytes;
    DatabaseText::Splitter splitter;
    std::shared_ptr<const DatabaseKey> key;
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(
        file,
        [&](std::string_view piece) {
            bytes.append(piece);
            // The splitter gets the whole text gathered so far, not the new piece, and Finish then
            // takes over that same string.
            splitter.Add(bytes);
        },
        &key);
    if (!decoded) {
        return std::nullopt;
    }
    ReadDatabase read{splitter.Finish(std::move(bytes)), decoded->ok, std::move(key)};
    // Checked after the split, because the number of lines is known only from the finished text.
    if (!DecodedDatabaseUsable(file, read.complete, read.text.Size())) {
        return std::nullopt;
    }
    return read;
}

CalendarDay Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900: 5, 0 and 125 become 5, 1 and 2025.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// Three cells give two tabs, empty cells keep their place, and a row without cells prints an empty
// line.
bool PrintRows(const std::vector<Lines>& rows) {
    std::string out;
    for (const Lines& cells : rows) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                out += '\t';
            }
            AppendCp1251AsUtf8(out, cells[i]);
        }
        out += "\n";
    }
    return WriteOutput(std::nullopt, out);
}

}  // namespace plendra::cli
