#pragma once

#include "storage/database_file.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The encrypted form of a user database file:
//   the signature (8 bytes), a plain header (format version, key derivation Argon2id, cipher
//   XChaCha20-Poly1305 secretstream, what the chunks hold, Argon2id's time and memory costs and
//   salt, the stream header, the size of a chunk), the header's SHA-256 and its HMAC-SHA256
//   under a subkey of the user's key; then the chunks, encrypted, the last one marked final.
// The chunks hold the bytes the Base64 form encodes (the text, CP1251, CR LF after every line);
// a kept copy of a file of the Base64 form (a backup, a damaged file) holds that file's bytes
// as they were, so that reading it still shows where it stops.
// A file of the Base64 form never begins with the signature: the program writes only the Base64
// alphabet and CR LF, and a file that did begin so would decode to at most three bytes (after
// the first byte, outside the alphabet, "PLEN" and then "DR", a group cut short by its line's
// end), never to a text with a header.
inline constexpr std::string_view kEncryptedSignature{"\x89PLENDR\n", 8};
inline constexpr std::uint16_t kEncryptedFormatVersion = 1;
// Plain bytes in every chunk but the last.
inline constexpr std::uint32_t kEncryptedChunkBytes = 64 * 1024;

inline constexpr std::size_t kEncryptedSaltBytes = 16;
inline constexpr std::size_t kEncryptedStreamHeaderBytes = 24;
// The fields, up to the salt (which with the costs names the key), and then all of them.
inline constexpr std::size_t kEncryptedKeyFieldsEnd = 41;
inline constexpr std::size_t kEncryptedHeaderFieldBytes = 69;
// Everything before the first chunk: the fields, their SHA-256 and their MAC.
inline constexpr std::size_t kEncryptedHeaderBytes = kEncryptedHeaderFieldBytes + 32 + 32;
// What encryption adds to every chunk.
inline constexpr std::size_t kEncryptedChunkOverhead = 17;

// What the chunks of a file hold.
enum class EncryptedContent : std::uint8_t {
    Text = 0,        // the database text's bytes
    Base64File = 1,  // a whole file of the Base64 form, byte for byte
};

// Argon2id's costs: passes over memory and memory in bytes.
struct KeyCosts {
    std::uint32_t timeCost = 0;
    std::uint64_t memoryBytes = 0;

    friend bool operator==(const KeyCosts&, const KeyCosts&) = default;
};

// New keys: about a quarter of a second on a current desktop.
inline constexpr KeyCosts kDefaultKeyCosts{2, 256ull << 20};
// The costs a stored header may hold: below the floor the key protects too little, above the
// ceiling a login would take minutes or exhaust memory. Tests lower the floor for cheap keys.
inline constexpr KeyCosts kKeyCostFloor{1, 64ull << 20};
inline constexpr KeyCosts kKeyCostCeiling{16, 4ull << 30};
// The smallest costs the library takes: the floor tests pass.
inline constexpr KeyCosts kLowestKeyCosts{1, 8 * 1024};

// True when the file's first bytes are the signature of the encrypted form.
bool IsEncryptedDatabaseFile(std::string_view fileBytes);

// The user's key, derived from the password, in memory the system never swaps out and wipes
// when freed. Not copyable: there is one key per login.
class DatabaseKey {
  public:
    // Derives the key of the password for the salt and costs of a header; a failure when the
    // memory the costs ask for cannot be had.
    static Result<DatabaseKey> Derive(std::string_view passwordCp1251,
                                      const std::array<unsigned char, kEncryptedSaltBytes>& salt,
                                      KeyCosts costs);
    // A key with a fresh random salt, for a file that is to be encrypted from now on.
    static Result<DatabaseKey> DeriveNew(std::string_view passwordCp1251,
                                         KeyCosts costs = kDefaultKeyCosts);

    DatabaseKey(DatabaseKey&& other) noexcept;
    DatabaseKey& operator=(DatabaseKey&& other) noexcept;
    DatabaseKey(const DatabaseKey&) = delete;
    DatabaseKey& operator=(const DatabaseKey&) = delete;
    ~DatabaseKey();

    const std::array<unsigned char, kEncryptedSaltBytes>& Salt() const { return salt_; }
    KeyCosts Costs() const { return costs_; }
    // The subkeys of the header's MAC and of the chunks' stream (32 bytes each).
    const unsigned char* HeaderKey() const;
    const unsigned char* StreamKey() const;

  private:
    DatabaseKey() = default;

    unsigned char* keys_ = nullptr;  // header key, then stream key, in guarded memory
    std::array<unsigned char, kEncryptedSaltBytes> salt_{};
    KeyCosts costs_{};
};

// The plain header of an encrypted file, once its SHA-256 has been checked.
struct EncryptedHeader {
    EncryptedContent content = EncryptedContent::Text;
    KeyCosts costs;
    std::array<unsigned char, kEncryptedSaltBytes> salt{};
    std::array<unsigned char, kEncryptedStreamHeaderBytes> streamHeader{};
    std::uint32_t chunkBytes = 0;
    std::string bytes;  // the header as stored, MAC included
};

