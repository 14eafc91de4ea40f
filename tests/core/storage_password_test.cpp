/*
 * Checks the stored form of a password and the comparison against it. MakePasswordVerifier derives
 * a key with a fresh salt and joins method, iteration count, salt and key with dollar signs;
 * PasswordMatches reads those fields back to test a candidate. A stored line without the
 * verifier's prefix is compared as clear text instead, and the tests fix where that border lies.
 */
#include "storage/base64.h"
#include "storage/password.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

// Key derivation takes time in proportion to this count. The verifier carries the count itself, so
// a low one works without telling PasswordMatches.
constexpr int kFastIterations = 10;

// Splits at each dollar sign and keeps empty fields, so three signs give four fields. The text
// after the last sign is added once the loop ends.
std::vector<std::string> Fields(const std::string& verifier) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t dollar; (dollar = verifier.find('$', start)) != std::string::npos;
         start = dollar + 1) {
        fields.push_back(verifier.substr(start, dollar - start));
    }
    fields.push_back(verifier.substr(start));
    return fields;
}

TEST(PasswordVerifier, Form) {
    // The word is Пароль in Windows-1251; below, the first byte 0xEF instead of 0xCF makes its
    // first letter small.
    const std::string verifier = MakePasswordVerifier("\xCF\xE0\xF0\xEE\xEB\xFC", 7);
    const std::vector<std::string> fields = Fields(verifier);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], "pbkdf2-sha256");
    EXPECT_EQ(fields[1], "7");
    // A field that isn't valid base64 counts as size 0 and fails the check. The salt has 16 bytes
    // and the key 32.
    EXPECT_EQ(base64::Decode(fields[2]).value_or("").size(), 16u);
    EXPECT_EQ(base64::Decode(fields[3]).value_or("").size(), 32u);
    EXPECT_TRUE(PasswordMatches("\xCF\xE0\xF0\xEE\xEB\xFC", verifier));
    EXPECT_FALSE(PasswordMatches("\xEF\xE0\xF0\xEE\xEB\xFC", verifier)) << "case matters";
}

TEST(PasswordVerifier, FreshSaltEachTimeAndBothAccept) {
    const std::string first = MakePasswordVerifier("secret", kFastIterations);
    const std::string second = MakePasswordVerifier("secret", kFastIterations);
    EXPECT_NE(first, second);
    EXPECT_NE(Fields(first)[2], Fields(second)[2]);
    for (const std::string& verifier : {first, second}) {
        EXPECT_TRUE(PasswordMatches("secret", verifier));
        EXPECT_FALSE(PasswordMatches("Secret", verifier));
        EXPECT_FALSE(PasswordMatches("", verifier));
        EXPECT_FALSE(IsClearTextPassword(verifier));
    }
}

TEST(PasswordVerifier, ReadsVerifiersOfStandardPbkdf2) {
    // PBKDF2-HMAC-SHA256("password", "salt", 4096 iterations), the first 32 bytes.
    const std::string verifier =
        "pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=";
    EXPECT_TRUE(PasswordMatches("password", verifier));
    EXPECT_FALSE(PasswordMatches("passwort", verifier));
}

TEST(PasswordVerifier, MalformedVerifiersMatchNothing) {
    const std::string good = MakePasswordVerifier("x", kFastIterations);
    const std::vector<std::string> fields = Fields(good);
    const std::string salt = fields[2];
    const std::string key = fields[3];
    // Each text spoils one thing: missing or extra fields, a count that is zero, negative, no
    // number or too large for 32 bits, an empty or invalid salt, or a key cut by four base64
    // characters, which is three bytes.
    for (const std::string& bad : {
             std::string("pbkdf2-sha256$"),
             "pbkdf2-sha256$10$" + salt,
             "pbkdf2-sha256$0$" + salt + "$" + key,
             "pbkdf2-sha256$-10$" + salt + "$" + key,
             "pbkdf2-sha256$ten$" + salt + "$" + key,
             "pbkdf2-sha256$99999999999$" + salt + "$" + key,
             "pbkdf2-sha256$10$$" + key,
             "pbkdf2-sha256$10$" + salt + "$" + key.substr(4),
             "pbkdf2-sha256$10$" + salt + "$" + key + "$",
             "pbkdf2-sha256$10$" + salt + "!$" + key,
         }) {
        EXPECT_FALSE(PasswordMatches("x", bad)) << bad;
        // Falling back to a plain comparison would make any such line match itself.
        EXPECT_FALSE(PasswordMatches(bad, bad)) << "a malformed verifier is no clear text";
    }
}

TEST(PasswordVerifier, ClearTextLineIsComparedByteForByte) {
    EXPECT_TRUE(IsClearTextPassword("Secret"));
    // Without the dollar sign after it, the method's name is an ordinary password.
    EXPECT_TRUE(IsClearTextPassword("pbkdf2-sha256"));
    EXPECT_TRUE(IsClearTextPassword(""));
    EXPECT_TRUE(PasswordMatches("Secret", "Secret"));
    EXPECT_FALSE(PasswordMatches("secret", "Secret"));
    EXPECT_FALSE(PasswordMatches("Secret ", "Secret"));
    EXPECT_TRUE(PasswordMatches("pbkdf2-sha256", "pbkdf2-sha256"));
}

}  // namespace
}  // namespace plendra
