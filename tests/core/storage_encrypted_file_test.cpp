/*
 * Puts the encrypted database form through writing, reading back and damage. Text becomes a header
 * followed by sealed chunks; Open goes the other way, reading the header, deriving a key from the
 * salt and costs found there, matching the header MAC and then decrypting the chunks. It stops at
 * the first step that fails, so a test can tell from the result how far reading got. Most tests
 * use tiny chunks, which puts chunk borders within a few hundred bytes and lets loops visit each
 * byte of a file.
 */
#include "storage/database_file.h"
#include "storage/encrypted_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace plendra {
namespace {

// Keys as cheap as the library allows; the header then holds these costs, which only a
// lowered floor accepts.
DatabaseKey CheapKey(std::string_view password) {
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed derivation is
    // recorded here and the call to Value still follows.
    Result<DatabaseKey> key = DatabaseKey::DeriveNew(password, kLowestKeyCosts);
    EXPECT_TRUE(key.Ok());
    return std::move(key).Value();
}

// The fixed seed keeps a failure repeatable: the same size and seed give the same bytes on each
// run with a given standard library.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    // The distribution is over int because the standard does not define it for char types; the
    // cast below brings the value back to one byte.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

// The defaults mean "not reached": after a refused header or a MAC mismatch, decrypted is still
// empty.
struct Opened {
    bool headerRead = false;
    bool macMatched = false;
    DecryptedFile decrypted;
};

// Takes a password and not a key, so a pass shows that the file itself carries the salt and costs
// needed to derive the key again.
Opened Open(std::string_view file, std::string_view password) {
    Opened opened;
    const std::optional<EncryptedHeader> header = ReadEncryptedHeader(file, kLowestKeyCosts);
    opened.headerRead = header.has_value();
    if (!header) {
        return opened;
    }
    Result<DatabaseKey> key = DatabaseKey::Derive(password, header->salt, header->costs);
    EXPECT_TRUE(key.Ok());
    opened.macMatched = HeaderMacMatches(*header, *key);
    // Chunks are decrypted only under a key that the header has confirmed; they start right after
    // the fixed-size header.
    if (opened.macMatched) {
        opened.decrypted = DecryptChunks(*header, file.substr(kEncryptedHeaderBytes), *key);
    }
    return opened;
}

// Given to the writing side only. DecryptChunks receives no chunk size, so it has to come from the
// header.
constexpr std::uint32_t kSmallChunk = 64;

TEST(EncryptedFile, RoundTripsTextsOfEveryLengthAroundTheChunkSize) {
    const DatabaseKey key = CheapKey("пароль");
    // The sizes sit on both sides of one and two chunks, with the empty text as the smallest case.
    for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 128u, 129u, 1000u}) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        const std::string file = EncryptDatabaseBytes(bytes, key, kSmallChunk);
        EXPECT_TRUE(IsEncryptedDatabaseFile(file));
        const ChunkLayout layout = CheckChunkLayout(*ReadEncryptedHeader(file, kLowestKeyCosts),
                                                    file.size() - kEncryptedHeaderBytes);
        EXPECT_TRUE(layout.ok);
        // Rounds up, but never below one chunk: 0 bytes give 0 + 1 = 1, 64 give 1 + 0 = 1, 65 give
        // 1 + 1 = 2, and 1000 give 15 + 1 = 16. A text that fills its last chunk gets no empty
        // chunk after it.
        EXPECT_EQ(layout.chunks, size / kSmallChunk + (size % kSmallChunk != 0 || size == 0));
        const Opened opened = Open(file, "пароль");
        ASSERT_TRUE(opened.macMatched);
        EXPECT_TRUE(opened.decrypted.ok);
        EXPECT_EQ(opened.decrypted.bytes, bytes);
    }
}

TEST(EncryptedFile, PiecesOfAnySizeGiveTheSameChunks) {
    const DatabaseKey key = CheapKey("p");
    const std::string bytes = RandomBytes(700, 3);
    // Pieces far below a chunk, exactly one chunk, one byte more, and the whole text at once.
    for (const std::size_t piece : {1u, 7u, 64u, 65u, 700u}) {
        std::string file;
        EncryptedFileEncoder encoder(
            key,
            [&file](std::string_view out) {
                file.append(out);
                return true;
            },
            kSmallChunk);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            encoder.Add(std::string_view(bytes).substr(at, piece));
        }
        // Finish must come before the file is used: until then the encoder cannot know which chunk
        // is the last.
        ASSERT_TRUE(encoder.Finish());
        // 700 bytes are ten chunks of 64 and one of 60, so the overhead is counted 11 times
        // whatever the piece size.
        EXPECT_EQ(file.size(), kEncryptedHeaderBytes + 700 + 11 * kEncryptedChunkOverhead);
        EXPECT_EQ(Open(file, "p").decrypted.bytes, bytes);

        // Read back in pieces of the same size, a whole chunk is handed over at a time.
        const std::optional<EncryptedHeader> header = ReadEncryptedHeader(file, kLowestKeyCosts);
        EncryptedFileDecoder decoder(*header, key);
        std::string plain;
        const PlainSink take = [&plain](std::string_view chunk) {
            // Checked before the append, so plain.size() is where this chunk starts. Only the
            // chunk starting at 640, the 60-byte last one, may be shorter than 64.
            EXPECT_TRUE(chunk.size() == kSmallChunk || plain.size() == 640);
            plain.append(chunk);
        };
        for (std::size_t at = kEncryptedHeaderBytes; at < file.size(); at += piece) {
            decoder.Feed(std::string_view(file).substr(at, piece), take);
        }
        // Finish gets the sink too, since nothing but the end of the input shows that a short last
        // chunk is complete. An empty result means no failure.
        EXPECT_FALSE(decoder.Finish(take).has_value());
        EXPECT_EQ(plain, bytes);
    }
}

