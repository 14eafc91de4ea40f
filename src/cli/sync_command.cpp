#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/server_password.h"
#include "exchange/local_zone.h"
#include "storage/line_file.h"
#include "storage/program_folder_lock.h"
#include "storage/record_identities.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"
#include "sync/dav_url.h"
#include "sync/http_client.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "sync ФАЙЛ [--url АДРЕС --user ИМЯ] [--password-command КОМАНДА] [--dry-run] "
    "[--on-conflict keep-both|local|server] [--allow-deletions] [--accept-key sha256//КЛЮЧ]";

constexpr std::string_view kNotSent = "Не отправлены (дата записи не число):";
constexpr std::string_view kRefused = "Не приняты сервером (будут отправлены снова):";

struct SyncArguments {
    std::string file;
    std::optional<std::string> url;
    std::optional<std::string> user;
    std::optional<std::string> passwordCommand;
    // The pin of the key of a server the system's certificates do not vouch for, which the
    // user compared with the server's own.
    std::optional<std::string> acceptedKey;
    SyncOptions options;
};

std::optional<ConflictChoice> ConflictChoiceOf(std::string_view word) {
    if (word == "keep-both") {
        return ConflictChoice::KeepBoth;
    }
    if (word == "local") {
        return ConflictChoice::Local;
    }
    if (word == "server") {
        return ConflictChoice::Server;
    }
    return std::nullopt;
}

// libcurl's pin of a public key: "sha256//" and the Base64 of 32 bytes.
bool IsKeyPin(std::string_view pin) {
    constexpr std::string_view kPrefix = "sha256//";
    if (!pin.starts_with(kPrefix) || pin.size() != kPrefix.size() + 44 || !pin.ends_with('=')) {
        return false;
    }
    const std::string_view digits = pin.substr(kPrefix.size(), 43);
    return digits.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
           std::string_view::npos;
}

// The arguments, or std::nullopt after printing the usage or what is wrong with them.
std::optional<SyncArguments> ParseArguments(const std::vector<std::string>& args) {
    SyncArguments parsed;
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        if (word == "--dry-run") {
            parsed.options.dry_run = true;
        } else if (word == "--allow-deletions") {
            parsed.options.allow_deletions = true;
        } else if (word == "--password") {
            std::cerr << "Пароль сервера не передаётся аргументом: его увидели бы другие "
                         "пользователи и история команд. Укажите --password-command КОМАНДА "
                         "или введите его по запросу.\n";
            return std::nullopt;
        } else if (hasValue &&
                   (word == "--url" || word == "--user" || word == "--password-command" ||
                    word == "--on-conflict" || word == "--accept-key")) {
            const std::string& value = args[++i];
            if (word == "--url") {
                parsed.url = value;
            } else if (word == "--user") {
                parsed.user = value;
            } else if (word == "--password-command") {
                parsed.passwordCommand = value;
            } else if (word == "--accept-key") {
                if (!IsKeyPin(value)) {
                    std::cerr << "Ключ " << value << " записан не так, как его показывает "
                              << "сообщение о сервере: sha256// и 44 знака Base64.\n";
                    return std::nullopt;
                }
                parsed.acceptedKey = value;
            } else if (const std::optional<ConflictChoice> choice = ConflictChoiceOf(value)) {
                parsed.options.on_conflict = *choice;
            } else {
                PrintUsage(kUsage);
                return std::nullopt;
            }
        } else if (word.starts_with("--") || file) {
            PrintUsage(kUsage);
            return std::nullopt;
        } else {
            file = word;
        }
    }
    if (!file) {
        PrintUsage(kUsage);
        return std::nullopt;
    }
    parsed.file = *file;
    return parsed;
}

// The account of the state, given on the first run and remembered after it: --url and --user
// may name it again, never another one while the state holds its collections, whose items and
// tokens belong to that server. false after saying why.
bool TakeAccount(SyncState& state, const SyncArguments& args, const fs::path& stateFile) {
    std::string url = args.url.value_or(state.account.server_url);
    const std::string user = args.user.value_or(state.account.user);
    if (url.empty() || user.empty()) {
        std::cerr << "Сервер не задан: при первой синхронизации укажите --url АДРЕС и "
                     "--user ИМЯ.\n";
        return false;
    }
    const Result<DavUrl> parsed = ParseServerUrl(url);
    if (!parsed) {
        std::cerr << parsed.Error().message << "\n";
        return false;
    }
    const SyncAccount account{parsed->Text(), user};
    if (!state.collections.empty() && account != state.account) {
        std::cerr << "Файл синхронизируется с сервером " << state.account.server_url
                  << " (пользователь " << state.account.user
                  << "); с другим сервером или пользователем его не синхронизировать, пока есть "
                  << "файл состояния " << DisplayPath(stateFile) << ".\n";
        return false;
    }
    state.account = account;
    return true;
}

