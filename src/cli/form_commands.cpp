// encrypt and decrypt: a user database file converted in place between the Base64 form and
// the encrypted form.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/database_password.h"
#include "storage/companion_file.h"
#include "storage/database_copies.h"
#include "storage/form_conversion.h"
#include "storage/line_file.h"
#include "storage/program_folder_lock.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace plendra::cli {

namespace {

namespace fs = std::filesystem;

// The program works on db/<user>.tdb of its folder only: a file elsewhere cannot be open in it.
std::optional<fs::path> ProgramFolderOf(const fs::path& file) {
    const fs::path folder = fs::absolute(file).parent_path();
    if (folder.filename() != "db") {
        return std::nullopt;
    }
    return folder.parent_path();
}

// What a file is once converted, and what it is when it already had that form.
struct FormWords {
    std::string_view converted;
    std::string_view already;
};

// Says why a conversion wrote nothing; the exit code.
int ReportRefusal(const std::string& file, ConversionOutcome outcome, FormWords form) {
    switch (outcome) {
        case ConversionOutcome::Converted:
            return kExitDone;
        case ConversionOutcome::AlreadyInForm:
            std::cout << file << ": " << form.already << "; ничего не изменено\n";
            return kExitDone;
        case ConversionOutcome::WrongPassword:
            std::cerr << "Неправильный пароль для файла " << file << ".\n";
            return kExitUsage;
        case ConversionOutcome::Damaged:
            std::cerr << "Файл " << file
                      << " повреждён или прочитан не до конца; ничего не изменено (plendra-cli "
                         "check покажет, где).\n";
            return kExitProblems;
        case ConversionOutcome::NoMemory:
            std::cerr << "Не хватает памяти для ключа шифрования файла " << file << ".\n";
            return kExitFailure;
    }
    return kExitFailure;
}

// Says why done failed; false then.
bool ReportDone(const Result<void>& done) {
    if (!done) {
        std::cerr << done.Error().message << "\n";
    }
    return done.Ok();
}

// Converts file under the program folder's lock, so that no running program writes it back in
// its old form with its next save.
int Convert(const std::string& file, FormWords form,
            const std::function<Result<Conversion>(const std::string& password)>& convert,
            const std::function<bool(const Conversion&)>& afterwards) {
    std::optional<ProgramFolderLock> lock;
    if (const std::optional<fs::path> folder = ProgramFolderOf(file)) {
        lock.emplace(*folder);
        if (lock->Status() == ProgramFolderLock::State::AlreadyRunning) {
            std::cerr << "Программа работает с папкой " << DisplayPath(*folder)
                      << ": закройте её и повторите.\n";
            return kExitUsage;
        }
        if (lock->Status() == ProgramFolderLock::State::Unavailable) {
            std::cerr << "Не удалось записать файл "
                      << DisplayPath(ProgramFolderLock::LockFilePath(*folder)) << ".\n";
            return kExitUsage;
        }
    }
    // A file that cannot be read is named before any password is asked for.
    if (!ReadInputInPieces(file, 1, [](std::string_view) { return false; })) {
        return kExitUsage;
    }
    const std::string* password = DatabasePassword(file);
    if (password == nullptr) {
        return kExitUsage;
    }
    const Result<Conversion> converted = convert(*password);
    if (!converted) {
        std::cerr << converted.Error().message << "\n";
        return kExitUsage;
    }
    if (converted->outcome != ConversionOutcome::Converted) {
        return ReportRefusal(file, converted->outcome, form);
    }
    std::cout << file << ": " << form.converted << "\n";
    return afterwards(*converted) ? kExitDone : kExitFailure;
}

}  // namespace

int RunEncrypt(const std::vector<std::string>& args) {
    constexpr std::string_view kUsage = "encrypt FILE [--remove-copies]";
    std::optional<std::string> file;
    PlainCopies copies = PlainCopies::Encrypt;
    for (const std::string& arg : args) {
        if (arg == "--remove-copies" && copies == PlainCopies::Encrypt) {
            copies = PlainCopies::Remove;
        } else if (arg != "--remove-copies" && !file) {
            file = arg;
        } else {
            return PrintUsage(kUsage);
        }
    }
    if (!file) {
        return PrintUsage(kUsage);
    }
    // The plain backup and damaged copies would give away what the encrypted file keeps; the
    // files beside it take its form.
    const auto protectCopies = [&](const Conversion& converted) {
        if (!ReportDone(ConvertCompanionFiles(*file, nullptr, converted.key.get()))) {
            return false;
        }
        const std::vector<fs::path> plain = PlainDatabaseCopies(*file);
        if (!ReportDone(ProtectPlainCopies(*file, *converted.key, copies))) {
            return false;
        }
        for (const fs::path& copy : plain) {
            std::cout << DisplayPath(copy) << ": "
                      << (copies == PlainCopies::Remove ? "удалён" : "зашифрован") << "\n";
        }
        return true;
    };
    return Convert(
        *file, {"зашифрован", "уже зашифрован"},
        [&](const std::string& password) { return EncryptDatabaseFile(*file, password); },
        protectCopies);
}

// The files beside it take its form. The copies stay as they are: an encrypted one still opens
// with the password, and the next save of the program replaces the backup by a copy of the
// Base64 form.
int RunDecrypt(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return PrintUsage("decrypt FILE");
    }
    return Convert(
        args[0], {"расшифрован", "не зашифрован"},
        [&](const std::string& password) { return DecryptDatabaseFile(args[0], password); },
        [&](const Conversion& converted) {
            return ReportDone(ConvertCompanionFiles(args[0], converted.key.get(), nullptr));
        });
}

}  // namespace plendra::cli
