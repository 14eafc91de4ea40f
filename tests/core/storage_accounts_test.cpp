/*
 * Runs user creation against real files in a temporary folder and checks both the answer and what
 * is left on disk. The fixture gives each test its own db folder holding the template and an empty
 * list, and Create puts both of the program's folders there. A successful creation needs two
 * writes, the user's database and the name's entry in list.tpc, so the tests cover full success,
 * refusal before either write, and a stop between them. File bytes and folder listings are
 * compared, since a returned error alone would not show a stray file.
 */
#include "storage/accounts.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/structure_check.h"
#include "storage/user_database.h"
#include "support/temp_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// The same count goes to CreateUser and to LoadDatabase. Ten rounds of PBKDF2 cost next to
// nothing, which matters because many tests create a user several times.
constexpr int kFastIterations = 10;

// A program folder with the shipped template database and an empty user list.
class Accounts : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each TEST_F, so no test sees another's users. The copy
    // throws if the template is not in the source tree, which fails the test before its body runs.
    void SetUp() override {
        std::filesystem::copy_file(
            std::filesystem::path(PLENDRA_SOURCE_DIR) / "data" / "db" / "default.tdb",
            folder.Db() / "default.tdb");
        WriteBytes(folder.Db() / "list.tpc", "");
    }
    Result<void> Create(std::string_view name, std::string_view password) {
        return CreateUser(name, password, folder.Path(), folder.Path(), kFastIterations);
    }
    TempFolder folder;
};

TEST(UserNames, UnsafeNamesAreRefused) {
    for (const std::string& refused : {
             // Besides path and wildcard characters, the list covers control bytes, dots and
             // spaces at either end, and a length one byte over the limit. In Windows-1251 the
             // byte A0 is a no-break space, refused at the ends like a plain one, and 98 has no
             // character assigned, so it is refused even in the middle.
             std::string(""),
             std::string("a/b"),
             std::string("a\\b"),
             std::string("C:x"),
             std::string("a*"),
             std::string("a?"),
             std::string("a\"b"),
             std::string("<a"),
             std::string("a>"),
             std::string("a|b"),
             std::string("a\tb"),
             std::string("a\x7F"),
             std::string("a\x01"),
             std::string("."),
             std::string(".."),
             std::string(" a"),
             std::string("a "),
             std::string(".a"),
             std::string("a."),
             std::string(65, 'n'),
             std::string("\xA0\xE0"),
             std::string("\xE0\xA0"),
             std::string("\xE0\x98\xE1"),
         }) {
        const Result<void> checked = CheckUserName(refused);
        ASSERT_FALSE(checked.Ok()) << refused;
        EXPECT_EQ(checked.Error().message, "Недопустимое имя пользователя.");
    }
    // The other side of the same limits: spaces, dots and A0 are fine inside a name, and 64 bytes
    // is the longest length accepted.
    for (const std::string& accepted :
         {std::string("\xC8\xE2\xE0\xED \xCF."
                      "\xD1\xE8\xE4\xEE\xF0\xEE\xE2"),
          std::string("a.b"), std::string(64, 'n'), std::string("\xE0\xA0\xE1")}) {
        EXPECT_TRUE(CheckUserName(accepted).Ok()) << accepted;
    }
}

TEST_F(Accounts, NewUserStartsFromTheTemplateAndIsListedLast) {
    WriteBytes(folder.Db() / "list.tpc", "first\r\n");
    ASSERT_TRUE(Create("\xC0\xED\xED\xE0", "pw").Ok());

    EXPECT_EQ(*ReadUserList(folder.Path()), (Lines{"first", "\xC0\xED\xED\xE0"}));
    DatabaseText text;
    // Loading with the password given at creation shows that the stored hash fits it, which
    // comparing lines could not show.
    ASSERT_EQ(LoadDatabase(text, "\xC0\xED\xED\xE0", "pw", folder.Path(), kFastIterations).outcome,
              LoadOutcome::Loaded);
    const Lines templateLines = *ReadLineFile(folder.Db() / "default.tdb");
    ASSERT_EQ(text.Size(), templateLines.size());
    // Index 62, the 63rd line, holds the password hash, so it is the one line allowed to differ
    // from the template.
    for (std::size_t i = 0; i < text.Size(); ++i) {
        if (i != 62) {
            EXPECT_EQ(text.Line(i), templateLines[i]) << i;
        }
    }
    EXPECT_TRUE(text.Line(62).starts_with("pbkdf2-sha256$"));
    EXPECT_TRUE(CheckStructure(text).problems.empty());
    // The name is passed in as four Windows-1251 bytes, but the file name on disk is UTF-8.
    EXPECT_EQ(FileNames(folder.Db()),
              (std::vector<std::string>{"default.tdb", "list.tpc", "Анна.tdb"}));
}

TEST_F(Accounts, MissingUserListIsCreated) {
    std::filesystem::remove(folder.Db() / "list.tpc");
    // A missing list reads as an empty one, not as an error.
    EXPECT_TRUE(ReadUserList(folder.Path())->empty());
    ASSERT_TRUE(Create("anna", "pw").Ok());
    EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), "anna\r\n");
}

