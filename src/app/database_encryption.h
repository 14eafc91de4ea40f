#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <functional>

class QWidget;

namespace plendra {

class TForm1;

// Saves change in the form the settings window's "Шифровать файл базы данных" asks for: the
// encrypted form when encrypt, else the Base64 form. Encrypting asks for the password again
// and checks it against line 62 before anything is written, so that a typo never locks the
// user out; it derives a new key, saves, and then encrypts the user's plain copies (the backup
// and the damaged files kept aside) or removes them, as the user answers. False, with the
// message shown, when nothing was saved.
bool SaveInForm(TForm1& main, QWidget* window, bool encrypt,
                const std::function<Result<void>(DatabaseText&)>& change);

}  // namespace plendra
