#include "app/database_encryption.h"

#include "app/main_form.h"
#include "storage/database_copies.h"
#include "storage/encrypted_file.h"
#include "storage/password.h"
#include "storage/secrets.h"
#include "storage/user_database.h"
#include "widgets/busy_cursor.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/typed_password.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace plendra {

namespace {

const QString kCaption = QStringLiteral("Шифрование файла базы данных");

// The key for the file, derived from the password typed again once it matches line 62;
// std::nullopt when the user cancelled or typed another (the message was shown). Every copy of
// the password is wiped as soon as the key is made.
std::optional<Result<DatabaseKey>> KeyOfPasswordTypedAgain(TForm1& main, QWidget* window) {
    std::optional<QString> typed = main.Services().dialogs.AskPassword(
        window, kCaption, QStringLiteral("Пароль пользователя %1:").arg(main.UserName()));
    if (!typed) {
        return std::nullopt;
    }
    const Cp1251Password password(*typed);
    WipeSecret(typed->data(), std::size_t(typed->size()) * sizeof(QChar));
    if (!PasswordMatches(password.Bytes(), main.Database().Line(DatabaseText::kVerifierLine))) {
        main.Services().messages.Inform(
            window, QStringLiteral("Неправильный пароль! Файл базы данных не зашифрован."));
        return std::nullopt;
    }
    const BusyCursor busy;  // deriving the key takes a moment
    return DatabaseKey::DeriveNew(password.Bytes(), main.NewKeyCosts());
}

// The plain copies would give away what the encrypted file keeps: they are encrypted too, or
// removed when the user says so.
void ProtectCopies(TForm1& main, QWidget* window, const DatabaseKey& key) {
    const std::filesystem::path file = UserDatabasePath(
        FileSystemPath(main.Services().paths.ProgramFolder()), ToCp1251(main.UserName()));
    const std::vector<std::filesystem::path> plain = PlainDatabaseCopies(file);
    if (plain.empty()) {
        return;
    }
    QStringList names;
    for (const std::filesystem::path& copy : plain) {
        names << QString::fromStdU16String(copy.filename().u16string());
    }
    Messages& messages = main.Services().messages;
    const bool remove = messages.Ask(
        window, kCaption,
        QStringLiteral("Эти копии файла базы данных не зашифрованы:\n%1\nУдалить их? Если нет, "
                       "они тоже будут зашифрованы.")
            .arg(names.join(QLatin1Char('\n'))));
    const BusyCursor busy;
    const Result<void> protectedCopies =
        ProtectPlainCopies(file, key, remove ? PlainCopies::Remove : PlainCopies::Encrypt);
    if (!protectedCopies) {
        ShowError(messages, window, protectedCopies.Error());
    }
}

}  // namespace

bool SaveInForm(TForm1& main, QWidget* window, bool encrypt,
                const std::function<Result<void>(DatabaseText&)>& change) {
    if (!encrypt) {
        return main.ChangeDatabaseInForm(nullptr, change);
    }
    std::optional<Result<DatabaseKey>> key = KeyOfPasswordTypedAgain(main, window);
    if (!key) {
        return false;
    }
    if (!*key) {
        ShowError(main.Services().messages, window, key->Error());
        return false;
    }
    const auto shared = std::make_shared<const DatabaseKey>(std::move(*key).Value());
    if (!main.ChangeDatabaseInForm(shared, change)) {
        return false;
    }
    ProtectCopies(main, window, *shared);
    return true;
}

}  // namespace plendra
