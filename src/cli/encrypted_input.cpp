/*
 * Opens encrypted databases for commands with the run's password and turns the reader's outcomes
 * into messages. DatabaseFileKey reads just the header and yields a key, which can be given to
 * EncryptedInput so that it needs no password. EncryptedInput then takes the stored bytes through
 * Feed, passes the text to its sink, and reports the result in Finish, which is to be called once
 * after the last piece.
 */
#include "cli/encrypted_input.h"

#include "cli/database_password.h"

#include <iostream>
#include <utility>

namespace plendra::cli {

// For chunk 3 with bytes 100 to 199 and neither flag set, the text is "фрагмент 3, байты 100–199:
// повреждён или обрезан". A missing final chunk takes precedence over extra bytes.
std::string ChunkFailureText(const ChunkFailure& failure) {
    std::string text = "фрагмент " + std::to_string(failure.chunk) + ", байты " +
                       std::to_string(failure.from) + "–" + std::to_string(failure.to) + ": ";
    if (failure.finalMissing) {
        return text + "отсутствует, файл обрезан";
    }
    if (failure.afterFinal) {
        return text + "лишние байты после последнего фрагмента";
    }
    return text + "повреждён или обрезан";
}

bool ReportOpening(const std::string& file, EncryptedOpening opening) {
    switch (opening) {
        case EncryptedOpening::Opened:
            return true;
        case EncryptedOpening::Damaged:
            std::cerr << "Файл " << file << ": заголовок зашифрованного файла повреждён.\n";
            return false;
        case EncryptedOpening::WrongPassword:
            std::cerr << "Неправильный пароль для файла " << file << ".\n";
            return false;
        case EncryptedOpening::NoMemory:
            std::cerr << "Не хватает памяти для ключа шифрования файла " << file << ".\n";
            return false;
    }
    return false;
}

bool DatabaseFileKey(const OpenedFile& opened, std::shared_ptr<const DatabaseKey>& key) {
    std::string start;
    const auto take = [&start](std::string_view piece) {
        // start never grows past the header size, so the subtraction cannot wrap; the false
        // returned once it is full ends the reading early.
        start.append(piece.substr(0, kEncryptedHeaderBytes - start.size()));
        return start.size() < kEncryptedHeaderBytes;
    };
    if (const Result<void> read = opened.ReadInPieces(kEncryptedHeaderBytes, take); !read) {
        std::cerr << read.Error().message << "\n";
        return false;
    }
    // Cleared before the form is known, so a Base64 file returns true with no key instead of one
    // left from the caller.
    key = nullptr;
    if (!IsEncryptedDatabaseFile(start)) {
        return true;
    }
    const std::string file = opened.Path().string();
    const std::string* password = DatabasePassword(file);
    if (password == nullptr) {
        return false;
    }
    OpenedHeader header = OpenEncryptedHeader(start, *password, kKeyCostFloor);
    if (!ReportOpening(file, header.opening)) {
        return false;
    }
    key = std::move(header.key);
    return true;
}

// take_ is copied into the reader, not moved, because without a key Feed builds the reader later
// and still needs it.
EncryptedInput::EncryptedInput(std::string file, PlainSink take,
                               std::shared_ptr<const DatabaseKey> key)
    : file_(std::move(file)), take_(std::move(take)) {
    if (key) {
        reader_ = std::make_unique<EncryptedTextReader>(std::move(key), take_);
    }
}

bool EncryptedInput::Feed(std::string_view stored) {
    if (!reader_ && !noPassword_) {
        const std::string* password = DatabasePassword(file_);
        if (password == nullptr) {
            // Remembered so that further pieces are refused without another prompt or message.
            noPassword_ = true;
            return false;
        }
        reader_ = std::make_unique<EncryptedTextReader>(*password, kKeyCostFloor, take_);
    }
    return reader_ && reader_->Feed(stored);
}

std::optional<DecodedFile> EncryptedInput::Finish() {
    if (!reader_) {
        return std::nullopt;  // the password was missing, and so said
    }
    const EncryptedTextRead read = reader_->Finish();
    if (!ReportOpening(file_, read.opening)) {
        return std::nullopt;
    }
    // Set only after the opening succeeded, so Key() stays null for a file that could not be
    // opened. A failed chunk still leaves the key available.
    key_ = read.key;
    if (read.chunkFailure) {
        std::cerr << "Файл " << file_ << ": " << ChunkFailureText(*read.chunkFailure) << ".\n";
    }
    DecodedFile decoded;
    decoded.ok = read.Complete();
    decoded.failedLine = read.copyFailedLine;
    decoded.failedColumn = read.copyFailedColumn;
    return decoded;
}

}  // namespace plendra::cli
