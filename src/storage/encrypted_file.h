#pragma once

#include "storage/database_file.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The encrypted form of a user database file:
//   the signature (8 bytes), a plain header (format version, key derivation Argon2id with its
//   time and memory costs and salt, the cipher XChaCha20-Poly1305 secretstream with its stream
//   header, the size of a chunk), the header's SHA-256 and its HMAC-SHA256 under a subkey of the
//   user's key; then the bytes the Base64 form encodes (the text, CP1251, CR LF after every
//   line), encrypted in chunks of the stated size, the last one marked final.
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
// Everything before the first chunk: the fields, their SHA-256 and their MAC.
inline constexpr std::size_t kEncryptedHeaderFieldBytes = 68;
inline constexpr std::size_t kEncryptedHeaderBytes = kEncryptedHeaderFieldBytes + 32 + 32;
// What encryption adds to every chunk.
inline constexpr std::size_t kEncryptedChunkOverhead = 17;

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
    // Derives the key of the password for the salt and costs of a header.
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
    KeyCosts costs;
    std::array<unsigned char, kEncryptedSaltBytes> salt{};
    std::array<unsigned char, kEncryptedStreamHeaderBytes> streamHeader{};
    std::uint32_t chunkBytes = 0;
    std::string_view bytes;   // the header as stored, MAC included
    std::string_view chunks;  // everything after it
};

// Reads the header of a file that begins with the signature. A short header, a SHA-256 that
// does not match, an unknown version, derivation or cipher, a chunk size of 0 or costs outside
// [floor, kKeyCostCeiling] give std::nullopt: the file is damaged, and nothing is derived.
std::optional<EncryptedHeader> ReadEncryptedHeader(std::string_view fileBytes,
                                                   KeyCosts floor = kKeyCostFloor);

// Whether the header's MAC is that of key: false means the key was made from another password.
bool HeaderMacMatches(const EncryptedHeader& header, const DatabaseKey& key);

// How the chunks after a header lie: without the key only their sizes can be checked.
struct ChunkLayout {
    std::size_t chunks = 0;  // the number of chunks, the last one included
    bool ok = true;          // false when the last chunk is too short to hold a chunk
};
ChunkLayout CheckChunkLayout(const EncryptedHeader& header);

struct DecryptedFile {
    std::string bytes;  // the plain bytes of every chunk that could be read, in order
    bool ok = true;     // false when a chunk failed its tag or the final chunk is missing
    // Where reading stopped when !ok: the chunk counted from 1 and its stored bytes, counted
    // from 1 in the file.
    std::size_t failedChunk = 0;
    std::size_t failedFrom = 0;
    std::size_t failedTo = 0;
    bool finalMissing = false;  // every chunk read, but none was marked final
};

// Decrypts the chunks after a header whose MAC matched key.
DecryptedFile DecryptChunks(const EncryptedHeader& header, const DatabaseKey& key);

// Writes the encrypted form of bytes given in pieces: the header with a fresh stream header,
// then a chunk each time chunkBytes plain bytes are there, the final chunk on Finish. The plain
// bytes are never held whole.
class EncryptedFileEncoder {
  public:
    EncryptedFileEncoder(const DatabaseKey& key, ByteSink sink,
                         std::uint32_t chunkBytes = kEncryptedChunkBytes);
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

// The encrypted form of bytes in one string (tests and small files).
std::string EncryptDatabaseBytes(std::string_view bytes, const DatabaseKey& key,
                                 std::uint32_t chunkBytes = kEncryptedChunkBytes);

}  // namespace plendra
