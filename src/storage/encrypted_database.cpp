/*
 * Opens the header of an encrypted file with a password or a key derived earlier, then streams the
 * plain text of the chunks behind it. EncryptedTextReader gathers the header across pieces, has
 * Open check it and create the decoder, and passes later bytes on; what is decrypted goes through
 * Take to the caller's sink. A null chunks_ marks the header stage for both Feed and Finish.
 * Finish must come last, as the closing chunk may be held back until then.
 */
#include "storage/encrypted_database.h"

#include "storage/line_file.h"
#include "storage/secrets.h"

#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace plendra {

namespace {

// Pieces of the file read and decrypted at a time, as a Base64 file is read.
constexpr std::size_t kReadPieceBytes = std::size_t(1) << 18;

}  // namespace

bool FileIsEncrypted(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char start[kEncryptedSignature.size()] = {};
    in.read(start, sizeof start);
    // A file that did not open or is shorter than the signature gives a smaller count, so the
    // zeros left in start are not compared.
    return in.gcount() == static_cast<std::streamsize>(sizeof start) &&
           IsEncryptedDatabaseFile(std::string_view(start, sizeof start));
}

OpenedHeader OpenEncryptedHeader(std::string_view fileStart, std::string_view passwordCp1251,
                                 KeyCosts floor) {
    OpenedHeader opened;
    opened.header = ReadEncryptedHeader(fileStart, floor);
    if (!opened.header) {
        return opened;
    }
    // Argon2 is slow and takes much memory, so it runs only once the header's hash and cost bounds
    // have passed.
    Result<DatabaseKey> key =
        DatabaseKey::Derive(passwordCp1251, opened.header->salt, opened.header->costs);
    if (!key) {
        opened.opening = EncryptedOpening::NoMemory;
    } else if (!HeaderMacMatches(*opened.header, *key)) {
        opened.opening = EncryptedOpening::WrongPassword;
    } else {
        opened.opening = EncryptedOpening::Opened;
        opened.key = std::make_shared<const DatabaseKey>(std::move(key).Value());
    }
    return opened;
}

OpenedHeader OpenEncryptedHeader(std::string_view fileStart,
                                 std::shared_ptr<const DatabaseKey> key) {
    OpenedHeader opened;
    opened.header = ReadEncryptedHeader(fileStart, kLowestKeyCosts);
    if (!opened.header) {
        return opened;
    }
    // A file written anew with another salt also ends here as WrongPassword, even under the same
    // password: the key at hand is not that file's.
    if (opened.header->salt != key->Salt() || opened.header->costs != key->Costs() ||
        !HeaderMacMatches(*opened.header, *key)) {
        opened.opening = EncryptedOpening::WrongPassword;
        return opened;
    }
    opened.opening = EncryptedOpening::Opened;
    opened.key = std::move(key);
    return opened;
}

EncryptedTextReader::EncryptedTextReader(std::string_view passwordCp1251, KeyCosts floor,
                                         PlainSink take)
    : password_(passwordCp1251), floor_(floor), take_(std::move(take)) {}

// key must not be null, or Open would take the password path with an empty password.
EncryptedTextReader::EncryptedTextReader(std::shared_ptr<const DatabaseKey> key, PlainSink take)
    : floor_(kKeyCostFloor), known_(std::move(key)), take_(std::move(take)) {}

EncryptedTextReader::~EncryptedTextReader() {
    // Growing to the capacity needs no new buffer and brings the bytes past the current length
    // under the wipe.
    password_.resize(password_.capacity());
    WipeSecret(password_.data(), password_.size());
}

bool EncryptedTextReader::Feed(std::string_view stored) {
    if (!chunks_) {
        // With a header of 133 bytes and pieces of 100, the first piece goes whole into start_, 33
        // bytes of the second complete it, and the other 67 go on to the decoder.
        const std::size_t missing = kEncryptedHeaderBytes - start_.size();
        start_.append(stored.substr(0, missing));
        stored.remove_prefix(std::min(missing, stored.size()));
        if (start_.size() < kEncryptedHeaderBytes) {
            return true;
        }
        // The caller must stop after false: start_ stays full, so another call would open the
        // header again, key derivation included.
        if (!Open()) {
            return false;
        }
    }
    chunks_->Feed(stored, [this](std::string_view plain) { Take(plain); });
    return true;
}

bool EncryptedTextReader::Open() {
    OpenedHeader header = known_ ? OpenEncryptedHeader(start_, known_)
                                 : OpenEncryptedHeader(start_, password_, floor_);
    read_.opening = header.opening;
    if (header.opening != EncryptedOpening::Opened) {
        return false;
    }
    read_.content = header.header->content;
    read_.key = std::move(header.key);
    chunks_ = std::make_unique<EncryptedFileDecoder>(*header.header, *read_.key);
    return true;
}

void EncryptedTextReader::Take(std::string_view plain) {
    if (read_.content == EncryptedContent::Text) {
        take_(plain);
        return;
    }
    copy_.FeedPiece(plain);
    take_(copy_.Decoded());
    copy_.DropDecoded();
}

EncryptedTextRead EncryptedTextReader::Finish() {
    if (!chunks_) {
        return read_;  // too short for a header, or it could not be opened
    }
    // Comes before FeedLastPiece because it can still hand a last chunk to copy_ through Take.
    read_.chunkFailure = chunks_->Finish([this](std::string_view plain) { Take(plain); });
    if (read_.content == EncryptedContent::Base64File) {
        copy_.FeedLastPiece();
        const DecodedFile rest = copy_.TakeResult();
        take_(rest.bytes);
        read_.copyFailedLine = rest.failedLine;
        read_.copyFailedColumn = rest.failedColumn;
    }
    return read_;
}

Result<EncryptedTextRead> ReadEncryptedText(const std::filesystem::path& file,
                                            std::string_view passwordCp1251, KeyCosts floor,
                                            const PlainSink& take) {
    EncryptedTextReader reader(passwordCp1251, floor, take);
    const auto feed = [&reader](std::string_view piece) { return reader.Feed(piece); };
    // A failed chunk is no error here: it is told in the value returned, when take already has the
    // text before it. Complete() does not look at opening, so callers check both.
    if (const Result<void> read = ReadFileInPieces(file, kReadPieceBytes, feed); !read) {
        return read.Error();
    }
    return reader.Finish();
}

}  // namespace plendra
