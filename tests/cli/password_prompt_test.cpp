// plendra-cli asks for the password of an encrypted file at the terminal, with echo off: run
// on a pseudo-terminal, it is answered as a user would answer it.

#include "storage/database_file.h"
#include "storage/form_conversion.h"
#include "storage/line_file.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace plendra {
namespace {

namespace fs = std::filesystem;

// The fixture's password, "пароль", in UTF-8 as a terminal sends it.
const std::string kPassword = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";

class PasswordPromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("plendra-prompt-" + std::to_string(random()));
        fs::create_directories(folder_);
        const Result<std::string> plain = ReadFileBytes(PLENDRA_FIXTURE);
        ASSERT_TRUE(plain.Ok());
        std::ofstream(file_ = folder_ / "user.tdb", std::ios::binary) << EncodeDatabaseFile(*plain);
        // The cheapest key the tool takes.
        const ConversionCosts costs{kVerifierFloor, kKeyCostFloor, kKeyCostFloor};
        const Result<Conversion> encrypted = EncryptDatabaseFile(file_, Cp1251Password(), costs);
        ASSERT_EQ(encrypted->outcome, ConversionOutcome::Converted);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Cp1251Password() { return "\xEF\xE0\xF0\xEE\xEB\xFC"; }

    // What the tool wrote to the terminal and how it ended, answering its prompt with answer.
    // echoAtPrompt tells whether the terminal echoed while the prompt waited.
    struct Session {
        std::string output;
        int exitCode = -1;
        bool prompted = false;
        bool echoAtPrompt = true;
    };
    Session Run(const std::vector<std::string>& args, const std::string& answer) {
        Session session;
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            std::vector<char*> argv{const_cast<char*>(PLENDRA_CLI)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(PLENDRA_CLI, argv.data());
            ::_exit(127);
        }
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;  // the tool ended and closed the terminal
            }
            session.output.append(buffer, std::size_t(got));
            if (!session.prompted && session.output.find(": ") != std::string::npos &&
                session.output.find("Пароль для") != std::string::npos) {
                session.prompted = true;
                termios settings{};
                ::tcgetattr(terminal, &settings);
                session.echoAtPrompt = (settings.c_lflag & ECHO) != 0;
                const std::string line = answer + "\n";
                EXPECT_EQ(::write(terminal, line.data(), line.size()), ssize_t(line.size()));
            }
        }
        ::close(terminal);
        int status = 0;
        ::waitpid(child, &status, 0);
        session.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return session;
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(PasswordPromptTest, TheTypedPasswordOpensTheFileAndIsNeverShown) {
    const Session session = Run({"decode", file_.string()}, kPassword);
    EXPECT_TRUE(session.prompted);
    EXPECT_FALSE(session.echoAtPrompt);
    EXPECT_EQ(session.exitCode, 0) << session.output;
    // decode writes the text's own bytes: "Иванов" in Windows-1251.
    EXPECT_NE(session.output.find("\xC8\xE2\xE0\xED\xEE\xE2"), std::string::npos);
    EXPECT_EQ(session.output.find(kPassword), std::string::npos);

    EXPECT_EQ(Run({"decode", file_.string()}, "x").exitCode, 2);
}

TEST_F(PasswordPromptTest, CheckWithAnEmptyAnswerChecksWithoutThePassword) {
    const Session session = Run({"check", file_.string()}, "");
    EXPECT_TRUE(session.prompted);
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_NE(session.output.find("без пароля фрагменты не проверены"), std::string::npos)
        << session.output;
}

}  // namespace
}  // namespace plendra