std::string_view KindText(ItemKind kind) {
    switch (kind) {
        case ItemKind::Event:
            return "запись календаря";
        case ItemKind::Task:
            return "дело";
        case ItemKind::Contact:
            return "контакт";
    }
    return "";
}

void PrintPlan(const SyncPlan& plan) {
    std::cout << "Пробный запуск: ничего не отправлено и не записано.\n"
              << "На сервере " << plan.server_items << ", здесь " << plan.local_items << ".\n"
              << "Получить: " << plan.download << "\n"
              << "Отправить новых: " << plan.upload_new << "\n"
              << "Отправить изменённых: " << plan.upload_changed << "\n"
              << "Удалить здесь: " << plan.delete_local << "\n"
              << "Удалить на сервере: " << plan.delete_remote << "\n"
              << "Конфликтов: " << plan.conflicts << "\n";
}

void PrintRefusal(const SyncPlan& plan) {
    std::cerr << "Синхронизация отменена: она удалила бы " << plan.delete_local << " из "
              << plan.local_items << " записей здесь и " << plan.delete_remote << " из "
              << plan.server_items << " на сервере. Ничего не отправлено и не изменено. Если "
              << "удаления верны, повторите синхронизацию с --allow-deletions.\n";
}

void PrintList(std::string_view heading, const std::vector<std::string>& items) {
    if (items.empty()) {
        return;
    }
    std::cout << heading << "\n";
    for (const std::string& item : items) {
        std::cout << "  " << item << "\n";
    }
}

void PrintConflicts(const std::vector<SyncConflict>& conflicts, ConflictChoice choice) {
    std::vector<std::string> lines;
    for (const SyncConflict& conflict : conflicts) {
        lines.push_back(std::string(KindText(conflict.kind)) + ": " + conflict.title);
    }
    PrintList(choice == ConflictChoice::KeepBoth ? "Конфликты (сохранены обе версии):"
              : choice == ConflictChoice::Local ? "Конфликты (на сервер отправлена эта версия):"
                                                : "Конфликты (взята версия сервера):",
              lines);
}

// The step of a long run and how far it is, on one line of the terminal that is rewritten as the
// run goes; nothing when standard error is no terminal, so a script's log stays clean.
class TerminalProgress {
  public:
    SyncProgress Callback() {
        if (!::isatty(STDERR_FILENO)) {
            return {};
        }
        return [this](std::string_view step, int done, int total) {
            std::cerr << "\r\033[K" << step << ": " << done << " из " << total << std::flush;
            shown_ = true;
            return true;
        };
    }
    void End() {
        if (shown_) {
            std::cerr << "\r\033[K" << std::flush;
        }
    }

  private:
    bool shown_ = false;
};

}  // namespace

