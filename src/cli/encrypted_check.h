#pragma once

#include "storage/line_file.h"

#include <string>

namespace plendra::cli {

// check of a file of the encrypted form. Without a password (no --password-file, and no
// terminal or an empty answer at it) it checks what can be checked without the key: the
// signature, the header's SHA-256 and the sizes of the chunks, and says so. With the password
// it checks every chunk, names the one that fails ("фрагмент k, байты a–b"), and then checks
// the structure of the text that was read, as for the Base64 form, the lines as they come.
int CheckEncryptedFile(const std::string& file, const OpenedFile& opened);

}  // namespace plendra::cli
