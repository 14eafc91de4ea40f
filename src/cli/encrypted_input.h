#pragma once

#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/encrypted_file.h"
#include "storage/line_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plendra::cli {

// Where reading the chunks of an encrypted file stopped, as check and the warnings name it:
// "фрагмент k, байты a–b: <what was wrong>".
std::string ChunkFailureText(const ChunkFailure& failure);

// Says why an encrypted file could not be opened (a damaged header, another password, no
// memory for the key) on standard error; false then.
bool ReportOpening(const std::string& file, EncryptedOpening opening);

// The key of the user database file that opened begins, when it has the encrypted form (its
// header opened with the run's password; nullptr for the Base64 form); false after saying why
// it cannot be had.
bool DatabaseFileKey(const OpenedFile& opened, std::shared_ptr<const DatabaseKey>& key);

// A user database file of the encrypted form read for a command with the run's password, from
// the pieces of the one reading of the file (a pipe can be read only once): neither the file
// nor its text is held whole. The password is asked for with the first piece.
class EncryptedInput {
  public:
    // key: one at hand from an earlier reading, used without the password; else it is asked
    // for.
    EncryptedInput(std::string file, PlainSink take,
                   std::shared_ptr<const DatabaseKey> key = nullptr);

    // False once the rest need not be read: no password, or a header that is damaged or not
    // the password's.
    bool Feed(std::string_view stored);
    // Whether every chunk was read (else the failing chunk is named on standard error, and
    // what came before it was handed over) and, for a kept copy of a Base64 file, where decoding
    // it stopped (DecodedFile without its bytes); std::nullopt after printing why the file
    // cannot be read at all.
    std::optional<DecodedFile> Finish();
    // After Finish: the file's key, for the files beside it and for saving it again.
    const std::shared_ptr<const DatabaseKey>& Key() const { return key_; }

  private:
    std::string file_;
    PlainSink take_;
    std::unique_ptr<EncryptedTextReader> reader_;
    bool noPassword_ = false;
    std::shared_ptr<const DatabaseKey> key_;
};

}  // namespace plendra::cli