TEST_F(Accounts, RefusedCreationWritesNothing) {
    ASSERT_TRUE(Create("anna", "pw").Ok());
    const std::string database = ReadBytes(folder.Db() / "anna.tdb");
    const std::string list = ReadBytes(folder.Db() / "list.tpc");
    // The rows also fix which refusal wins: a taken name is reported even when the password is
    // empty, so "anna" with "" gets the message about the name and "bob" with "" the one about
    // missing input.
    const struct {
        std::string_view name;
        std::string_view password;
        std::string_view message;
    } cases[] = {
        {"anna", "other", "Пользователь с таким именем уже существует!"},
        {"anna", "pw", "Пользователь с таким именем уже существует!"},
        {"anna", "", "Пользователь с таким именем уже существует!"},
        {"", "pw", "Не задано имя или пароль!"},
        {"bob", "", "Не задано имя или пароль!"},
        {"../bob", "pw", "Недопустимое имя пользователя."},
    };
    for (const auto& c : cases) {
        const Result<void> created = Create(c.name, c.password);
        ASSERT_FALSE(created.Ok()) << c.name;
        EXPECT_EQ(created.Error().message, c.message) << c.name;
    }
    EXPECT_EQ(ReadBytes(folder.Db() / "anna.tdb"), database);
    EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), list);
    EXPECT_EQ(FileNames(folder.Db()),
              (std::vector<std::string>{"anna.tdb", "default.tdb", "list.tpc"}));
}

// A creation killed after the database file was written and before the list was: the file
// blocks the name while the name is not offered at login.
TEST_F(Accounts, AnInterruptedCreationIsCompletedByTheOneWhoKnowsItsPassword) {
    ASSERT_TRUE(Create("anna", "pw").Ok());
    // Emptying the list while keeping the database reproduces the state between the two writes.
    WriteBytes(folder.Db() / "list.tpc", "");
    const std::string database = ReadBytes(folder.Db() / "anna.tdb");

    for (const std::string_view wrong : {"other", ""}) {
        const Result<void> refused = Create("anna", wrong);
        ASSERT_FALSE(refused.Ok()) << wrong;
        EXPECT_EQ(refused.Error().message, "Пользователь с таким именем уже существует!");
        EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), "");
    }
    ASSERT_TRUE(Create("anna", "pw").Ok());
    EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), "anna\r\n");
    EXPECT_EQ(ReadBytes(folder.Db() / "anna.tdb"), database) << "the file is kept as it is";
    EXPECT_FALSE(Create("anna", "pw").Ok()) << "now listed, the name is taken";

    // A file that is no sound creation (clear-text password, damaged) keeps the name refused.
    Lines clearText(63, "h");
    // The text at index 62 equals the password offered, yet the name stays refused: a match counts
    // only against a hash.
    clearText[62] = "pw";
    WriteBytes(folder.Db() / "bob.tdb", EncodeDatabaseFile(JoinLines(clearText)));
    EXPECT_FALSE(Create("bob", "pw").Ok());
    WriteBytes(folder.Db() / "carl.tdb", "garbage");
    EXPECT_FALSE(Create("carl", "pw").Ok());
    EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), "anna\r\n");
}

TEST_F(Accounts, TheUserListAndDatabaseArePrivate) {
    // With the mask at zero, the permissions seen are those the code asked for. The mask belongs
    // to the whole process and a failed ASSERT returns at once, so it is put back before the
    // result is tested.
    const mode_t previous = ::umask(0);
    const Result<void> created = Create("anna", "pw");
    ::umask(previous);
    ASSERT_TRUE(created.Ok());
    for (const char* name : {"anna.tdb", "list.tpc"}) {
        EXPECT_EQ(std::filesystem::status(folder.Db() / name).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
}

TEST_F(Accounts, MissingOrShortTemplateStopsCreation) {
    // Two lines cannot reach index 62, where the password hash has to go.
    WriteBytes(folder.Db() / "default.tdb", "0\r\n1\r\n");
    EXPECT_FALSE(Create("anna", "pw").Ok());
    std::filesystem::remove(folder.Db() / "default.tdb");
    const Result<void> created = Create("anna", "pw");
    ASSERT_FALSE(created.Ok());
    EXPECT_NE(created.Error().message.find("default.tdb"), std::string::npos);
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"list.tpc"});
    EXPECT_EQ(ReadBytes(folder.Db() / "list.tpc"), "");
}

TEST_F(Accounts, UnreadableUserListStopsCreation) {
    std::filesystem::remove(folder.Db() / "list.tpc");
    // A directory under the list's name cannot be read as a file, even by root. Unlike a missing
    // list, this must stop creation, and without leaving a database that would block the name.
    std::filesystem::create_directory(folder.Db() / "list.tpc");
    EXPECT_FALSE(Create("anna", "pw").Ok());
    EXPECT_FALSE(std::filesystem::exists(folder.Db() / "anna.tdb"));
}

}  // namespace
}  // namespace plendra