// "FILE [...]": the three steps of a sync run one after another, under the program folder's
// lock, new records numbered from its counter.
int RunSync(const std::vector<std::string>& argv) {
    std::optional<SyncArguments> args = ParseArguments(argv);
    if (!args) {
        return kExitUsage;
    }
    const fs::path file = fs::absolute(args->file);
    const std::unique_ptr<ProgramFolderLock> lock =
        HoldProgramFolderOf(file, args->file, "синхронизация возможна");
    if (!lock) {
        return kExitUsage;
    }
    const fs::path programFolder = file.parent_path().parent_path();
    std::optional<ReadDatabase> database = ReadDatabaseFile(args->file);
    if (!database) {
        return kExitUsage;
    }
    if (!database->complete) {
        // Saving what was read would cut the file.
        std::cerr << "Файл " << args->file
                  << " прочитан не полностью: синхронизация с ним не выполнена.\n";
        return kExitUsage;
    }
    const DatabaseKey* key = database->key.get();
    const fs::path stateFile = SyncStatePath(file);
    LoadedSyncState loaded = LoadSyncState(stateFile, key);
    if (loaded.problem) {
        std::cerr << loaded.problem->message << "\n";
    }
    SyncState& state = loaded.state;
    if (!TakeAccount(state, *args, stateFile)) {
        return kExitUsage;
    }
    const DavUrl server = *ParseServerUrl(state.account.server_url);
    if (args->acceptedKey) {
        state.accepted_keys[server.Origin()] = *args->acceptedKey;
    }
    std::optional<std::string> password =
        ServerPassword(args->passwordCommand, "Пароль пользователя " + state.account.user +
                                                  " на сервере " + server.Origin() + ": ");
    if (!password) {
        return kExitUsage;
    }
    const Credentials credentials(state.account.user, std::move(*password));

    SyncOptions& options = args->options;
    // The kinds chosen in the program's sync window, so that both sync the same records.
    options.kinds = state.settings.kinds;
    options.today = Today();
    options.zone = LocalZoneName();
    const bool dryRun = options.dry_run;

    // Step 1. The UIDs minted go to the identities file before anything is sent: a run cut
    // after an upload finds the item under the same href and never sends it twice.
    const fs::path identitiesFile = IdentitiesPath(file);
    const bool identitiesLost = IdentitiesLost(file);
    RecordIdentities identities = RecordIdentities::Read(identitiesFile, key);
    const LocalChanges local =
        PrepareSync(database->text, identities, state, options, identitiesLost);
    if (!dryRun && local.minted + local.relinked > 0) {
        if (const Result<void> written = identities.Write(identitiesFile, database->text, key);
            !written) {
            std::cerr << written.Error().message << "\n";
            return kExitUsage;
        }
    }

    // Step 2.
    HttpClient http(server, credentials, {}, state.accepted_keys);
    const SyncStateSaver saveState = [&](const SyncState& now) -> Result<void> {
        if (dryRun) {
            return {};
        }
        return SaveSyncState(stateFile, now, key);
    };
    TerminalProgress progress;
    const Result<SyncOutcome> exchanged =
        ExchangeWithServer(http, state, local, options, saveState, progress.Callback());
    progress.End();
    if (!exchanged) {
        std::cerr << exchanged.Error().message << "\n";
        if (!http.RefusedKeyPin().empty()) {
            std::cerr << "Принять этот ключ: --accept-key " << http.RefusedKeyPin() << "\n";
        }
        return kExitUsage;
    }
    const SyncOutcome& outcome = *exchanged;
    if (outcome.deletions_refused) {
        if (dryRun) {
            PrintPlan(outcome.plan);
        }
        PrintRefusal(outcome.plan);
        return kExitProblems;
    }
    if (dryRun) {
        PrintPlan(outcome.plan);
        PrintList(kNotSent, local.not_sent);
        return kExitDone;
    }

    // Step 3. A run that brings nothing leaves the database file and its backup alone.
    AppliedSync applied;
    const std::uint64_t unchanged = database->text.Revision();
    bool saveFailed = false;
    bool written = false;
    const DatabaseSaver save = [&](const DatabaseText& text) -> Result<void> {
        if (text.Revision() == unchanged) {
            return {};
        }
        Result<void> saved = SaveDatabaseFile(text, file, key);
        saveFailed = !saved;
        written = saved.Ok();
        return saved;
    };
    const Result<void> changed = ChangeAndSave(database->text, save, [&](DatabaseText& text) {
        return ApplyServerChanges(text, identities, local, outcome, options, programFolder,
                                  applied);
    });
    if (!changed) {
        // The uploads are in the state already; what came from the server comes again.
        std::cerr << changed.Error().message << "\n";
        return saveFailed ? kExitUsage : kExitFailure;
    }
    if (written) {
        // The save wrote the identities the change gave or moved beside the database.
        identities = RecordIdentities::Read(identitiesFile, key);
    }
    // A run that changed nothing leaves the state file, which holds every item's body, alone.
    const SyncState before = state;
    const std::string result =
        FinishSync(state, database->text, identities, outcome, applied, !outcome.cancelled);
    if (state != before) {
        if (const Result<void> saved = SaveSyncState(stateFile, state, key); !saved) {
            std::cerr << saved.Error().message << "\n";
            return kExitUsage;
        }
    }
    std::cout << result << "\n";
    PrintConflicts(applied.conflicts, options.on_conflict);
    PrintList(kNotSent, local.not_sent);
    PrintList(kRefused, outcome.not_sent);
    PrintList("Оставлены на сервере (не переносятся в программу):", applied.passed_over);
    return kExitDone;
}

}  // namespace plendra::cli
