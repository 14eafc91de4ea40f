/*
 * Makes and checks a stored password line, which is either a salted PBKDF2 verifier or the plain
 * password itself. IsClearTextPassword tells the two apart by the prefix alone, and both
 * VerifierUsable and PasswordMatches branch on it first. MakePasswordVerifier writes the form that
 * ParseVerifier reads back. DeriveKey serves making and checking alike, so both must feed it the
 * same password bytes, salt, count and key length to reach the same key.
 */
#include "storage/password.h"

#include "storage/base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <stdexcept>

namespace plendra {
namespace {

std::optional<std::string> DeriveKey(std::string_view password, std::string_view salt,
                                     int iterations, std::size_t keyBytes) {
    std::string key(keyBytes, '\0');
    const int done = PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                                       reinterpret_cast<const unsigned char*>(salt.data()),
                                       int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                                       reinterpret_cast<unsigned char*>(key.data()));
    if (done != 1) {
        return std::nullopt;
    }
    return key;
}

struct Verifier {
    int iterations = 0;
    std::string salt;
    std::string key;
};

// "pbkdf2-sha256$<iterations>$<salt>$<key>" with a count >= 1, a salt and a 32-byte key.
std::optional<Verifier> ParseVerifier(std::string_view line) {
    if (!line.starts_with(kVerifierPrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kVerifierPrefix.size());
    const std::size_t firstDollar = line.find('$');
    if (firstDollar == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t secondDollar = line.find('$', firstDollar + 1);
    if (secondDollar == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view count = line.substr(0, firstDollar);
    Verifier verifier;
    const auto [end, error] =
        std::from_chars(count.data(), count.data() + count.size(), verifier.iterations);
    // from_chars accepts a minus sign and stops quietly at the first non-digit, so both are tested
    // here: "1000x" leaves end short of the text and is refused, as is a count too large for int.
    if (count.empty() || count.front() == '-' || error != std::errc() ||
        end != count.data() + count.size() || verifier.iterations < 1) {
        return std::nullopt;
    }
    std::optional<std::string> salt =
        base64::Decode(line.substr(firstDollar + 1, secondDollar - firstDollar - 1));
    std::optional<std::string> key = base64::Decode(line.substr(secondDollar + 1));
    // The key length is fixed because PasswordMatches derives and compares only as many bytes as
    // the stored key has.
    if (!salt || salt->empty() || !key || key->size() != std::size_t(kVerifierKeyBytes)) {
        return std::nullopt;
    }
    verifier.salt = std::move(*salt);
    verifier.key = std::move(*key);
    return verifier;
}

}  // namespace

std::string MakePasswordVerifier(std::string_view passwordCp1251) {
    return MakePasswordVerifier(passwordCp1251, kVerifierIterations);
}

std::string MakePasswordVerifier(std::string_view passwordCp1251, int iterations) {
    std::string salt(kVerifierSaltBytes, '\0');
    // The salt is drawn anew on each call, so equal passwords do not show as equal lines.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1) {
        // Without a random source no verifier may be made; this does not happen on a sound system.
        throw std::runtime_error("no cryptographic random source");
    }
    const std::optional<std::string> key =
        DeriveKey(passwordCp1251, salt, iterations, kVerifierKeyBytes);
    if (!key) {
        throw std::runtime_error("PBKDF2 failed");
    }
    // The count goes into the line, so existing verifiers still match after kVerifierIterations is
    // changed.
    return std::string(kVerifierPrefix) + std::to_string(iterations) + "$" + base64::Encode(salt) +
           "$" + base64::Encode(*key);
}

bool IsClearTextPassword(std::string_view line62) {
    return !line62.starts_with(kVerifierPrefix);
}

bool VerifierUsable(std::string_view line62, int floor) {
    if (IsClearTextPassword(line62)) {
        return true;
    }
    const std::optional<Verifier> verifier = ParseVerifier(line62);
    // Both bounds are inclusive: with a floor of 100000, counts 100000 and 10000000 pass while
    // 99999 and 10000001 do not.
    return verifier && verifier->iterations >= floor && verifier->iterations <= kVerifierCeiling;
}

bool PasswordMatches(std::string_view typedCp1251, std::string_view line62) {
    if (IsClearTextPassword(line62)) {
        return typedCp1251 == line62;
    }
    const std::optional<Verifier> verifier = ParseVerifier(line62);
    if (!verifier) {
        return false;
    }
    const std::optional<std::string> key =
        DeriveKey(typedCp1251, verifier->salt, verifier->iterations, verifier->key.size());
    // The derivation was asked for the stored key's size, so key->size() bytes lie inside both
    // buffers.
    return key && CRYPTO_memcmp(key->data(), verifier->key.data(), key->size()) == 0;
}

}  // namespace plendra
