/*
 * Reads and writes the encrypted form: a header of fixed size, then chunks sealed with libsodium's
 * secretstream. DatabaseKey turns a password into two subkeys, one for the header's MAC and one
 * for the chunks, and serves both directions. EncryptedFileEncoder writes the header when
 * constructed, seals chunks in Add and marks the last one in Finish; reading goes through
 * ReadEncryptedHeader, HeaderMacMatches and EncryptedFileDecoder in that order. Both sides must
 * agree on field order, chunk size, the final tag and the first chunk's additional data. The
 * decoder's Finish is what notices a missing end.
 */
#include "storage/encrypted_file.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace plendra {

namespace {

// Stored in the header and compared on reading, so a changed number makes files already written
// unreadable.
constexpr std::uint8_t kKdfArgon2id = 1;
constexpr std::uint8_t kCipherSecretstream = 1;
constexpr std::size_t kSubkeyBytes = 32;
// The context and the ids all feed the derivation: two ids give two independent keys from one
// master, and altering any of these values gives keys that no longer open existing files.
constexpr char kSubkeyContext[crypto_kdf_CONTEXTBYTES] = {'P', 'l', 'n', 'd', 'r', 'D', 'B', '1'};
constexpr std::uint64_t kHeaderSubkeyId = 1;
constexpr std::uint64_t kStreamSubkeyId = 2;

// The sizes are part of the file format; the build stops if the library's constants differ from
// them.
static_assert(kEncryptedSaltBytes == crypto_pwhash_SALTBYTES);
static_assert(kEncryptedStreamHeaderBytes == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kEncryptedChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(kSubkeyBytes == crypto_secretstream_xchacha20poly1305_KEYBYTES);

// Where each field of the header lies.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kKdfAt = 10;
constexpr std::size_t kCipherAt = 11;
constexpr std::size_t kContentAt = 12;
// Each offset is the one before plus that field's width: the 4 bytes of time cost at 13 end at 17,
// the 8 of memory at 25, the 16 of salt at 41. The encoder appends the fields in this order
// without using the offsets, so the two must change together.
constexpr std::size_t kTimeCostAt = 13;
constexpr std::size_t kMemoryAt = 17;
constexpr std::size_t kSaltAt = 25;
constexpr std::size_t kStreamHeaderAt = 41;
constexpr std::size_t kChunkBytesAt = 65;
static_assert(kStreamHeaderAt == kEncryptedKeyFieldsEnd);
// 69 bytes of fields, 32 of hash and 32 of MAC make the 133 bytes of the header.
constexpr std::size_t kHashAt = kEncryptedHeaderFieldBytes;
constexpr std::size_t kMacAt = kHashAt + crypto_hash_sha256_BYTES;
static_assert(kChunkBytesAt + 4 == kEncryptedHeaderFieldBytes);
static_assert(kMacAt + crypto_auth_hmacsha256_BYTES == kEncryptedHeaderBytes);

// The library's set-up, once per process; it only fails when the system has no random source.
void InitialiseSodium() {
    // sodium_init gives 1 when the library is already set up, hence >= 0. A failure stays in the
    // static, so later calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::bad_alloc();
    }
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

template <typename T>
T ReadLittleEndian(std::string_view bytes, std::size_t at) {
    T value = 0;
    for (std::size_t i = sizeof(T); i > 0; --i) {
        // Runs from the last byte to the first: the bytes 02 01 give 0x01, then 0x0102. Without
        // the cast to unsigned char a byte of 0x80 or more could count as negative and set all the
        // higher bits.
        value = static_cast<T>(value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

// The calls spell T out because it fixes how many bytes the field takes: a uint16_t of 0x0102 goes
// out as 02 01.
template <typename T>
void AppendLittleEndian(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Both ends are included. The ceiling counts as much as the floor, since the costs come from the
// file and decide how much time and memory Derive asks for.
bool CostsWithin(KeyCosts costs, KeyCosts floor) {
    return costs.timeCost >= floor.timeCost && costs.timeCost <= kKeyCostCeiling.timeCost &&
           costs.memoryBytes >= floor.memoryBytes &&
           costs.memoryBytes <= kKeyCostCeiling.memoryBytes;
}

void HeaderMac(std::string_view headerUpToMac, const DatabaseKey& key,
               unsigned char mac[crypto_auth_hmacsha256_BYTES]) {
    crypto_auth_hmacsha256(mac, Bytes(headerUpToMac), headerUpToMac.size(), key.HeaderKey());
}

}  // namespace

bool IsEncryptedDatabaseFile(std::string_view fileBytes) {
    // substr stops at the end of the input, so an input shorter than the signature compares
    // unequal.
    return fileBytes.substr(0, kEncryptedSignature.size()) == kEncryptedSignature;
}

Result<DatabaseKey> DatabaseKey::Derive(std::string_view passwordCp1251,
                                        const std::array<unsigned char, kEncryptedSaltBytes>& salt,
                                        KeyCosts costs) {
    InitialiseSodium();
    DatabaseKey key;
    key.salt_ = salt;
    key.costs_ = costs;
    // One block for both subkeys: the header's in the first 32 bytes, the stream's in the next 32.
    key.keys_ = static_cast<unsigned char*>(sodium_malloc(2 * kSubkeyBytes));
    unsigned char* master = static_cast<unsigned char*>(sodium_malloc(crypto_kdf_KEYBYTES));
    if (key.keys_ == nullptr || master == nullptr) {
        // If only master failed, the destructor of key frees keys_ as the exception leaves;
        // sodium_free accepts null.
        sodium_free(master);
        throw std::bad_alloc();
    }
    const int derived = crypto_pwhash(
        master, crypto_kdf_KEYBYTES, passwordCp1251.data(), passwordCp1251.size(), salt.data(),
        costs.timeCost, static_cast<std::size_t>(costs.memoryBytes), crypto_pwhash_ALG_ARGON2ID13);
    // Returned as a Result, not thrown, which lets OpenEncryptedHeader answer NoMemory.
    if (derived != 0) {
        sodium_free(master);
        return Failure("Не хватает памяти для ключа шифрования.");
    }
    crypto_kdf_derive_from_key(key.keys_, kSubkeyBytes, kHeaderSubkeyId, kSubkeyContext, master);
    crypto_kdf_derive_from_key(key.keys_ + kSubkeyBytes, kSubkeyBytes, kStreamSubkeyId,
                               kSubkeyContext, master);
    sodium_free(master);
    return key;
}

Result<DatabaseKey> DatabaseKey::DeriveNew(std::string_view passwordCp1251, KeyCosts costs) {
    InitialiseSodium();
    // A random salt for each new key makes the same password give different keys.
    std::array<unsigned char, kEncryptedSaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    return Derive(passwordCp1251, salt, costs);
}

// Taking the pointer out of other keeps two destructors from freeing one block. A moved-from key
// still has its salt and costs but no key bytes, so HeaderKey and StreamKey must not be used on
// it.
DatabaseKey::DatabaseKey(DatabaseKey&& other) noexcept
    : keys_(std::exchange(other.keys_, nullptr)), salt_(other.salt_), costs_(other.costs_) {}

DatabaseKey& DatabaseKey::operator=(DatabaseKey&& other) noexcept {
    if (this != &other) {
        sodium_free(keys_);
        keys_ = std::exchange(other.keys_, nullptr);
        salt_ = other.salt_;
        costs_ = other.costs_;
    }
    return *this;
}

DatabaseKey::~DatabaseKey() {
    sodium_free(keys_);  // wipes before it frees
}

const unsigned char* DatabaseKey::HeaderKey() const {
    return keys_;
}

const unsigned char* DatabaseKey::StreamKey() const {
    return keys_ + kSubkeyBytes;
}

std::optional<EncryptedHeader> ReadEncryptedHeader(std::string_view fileStart, KeyCosts floor) {
    InitialiseSodium();
    if (fileStart.size() < kEncryptedHeaderBytes || !IsEncryptedDatabaseFile(fileStart)) {
        return std::nullopt;
    }
    unsigned char hash[crypto_hash_sha256_BYTES];
    // The hash needs no key, so damage is found before the slow derivation and is not taken for a
    // wrong password.
    crypto_hash_sha256(hash, Bytes(fileStart), kEncryptedHeaderFieldBytes);
    if (std::memcmp(hash, fileStart.data() + kHashAt, sizeof hash) != 0) {
        return std::nullopt;
    }
    EncryptedHeader header;
    const auto content = static_cast<std::uint8_t>(fileStart[kContentAt]);
    header.costs.timeCost = ReadLittleEndian<std::uint32_t>(fileStart, kTimeCostAt);
    header.costs.memoryBytes = ReadLittleEndian<std::uint64_t>(fileStart, kMemoryAt);
    header.chunkBytes = ReadLittleEndian<std::uint32_t>(fileStart, kChunkBytesAt);
    // content is checked while still a number, so that the cast below gives only known kinds; a
    // new kind numbered above Base64File is refused until this bound is raised.
    if (ReadLittleEndian<std::uint16_t>(fileStart, kVersionAt) != kEncryptedFormatVersion ||
        static_cast<std::uint8_t>(fileStart[kKdfAt]) != kKdfArgon2id ||
        static_cast<std::uint8_t>(fileStart[kCipherAt]) != kCipherSecretstream ||
        content > static_cast<std::uint8_t>(EncryptedContent::Base64File) ||
        header.chunkBytes == 0 || !CostsWithin(header.costs, floor)) {
        return std::nullopt;
    }
    header.content = static_cast<EncryptedContent>(content);
    std::memcpy(header.salt.data(), fileStart.data() + kSaltAt, header.salt.size());
    std::memcpy(header.streamHeader.data(), fileStart.data() + kStreamHeaderAt,
                header.streamHeader.size());
    header.bytes = fileStart.substr(0, kEncryptedHeaderBytes);
    return header;
}

bool HeaderMacMatches(const EncryptedHeader& header, const DatabaseKey& key) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    // The MAC covers the first 101 bytes, the hash included. sodium_memcmp takes the same time
    // wherever the bytes differ.
    HeaderMac(std::string_view(header.bytes).substr(0, kMacAt), key, mac);
    return sodium_memcmp(mac, header.bytes.data() + kMacAt, sizeof mac) == 0;
}

ChunkLayout CheckChunkLayout(const EncryptedHeader& header, std::uint64_t chunkFileBytes) {
    const std::uint64_t sealedChunk = std::uint64_t{header.chunkBytes} + kEncryptedChunkOverhead;
    ChunkLayout layout;
    // Rounds up. With 100 plain bytes to a chunk, a sealed one takes 117: a length of 137 makes 2
    // chunks and passes, as the 20 bytes left cover the overhead of 17; 127 also makes 2 but fails
    // with 10 left.
    layout.chunks = std::size_t(chunkFileBytes / sealedChunk + (chunkFileBytes % sealedChunk != 0));
    // The last chunk may be short (even empty of plain bytes) but always has its overhead; a
    // file cut right after a whole chunk still lacks the final one, which only the key shows.
    layout.ok = chunkFileBytes != 0 && (chunkFileBytes % sealedChunk == 0 ||
                                        chunkFileBytes % sealedChunk >= kEncryptedChunkOverhead);
    return layout;
}

EncryptedFileDecoder::EncryptedFileDecoder(const EncryptedHeader& header, const DatabaseKey& key)
    : header_(header.bytes),
      sealedChunk_(std::size_t{header.chunkBytes} + kEncryptedChunkOverhead) {
    InitialiseSodium();
    // The state holds key material, so it lies in the library's guarded memory, which sodium_free
    // wipes.
    state_ = static_cast<unsigned char*>(
        sodium_malloc(sizeof(crypto_secretstream_xchacha20poly1305_state)));
    if (state_ == nullptr) {
        throw std::bad_alloc();
    }
    // Never fails: any 24 bytes make a stream header; a wrong one fails the first chunk.
    crypto_secretstream_xchacha20poly1305_init_pull(
        reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state_),
        header.streamHeader.data(), key.StreamKey());
}

EncryptedFileDecoder::~EncryptedFileDecoder() {
    sodium_memzero(plain_.data(), plain_.size());
    sodium_free(state_);
}

void EncryptedFileDecoder::Feed(std::string_view stored, const PlainSink& take) {
    if (failure_) {
        if (finalRead_) {
            failure_->to += stored.size();  // the bytes after the final chunk run to the end
        }
        return;
    }
    while (!stored.empty() && !failure_) {
        if (finalRead_) {
            // Bytes after the final chunk belong to no text: the file is not what was written.
            chunk_ += 1;
            Fail(stored.size());
            return;
        }
        // Only with nothing held: otherwise the held bytes, which come earlier in the file, would
        // be passed over.
        if (held_.empty() && stored.size() >= sealedChunk_) {
            // A whole chunk straight from the caller's bytes.
            Pull(stored.substr(0, sealedChunk_), take);
            stored.remove_prefix(sealedChunk_);
            continue;
        }
        // With sealed chunks of 117 bytes and pieces of 100, the first piece is held, 17 bytes of
        // the second complete the chunk, and the other 83 are held in turn.
        const std::size_t taken = std::min(sealedChunk_ - held_.size(), stored.size());
        held_.append(stored.substr(0, taken));
        stored.remove_prefix(taken);
        if (held_.size() == sealedChunk_) {
            Pull(held_, take);
            held_.clear();
        }
    }
}

std::optional<ChunkFailure> EncryptedFileDecoder::Finish(const PlainSink& take) {
    // Less than a whole chunk is left here, which Pull accepts only when it carries the final tag.
    if (!failure_ && !held_.empty()) {
        Pull(held_, take);
        held_.clear();
    }
    // The bytes ended on a chunk boundary, or there were none, without a final chunk. The failure
    // names the chunk that should have come next, with 0 stored bytes.
    if (!failure_ && !finalRead_) {
        chunk_ += 1;
        Fail(0);
    }
    return failure_;
}

void EncryptedFileDecoder::Pull(std::string_view sealed, const PlainSink& take) {
    // Counted before any check, so that numbers start at 1 and a failure names the chunk that
    // caused it.
    chunk_ += 1;
    if (sealed.size() < kEncryptedChunkOverhead) {
        Fail(sealed.size());
        return;
    }
    plain_.resize(sealed.size() - kEncryptedChunkOverhead);
    // Only the first chunk carries the header as additional data: it ties the stream to the
    // header the MAC covers.
    const std::string_view additional =
        chunk_ == 1 ? std::string_view(header_) : std::string_view{};
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    // The state moves on with each chunk, so they must come in file order: a chunk dropped or
    // swapped makes this fail.
    const bool read = crypto_secretstream_xchacha20poly1305_pull(
                          reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state_),
                          reinterpret_cast<unsigned char*>(plain_.data()), &plainSize, &tag,
                          Bytes(sealed), sealed.size(), Bytes(additional), additional.size()) == 0;
    const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    // A chunk shorter than the others that is not final: the file was cut inside it or after
    // it, so what it holds may not be the whole text.
    if (!read || (!final && sealed.size() < sealedChunk_)) {
        sodium_memzero(plain_.data(), plain_.size());
        Fail(sealed.size());
        return;
    }
    // take must copy what it wants to keep, as the buffer is wiped right after.
    take(std::string_view(plain_.data(), static_cast<std::size_t>(plainSize)));
    sodium_memzero(plain_.data(), plain_.size());
    // Moves only past chunks that passed, so that Fail reports a range starting at the failed one.
    at_ += sealed.size();
    finalRead_ = final;
}

void EncryptedFileDecoder::Fail(std::size_t storedBytes) {
    ChunkFailure failure;
    failure.chunk = chunk_;
    // Positions in the file count from 1 and include both ends: a first chunk of 117 bytes that
    // fails gives 134 to 250. For 0 stored bytes the max makes to equal from.
    failure.from = kEncryptedHeaderBytes + at_ + 1;
    failure.to = kEncryptedHeaderBytes + at_ + std::max<std::size_t>(storedBytes, 1);
    failure.finalMissing = !finalRead_ && storedBytes == 0;
    failure.afterFinal = finalRead_;
    failure_ = failure;
}

DecryptedFile DecryptChunks(const EncryptedHeader& header, std::string_view chunkFileBytes,
                            const DatabaseKey& key) {
    DecryptedFile out;
    out.bytes.reserve(chunkFileBytes.size());
    const auto append = [&out](std::string_view plain) { out.bytes.append(plain); };
    EncryptedFileDecoder decoder(header, key);
    decoder.Feed(chunkFileBytes, append);
    // out.bytes keeps the text of the chunks before the failure, so callers must look at ok before
    // taking it for the whole.
    if (const std::optional<ChunkFailure> failure = decoder.Finish(append)) {
        out.ok = false;
        out.failure = *failure;
    }
    return out;
}

EncryptedFileEncoder::EncryptedFileEncoder(const DatabaseKey& key, ByteSink sink,
                                           std::uint32_t chunkBytes, EncryptedContent content)
    : sink_(std::move(sink)), chunkBytes_(chunkBytes) {
    InitialiseSodium();
    state_ = static_cast<unsigned char*>(
        sodium_malloc(sizeof(crypto_secretstream_xchacha20poly1305_state)));
    if (state_ == nullptr) {
        throw std::bad_alloc();
    }
    auto* state = reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state_);
    unsigned char streamHeader[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    // Fills streamHeader with fresh random bytes, so it must come before the header is put
    // together.
    crypto_secretstream_xchacha20poly1305_init_push(state, streamHeader, key.StreamKey());

    header_.reserve(kEncryptedHeaderBytes);
    header_.append(kEncryptedSignature);
    AppendLittleEndian<std::uint16_t>(header_, kEncryptedFormatVersion);
    header_.push_back(static_cast<char>(kKdfArgon2id));
    header_.push_back(static_cast<char>(kCipherSecretstream));
    header_.push_back(static_cast<char>(content));
    AppendLittleEndian<std::uint32_t>(header_, key.Costs().timeCost);
    AppendLittleEndian<std::uint64_t>(header_, key.Costs().memoryBytes);
    header_.append(reinterpret_cast<const char*>(key.Salt().data()), key.Salt().size());
    header_.append(reinterpret_cast<const char*>(streamHeader), sizeof streamHeader);
    AppendLittleEndian<std::uint32_t>(header_, chunkBytes_);
    unsigned char hash[crypto_hash_sha256_BYTES];
    // Covers just the 69 bytes appended so far; the MAC is made after the hash is appended because
    // it covers that too.
    crypto_hash_sha256(hash, Bytes(header_), header_.size());
    header_.append(reinterpret_cast<const char*>(hash), sizeof hash);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    HeaderMac(header_, key, mac);
    header_.append(reinterpret_cast<const char*>(mac), sizeof mac);

    // The sink is called during construction already. If it refuses, Add takes no bytes and Finish
    // returns false.
    ok_ = sink_(header_);
    // Add keeps plain_ within this size, so it does not move while filling and leave plain bytes
    // behind in an old buffer.
    plain_.reserve(chunkBytes_);
    sealed_.resize(std::size_t{chunkBytes_} + kEncryptedChunkOverhead);
}

EncryptedFileEncoder::~EncryptedFileEncoder() {
    sodium_memzero(plain_.data(), plain_.size());
    sodium_free(state_);
}

void EncryptedFileEncoder::Add(std::string_view bytes) {
    while (!bytes.empty() && ok_) {
        // Strictly greater: with chunks of 4 bytes, adding 8 pushes 4 and keeps 4, which Finish
        // then seals as the final chunk.
        if (plain_.empty() && bytes.size() > chunkBytes_) {
            // Whole chunks straight from the caller's bytes, one chunk always kept back: only
            // Finish knows which chunk is the last.
            Push(Bytes(bytes), chunkBytes_, false);
            bytes.remove_prefix(chunkBytes_);
            continue;
        }
        const std::size_t room = chunkBytes_ - plain_.size();
        // A full buffer waits until more bytes arrive, which prove that it is not the last chunk.
        if (plain_.size() == chunkBytes_) {
            Push(Bytes(plain_), plain_.size(), false);
            sodium_memzero(plain_.data(), plain_.size());
            plain_.clear();
            continue;
        }
        const std::size_t take = std::min(room, bytes.size());
        plain_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
}

bool EncryptedFileEncoder::Finish() {
    if (ok_) {
        // Runs even with nothing kept, so an empty text still gets a final chunk, of 17 bytes.
        // Finish is to be called once: a second call would write another final chunk.
        Push(Bytes(plain_), plain_.size(), true);
    }
    sodium_memzero(plain_.data(), plain_.size());
    plain_.clear();
    return ok_;
}

// size may not exceed chunkBytes_, as sealed_ has room for that and the overhead. The header goes
// in with the first chunk only, just as Pull expects it.
void EncryptedFileEncoder::Push(const unsigned char* plain, std::size_t size, bool final) {
    auto* state = reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state_);
    const std::string_view additional = first_ ? std::string_view{header_} : std::string_view{};
    first_ = false;
    unsigned long long sealedSize = 0;
    crypto_secretstream_xchacha20poly1305_push(
        state, reinterpret_cast<unsigned char*>(sealed_.data()), &sealedSize, plain, size,
        Bytes(additional), additional.size(),
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    ok_ = sink_(std::string_view(sealed_.data(), static_cast<std::size_t>(sealedSize)));
}

bool WriteEncryptedText(const DatabaseText& text, const DatabaseKey& key, const ByteSink& sink) {
    EncryptedFileEncoder encoder(key, sink);
    // Pieces may still arrive after the sink has refused; Add ignores them, and the refusal comes
    // out of Finish.
    text.ForEachPiece([&encoder](std::string_view piece) { encoder.Add(piece); });
    return encoder.Finish();
}

std::string EncryptDatabaseBytes(std::string_view bytes, const DatabaseKey& key,
                                 std::uint32_t chunkBytes, EncryptedContent content) {
    std::string out;
    EncryptedFileEncoder encoder(
        key,
        [&out](std::string_view piece) {
            out.append(piece);
            return true;
        },
        chunkBytes, content);
    encoder.Add(bytes);
    // Needed even for empty bytes, since it writes the final chunk; its result is dropped because
    // this sink accepts everything.
    encoder.Finish();
    return out;
}

}  // namespace plendra