// Failure positions count file bytes from 1 and include both ends. Chunk 2 begins at offset
// second, so its bytes are second + 1 to second + sealed. A file ending right after chunk 2
// reports chunk 3 as missing, with both positions one past the last byte.
TEST(EncryptedFile, AFailureNamesTheChunkAndItsStoredBytes) {
    const std::string file = EncryptDatabaseBytes(RandomBytes(200, 7), CheapKey("p"), kSmallChunk);
    const std::size_t sealed = kSmallChunk + kEncryptedChunkOverhead;
    const std::size_t second = kEncryptedHeaderBytes + sealed;  // where chunk 2 starts, from 0
    struct Case {
        std::string file;
        ChunkFailure failure;
    };
    std::string flipped = file;
    // One bit inside chunk 2 is changed, yet the range expected below is the whole chunk: a failed
    // tag does not tell which byte is wrong.
    flipped[second + 5] ^= 1;
    // 128 bytes fill two chunks exactly, so bytes added behind them cannot join the final chunk
    // and are reported as chunk 3.
    const std::string whole = EncryptDatabaseBytes(RandomBytes(128, 7), CheapKey("p"), kSmallChunk);
    const Case cases[] = {
        {flipped, {2, second + 1, second + sealed, false}},
        // Cut inside chunk 2, and right after it.
        {file.substr(0, second + 30), {2, second + 1, second + 30, false}},
        {file.substr(0, second + sealed), {3, second + sealed + 1, second + sealed + 1, true}},
        // Bytes after a final chunk of full size, counted to the end.
        {whole + std::string(20, 'x'), {3, whole.size() + 1, whole.size() + 20, false, true}},
    };
    for (const Case& c : cases) {
        const DecryptedFile decrypted = Open(c.file, "p").decrypted;
        EXPECT_FALSE(decrypted.ok);
        EXPECT_EQ(decrypted.failure.chunk, c.failure.chunk) << c.file.size();
        EXPECT_EQ(decrypted.failure.from, c.failure.from) << c.file.size();
        EXPECT_EQ(decrypted.failure.to, c.failure.to) << c.file.size();
        EXPECT_EQ(decrypted.failure.finalMissing, c.failure.finalMissing) << c.file.size();
        EXPECT_EQ(decrypted.failure.afterFinal, c.failure.afterFinal) << c.file.size();
    }
}

TEST(EncryptedFile, EverySaveHasAFreshStreamAndTheSameKeyReadsIt) {
    const DatabaseKey key = CheapKey("p");
    const std::string first = EncryptDatabaseBytes("text", key);
    const std::string second = EncryptDatabaseBytes("text", key);
    // The text and key are equal, so the difference comes from what is made anew for each
    // encryption.
    EXPECT_NE(first, second);
    // The same costs and salt.
    EXPECT_EQ(first.substr(0, kEncryptedKeyFieldsEnd), second.substr(0, kEncryptedKeyFieldsEnd));
    EXPECT_EQ(Open(second, "p").decrypted.bytes, "text");
}

TEST(EncryptedFile, AnotherPasswordFailsTheMacAndDecryptsNothing) {
    const std::string file = EncryptDatabaseBytes("secret", CheapKey("right"));
    const Opened opened = Open(file, "wrong");
    // Reading the header needs no password, so it succeeds; the password first matters at the MAC.
    EXPECT_TRUE(opened.headerRead);
    EXPECT_FALSE(opened.macMatched);
    EXPECT_TRUE(opened.decrypted.bytes.empty());
}

