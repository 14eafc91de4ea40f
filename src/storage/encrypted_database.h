#pragma once

#include "storage/database_file.h"
#include "storage/encrypted_file.h"
#include "storage/result.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// Whether the file begins with the encrypted form's signature; false when it cannot be read
// (the reading that follows then reports why).
bool FileIsEncrypted(const std::filesystem::path& file);

enum class EncryptedOpening {
    Opened,         // the header's MAC is that of the password's key
    Damaged,        // the header is damaged or its costs lie outside the bounds
    WrongPassword,  // the header's MAC is not that of the password's key
    NoMemory,       // the memory the header's costs ask for cannot be had
};

// A header opened with the password.
struct OpenedHeader {
    EncryptedOpening opening = EncryptedOpening::Damaged;
    std::optional<EncryptedHeader> header;   // when the header is not damaged
    std::shared_ptr<const DatabaseKey> key;  // when opened
};
// Reads the header at the start of a file and derives the password's key for it: nothing is
// derived for a damaged header.
OpenedHeader OpenEncryptedHeader(std::string_view fileStart, std::string_view passwordCp1251,
                                 KeyCosts floor);
// The same with a key at hand (derived for an earlier reading of the file): it opens the
// header when it has the header's salt and costs and makes its MAC; nothing is derived.
OpenedHeader OpenEncryptedHeader(std::string_view fileStart,
                                 std::shared_ptr<const DatabaseKey> key);

// What reading a file of the encrypted form found.
struct EncryptedTextRead {
    EncryptedOpening opening = EncryptedOpening::Damaged;
    // Once opened: the password's key for the file, and what the chunks hold.
    std::shared_ptr<const DatabaseKey> key;
    EncryptedContent content = EncryptedContent::Text;
    // Where the chunks stopped, when they did.
    std::optional<ChunkFailure> chunkFailure;
    // For a kept copy of the Base64 form: the line and column where decoding it stopped
    // (DecodedFile's), 0 when it went to the end.
    std::size_t copyFailedLine = 0;
    std::size_t copyFailedColumn = 0;

    bool Complete() const { return !chunkFailure && copyFailedLine == 0; }
};

// Reads a file of the encrypted form from its stored bytes, given in pieces of any size as they
// are read: its header, the key the password gives for it, then the bytes of the text, handed
// to take in order as each chunk passes (for a kept copy of the Base64 form, the bytes decoding
// it gives). Nothing is derived before the header is whole and sound, and nothing handed over
// before its MAC has passed.
class EncryptedTextReader {
  public:
    EncryptedTextReader(std::string_view passwordCp1251, KeyCosts floor, PlainSink take);
    // With the key of an earlier reading of the file, which is not derived again.
    EncryptedTextReader(std::shared_ptr<const DatabaseKey> key, PlainSink take);
    EncryptedTextReader(const EncryptedTextReader&) = delete;
    EncryptedTextReader& operator=(const EncryptedTextReader&) = delete;
    ~EncryptedTextReader();

    // False once the rest of the file need not be read: the header is damaged or not the
    // password's. After a failed chunk the rest is still counted, so that bytes after the
    // final chunk are counted whole.
    bool Feed(std::string_view stored);
    // After the last piece.
    EncryptedTextRead Finish();

  private:
    bool Open();
    void Take(std::string_view plain);

    std::string password_;
    KeyCosts floor_;
    std::shared_ptr<const DatabaseKey> known_;
    PlainSink take_;
    std::string start_;  // the header's bytes while they come in
    EncryptedTextRead read_;
    std::unique_ptr<EncryptedFileDecoder> chunks_;
    DatabaseFileDecoder copy_;
};

// EncryptedTextReader over a file read a piece at a time. The errors of ReadFileInPieces.
Result<EncryptedTextRead> ReadEncryptedText(const std::filesystem::path& file,
                                            std::string_view passwordCp1251, KeyCosts floor,
                                            const PlainSink& take);

}  // namespace plendra
