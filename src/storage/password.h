#pragma once

#include <string>
#include <string_view>

namespace plendra {

inline constexpr std::string_view kVerifierPrefix = "pbkdf2-sha256$";
// PBKDF2-HMAC-SHA256 work factor of new verifiers.
inline constexpr int kVerifierIterations = 600000;
// The counts a stored verifier may hold: below the floor it protects too little, above the
// ceiling a login would take minutes. Tests lower the floor for their cheap verifiers.
inline constexpr int kVerifierFloor = 100000;
inline constexpr int kVerifierCeiling = 10000000;
inline constexpr int kVerifierSaltBytes = 16;
inline constexpr int kVerifierKeyBytes = 32;

// A new verifier "pbkdf2-sha256$<iterations>$<salt>$<key>" for the password's Windows-1251
// bytes: fresh 16-byte random salt, 32-byte key, both in one-line Base64.
std::string MakePasswordVerifier(std::string_view passwordCp1251);
// The same with another work factor; for tests, which cannot wait for the real one each time.
std::string MakePasswordVerifier(std::string_view passwordCp1251, int iterations);

// True when line 62 holds a password in clear text (files from before verifiers).
bool IsClearTextPassword(std::string_view line62);

// True for a clear-text line, and for a well-formed verifier whose count lies in
// [floor, kVerifierCeiling]; false for anything a login must treat as a damaged file.
bool VerifierUsable(std::string_view line62, int floor);

// For a verifier line: derives the key from typed with the line's salt and iteration count
// (any count >= 1) and compares in constant time; a malformed verifier matches nothing. For a
// clear-text line: byte-for-byte comparison, case-sensitive.
bool PasswordMatches(std::string_view typedCp1251, std::string_view line62);

}  // namespace plendra