TEST(EncryptedFile, AFlippedBitAnywhereIsFound) {
    const std::string bytes = RandomBytes(200, 11);  // chunks of 64, 64, 64 and 8
    const std::string file = EncryptDatabaseBytes(bytes, CheapKey("p"), kSmallChunk);
    const std::size_t sealed = kSmallChunk + kEncryptedChunkOverhead;
    // The offset decides which check must notice: the header's own hash, then the MAC, then the
    // tag of the chunk hit.
    for (std::size_t at = 0; at < file.size(); ++at) {
        std::string damaged = file;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        const Opened opened = Open(damaged, "p");
        if (at < kEncryptedHeaderFieldBytes + 32) {
            // The fields and their hash: the header itself is damaged.
            EXPECT_FALSE(opened.headerRead) << at;
        } else if (at < kEncryptedHeaderBytes) {
            EXPECT_TRUE(opened.headerRead) << at;
            EXPECT_FALSE(opened.macMatched) << at;
        } else {
            ASSERT_TRUE(opened.macMatched) << at;
            const DecryptedFile& decrypted = opened.decrypted;
            EXPECT_FALSE(decrypted.ok) << at;
            // Counted from 0, while the reported chunk counts from 1. A flip 3 bytes into the
            // second sealed chunk gives 1, so chunk 2 fails and the first 64 bytes of text are
            // still returned.
            const std::size_t chunk = (at - kEncryptedHeaderBytes) / sealed;
            EXPECT_EQ(decrypted.failure.chunk, chunk + 1) << at;
            EXPECT_EQ(decrypted.bytes, bytes.substr(0, chunk * kSmallChunk)) << at;
            EXPECT_LE(decrypted.failure.from, at + 1);
            EXPECT_GE(decrypted.failure.to, at + 1);
        }
    }
}

TEST(EncryptedFile, ACutFileKeepsTheWholeChunksBeforeTheCut) {
    const std::string bytes = RandomBytes(200, 5);
    const std::string file = EncryptDatabaseBytes(bytes, CheapKey("p"), kSmallChunk);
    const std::size_t sealed = kSmallChunk + kEncryptedChunkOverhead;
    // Starts at a bare header, since anything shorter is refused before the chunks are looked at.
    for (std::size_t size = kEncryptedHeaderBytes; size < file.size(); ++size) {
        const Opened opened = Open(std::string_view(file).substr(0, size), "p");
        ASSERT_TRUE(opened.macMatched) << size;
        EXPECT_FALSE(opened.decrypted.ok) << size;
        // A cut 10 bytes into the third sealed chunk gives 2, so 128 bytes of text remain.
        const std::size_t whole = (size - kEncryptedHeaderBytes) / sealed;
        EXPECT_EQ(opened.decrypted.bytes, bytes.substr(0, whole * kSmallChunk)) << size;
        // The final chunk counts as missing only when the cut falls on a chunk border, a header
        // with no chunks included. Elsewhere the last, partial chunk fails instead.
        EXPECT_EQ(opened.decrypted.failure.finalMissing,
                  (size - kEncryptedHeaderBytes) % sealed == 0)
            << size;
    }
    // A byte after the end joins the short final chunk, which then fails its tag.
    const Opened longer = Open(file + "x", "p");
    EXPECT_FALSE(longer.decrypted.ok);
    // The final chunk holds 8 bytes and has room for more, so the extra byte spoils chunk 4 and
    // only the first 192 bytes are kept.
    EXPECT_EQ(longer.decrypted.failure.chunk, 4u);
    EXPECT_EQ(longer.decrypted.bytes, bytes.substr(0, 3 * kSmallChunk));
    // After a final chunk of full size the extra byte is left over, and the text is kept.
    const std::string whole =
        EncryptDatabaseBytes(bytes.substr(0, 128), CheapKey("p"), kSmallChunk);
    const Opened trailing = Open(whole + "x", "p");
    EXPECT_FALSE(trailing.decrypted.ok);
    EXPECT_EQ(trailing.decrypted.failure.chunk, 3u);
    EXPECT_EQ(trailing.decrypted.bytes, bytes.substr(0, 128));
}

TEST(EncryptedFile, HeadersOutsideTheCostsOrFormatAreDamagedWithoutDerivingAKey) {
    const std::string file = EncryptDatabaseBytes("x", CheapKey("p"));
    // The program's own floor refuses the cheap costs the tests write.
    EXPECT_FALSE(ReadEncryptedHeader(file).has_value());
    EXPECT_TRUE(ReadEncryptedHeader(file, kLowestKeyCosts).has_value());
    // One byte short of a header is refused, which Open relies on when it cuts the header off.
    EXPECT_FALSE(ReadEncryptedHeader(file.substr(0, kEncryptedHeaderBytes - 1), kLowestKeyCosts));
    EXPECT_FALSE(ReadEncryptedHeader("plain text", kLowestKeyCosts));
}

TEST(EncryptedFile, NoFileOfTheBase64FormBeginsWithTheSignature) {
    // Whatever follows the signature, decoding stops inside its first line with at most three
    // bytes: no text of the old form could be read from a file the loader takes for the new one.
    for (const std::string rest : {"", "QUJD\r\n", "\r\nQUJD\r\n", "=\r\nQUJD"}) {
        const DecodedFile decoded = DecodeDatabaseFile(std::string(kEncryptedSignature) + rest);
        EXPECT_FALSE(decoded.ok) << rest;
        EXPECT_LE(decoded.bytes.size(), 3u) << rest;
        EXPECT_EQ(decoded.failedLine, 1u) << rest;
    }
    // The opposite direction: Base64 output is ASCII, so an encoded file cannot start with a byte
    // such as 0x89, whatever its text begins with.
    EXPECT_FALSE(IsEncryptedDatabaseFile(EncodeDatabaseFile("\x89PLENDR\n")));
}

}  // namespace
}  // namespace plendra
