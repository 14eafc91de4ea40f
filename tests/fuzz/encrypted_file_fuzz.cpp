// The encrypted form's header and chunk reader: any file is read without fault; the chunks of a
// header read in pieces of any size give what reading them at once gives; a failure lies inside
// the file; what reads whole encrypts and reads back the same; and the file reader agrees with
// both. The seeds are files of the fixed key below (password "fuzz", salt of zeros, the
// lowest costs), so that mutated chunks still meet a key that opens their header.

#include "fuzz_check.h"
#include "scratch_folder.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/encrypted_file.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace plendra;

constexpr std::string_view kPassword = "fuzz";

const DatabaseKey& FixedKey() {
    static const DatabaseKey key =
        std::move(DatabaseKey::Derive(kPassword, {}, kLowestKeyCosts)).Value();
    return key;
}

bool SameFailure(const ChunkFailure& a, const ChunkFailure& b) {
    return a.chunk == b.chunk && a.from == b.from && a.to == b.to &&
           a.finalMissing == b.finalMissing && a.afterFinal == b.afterFinal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch("encrypted-file");
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<EncryptedHeader> header = ReadEncryptedHeader(file, kLowestKeyCosts);
    if (!header) {
        return 0;
    }
    FUZZ_CHECK(IsEncryptedDatabaseFile(file));
    const std::string_view chunks = file.substr(kEncryptedHeaderBytes);
    const ChunkLayout layout = CheckChunkLayout(*header, chunks.size());
    const DatabaseKey& key = FixedKey();
    const DecryptedFile whole = DecryptChunks(*header, chunks, key);
    FUZZ_CHECK(whole.bytes.size() <= chunks.size());
    FUZZ_CHECK(!whole.ok || layout.ok);
    if (!whole.ok) {
        FUZZ_CHECK(whole.failure.from > kEncryptedHeaderBytes);
        FUZZ_CHECK(whole.failure.from <= whole.failure.to);
        FUZZ_CHECK(whole.failure.to <= size + 1);
        FUZZ_CHECK(whole.failure.chunk >= 1 && whole.failure.chunk <= layout.chunks + 1);
    }

    // In pieces of a size the input chooses.
    const std::size_t piece = chunks.empty() ? 1 : std::size_t(chunks.front()) % 97 + 1;
    EncryptedFileDecoder decoder(*header, key);
    std::string pieced;
    const PlainSink take = [&pieced](std::string_view plain) { pieced.append(plain); };
    for (std::size_t at = 0; at < chunks.size(); at += piece) {
        decoder.Feed(chunks.substr(at, piece), take);
    }
    const std::optional<ChunkFailure> failure = decoder.Finish(take);
    FUZZ_CHECK(pieced == whole.bytes);
    FUZZ_CHECK(failure.has_value() == !whole.ok);
    FUZZ_CHECK(!failure || SameFailure(*failure, whole.failure));

    if (whole.ok) {
        const std::string again =
            EncryptDatabaseBytes(whole.bytes, key, header->chunkBytes, header->content);
        const DecryptedFile back =
            DecryptChunks(*ReadEncryptedHeader(again, kLowestKeyCosts),
                          std::string_view(again).substr(kEncryptedHeaderBytes), key);
        FUZZ_CHECK(back.ok);
        FUZZ_CHECK(back.bytes == whole.bytes);
    }

    // The file reader derives the key from the header, which costs what the header says: only
    // headers of the fixed key's costs are read so.
    if (header->costs != kLowestKeyCosts) {
        return 0;
    }
    const std::filesystem::path stored = scratch.Path() / "user.tdb";
    std::ofstream(stored, std::ios::binary | std::ios::trunc)
        .write(file.data(), std::streamsize(size));
    std::string text;
    const Result<EncryptedTextRead> read =
        ReadEncryptedText(stored, kPassword, kLowestKeyCosts,
                          [&text](std::string_view bytes) { text.append(bytes); });
    FUZZ_CHECK(read.Ok());
    if (read->opening != EncryptedOpening::Opened) {
        FUZZ_CHECK(read->opening == EncryptedOpening::WrongPassword);
        FUZZ_CHECK(text.empty());
        return 0;
    }
    FUZZ_CHECK(read->chunkFailure.has_value() == !whole.ok);
    const std::string expected = header->content == EncryptedContent::Text
                                     ? whole.bytes
                                     : DecodeDatabaseFile(whole.bytes).bytes;
    FUZZ_CHECK(text == expected);
    return 0;
}