// Reads the header at the start of a file that begins with the signature (only its first
// kEncryptedHeaderBytes are looked at). A short header, a SHA-256 that does not match, an
// unknown version, derivation, cipher or content, a chunk size of 0 or costs outside
// [floor, kKeyCostCeiling] give std::nullopt: the file is damaged, and nothing is derived.
std::optional<EncryptedHeader> ReadEncryptedHeader(std::string_view fileStart,
                                                   KeyCosts floor = kKeyCostFloor);

// Whether the header's MAC is that of key: false means the key was made from another password.
bool HeaderMacMatches(const EncryptedHeader& header, const DatabaseKey& key);

// How the chunks after a header lie: without the key only their sizes can be checked.
struct ChunkLayout {
    std::size_t chunks = 0;  // the number of chunks, the last one included
    bool ok = true;          // false when the last chunk is too short to hold a chunk
};
// The layout of chunkFileBytes stored bytes after the header.
ChunkLayout CheckChunkLayout(const EncryptedHeader& header, std::uint64_t chunkFileBytes);

// Where reading the chunks stopped early: the chunk counted from 1 and its stored bytes,
// counted from 1 in the file (from == to past the end when the final chunk is missing).
struct ChunkFailure {
    std::size_t chunk = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    bool finalMissing = false;  // every chunk read, but none was marked final
    bool afterFinal = false;    // bytes after the final chunk (the chunk "after" it)
};

struct DecryptedFile {
    std::string bytes;  // the plain bytes of every chunk that could be read, in order
    bool ok = true;     // false when a chunk failed its tag or the final chunk is missing
    ChunkFailure failure;
};

// Where plain bytes go, a chunk at a time; they are wiped once take returns.
using PlainSink = std::function<void(std::string_view)>;

// Decrypts the chunks after a header whose MAC matched key, from the file's stored bytes given
// in pieces of any size. Reading ends at the first chunk that fails its tag, at a chunk that is
// shorter than the others without being final, or with bytes after the final chunk; the plain
// bytes of a chunk are handed over only once it passed.
class EncryptedFileDecoder {
  public:
    EncryptedFileDecoder(const EncryptedHeader& header, const DatabaseKey& key);
    EncryptedFileDecoder(const EncryptedFileDecoder&) = delete;
    EncryptedFileDecoder& operator=(const EncryptedFileDecoder&) = delete;
    ~EncryptedFileDecoder();

    // The stored bytes after those fed before.
    void Feed(std::string_view stored, const PlainSink& take);
    // After the last piece: decrypts the chunk the file ends with; the failure, if any.
    std::optional<ChunkFailure> Finish(const PlainSink& take);
    // True once reading has failed; bytes after the final chunk are still counted to the end.
    bool Failed() const { return failure_.has_value(); }

  private:
    void Pull(std::string_view sealed, const PlainSink& take);
    void Fail(std::size_t storedBytes);

    std::string header_;
    std::size_t sealedChunk_;
    unsigned char* state_ = nullptr;  // the stream's state, in guarded memory
    std::string held_;                // the stored bytes of a chunk not yet whole
    std::string plain_;               // the plain bytes of the last chunk, wiped after use
    std::size_t chunk_ = 0;           // chunks read so far
    std::size_t at_ = 0;              // stored bytes of the chunks read so far
    bool finalRead_ = false;
    std::optional<ChunkFailure> failure_;
};

// EncryptedFileDecoder over all the stored bytes after a header at once.
DecryptedFile DecryptChunks(const EncryptedHeader& header, std::string_view chunkFileBytes,
                            const DatabaseKey& key);

// Writes the encrypted form of bytes given in pieces: the header with a fresh stream header,
// then a chunk each time chunkBytes plain bytes are there, the final chunk on Finish. The plain
// bytes are never held whole.
class EncryptedFileEncoder {
  public:
    EncryptedFileEncoder(const DatabaseKey& key, ByteSink sink,
                         std::uint32_t chunkBytes = kEncryptedChunkBytes,
                         EncryptedContent content = EncryptedContent::Text);
    EncryptedFileEncoder(const EncryptedFileEncoder&) = delete;
    EncryptedFileEncoder& operator=(const EncryptedFileEncoder&) = delete;
    ~EncryptedFileEncoder();

    void Add(std::string_view bytes);
    // Encrypts what is left as the final chunk; false when the sink refused any of it.
    bool Finish();

  private:
    void Push(const unsigned char* plain, std::size_t size, bool final);

    ByteSink sink_;
    std::uint32_t chunkBytes_;
    std::string header_;
    std::string plain_;  // bytes of the chunk not yet whole, wiped as they go
    std::string sealed_;
    unsigned char* state_ = nullptr;  // the stream's state, in guarded memory
    bool first_ = true;
    bool ok_ = true;
};

// Encrypts the database text's lines, CR LF after each, into sink; false when the sink refused.
bool WriteEncryptedText(const DatabaseText& text, const DatabaseKey& key, const ByteSink& sink);

// The encrypted form of bytes in one string (kept copies, tests and small files).
std::string EncryptDatabaseBytes(std::string_view bytes, const DatabaseKey& key,
                                 std::uint32_t chunkBytes = kEncryptedChunkBytes,
                                 EncryptedContent content = EncryptedContent::Text);

}  // namespace plendra
