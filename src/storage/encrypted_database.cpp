#include "storage/encrypted_database.h"

#include "storage/database_file.h"
#include "storage/line_file.h"

#include <fstream>
#include <memory>
#include <string>

namespace plendra {

namespace {

// Pieces of the file read and decrypted at a time, as a Base64 file is read.
constexpr std::size_t kReadPieceBytes = std::size_t(1) << 18;

}  // namespace

bool FileIsEncrypted(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char start[kEncryptedSignature.size()] = {};
    in.read(start, sizeof start);
    return in.gcount() == static_cast<std::streamsize>(sizeof start) &&
           IsEncryptedDatabaseFile(std::string_view(start, sizeof start));
}

Result<EncryptedFileStart> ReadEncryptedFileStart(const std::filesystem::path& file,
                                                  KeyCosts floor) {
    std::string start;
    std::uint64_t size = 0;
    const auto consume = [&](std::string_view piece) {
        size += piece.size();
        if (start.size() < kEncryptedHeaderBytes) {
            start.append(piece.substr(0, kEncryptedHeaderBytes - start.size()));
        }
        return true;
    };
    if (const Result<void> read = ReadFileInPieces(file, kReadPieceBytes, consume); !read) {
        return read.Error();
    }
    EncryptedFileStart found;
    found.header = ReadEncryptedHeader(start, floor);
    if (found.header) {
        found.chunkFileBytes = size - kEncryptedHeaderBytes;
    }
    return found;
}

OpenedHeader OpenEncryptedHeader(std::string_view fileStart, std::string_view passwordCp1251,
                                 KeyCosts floor) {
    OpenedHeader opened;
    opened.header = ReadEncryptedHeader(fileStart, floor);
    if (!opened.header) {
        return opened;
    }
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

Result<EncryptedTextRead> ReadEncryptedText(const std::filesystem::path& file,
                                            std::string_view passwordCp1251, KeyCosts floor,
                                            const PlainSink& take) {
    EncryptedTextRead read;
    std::string start;
    std::unique_ptr<EncryptedFileDecoder> chunks;
    DatabaseFileDecoder copy;
    const PlainSink plain = [&](std::string_view bytes) {
        if (read.content == EncryptedContent::Text) {
            take(bytes);
            return;
        }
        copy.FeedPiece(bytes);
        take(copy.Decoded());
        copy.DropDecoded();
    };
    // The header first: nothing is decrypted before its MAC passed. The rest of the file is read
    // to its end even after a failed chunk, so that bytes after the final chunk are counted
    // whole.
    const auto opened = [&]() -> bool {
        OpenedHeader header = OpenEncryptedHeader(start, passwordCp1251, floor);
        read.opening = header.opening;
        if (header.opening != EncryptedOpening::Opened) {
            return false;
        }
        read.content = header.header->content;
        read.key = std::move(header.key);
        chunks = std::make_unique<EncryptedFileDecoder>(*header.header, *read.key);
        return true;
    };
    const auto consume = [&](std::string_view piece) {
        if (!chunks) {
            const std::size_t missing = kEncryptedHeaderBytes - start.size();
            start.append(piece.substr(0, missing));
            piece.remove_prefix(std::min(missing, piece.size()));
            if (start.size() < kEncryptedHeaderBytes) {
                return true;
            }
            if (!opened()) {
                return false;
            }
        }
        chunks->Feed(piece, plain);
        return true;
    };
    if (const Result<void> done = ReadFileInPieces(file, kReadPieceBytes, consume); !done) {
        return done.Error();
    }
    if (!chunks) {
        return read;
    }
    read.chunkFailure = chunks->Finish(plain);
    if (read.content == EncryptedContent::Base64File) {
        copy.FeedLastPiece();
        const DecodedFile rest = copy.TakeResult();
        take(rest.bytes);
        read.copyFailedLine = rest.failedLine;
        read.copyFailedColumn = rest.failedColumn;
    }
    return read;
}

}  // namespace plendra
