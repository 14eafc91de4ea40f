#pragma once

#include "storage/database_text.h"
#include "storage/encrypted_file.h"
#include "widgets/services.h"

#include <filesystem>

class QWidget;

namespace plendra {

// What every window gets from the main window, which owns the database text and the current
// user name for the whole run. The text is only read here: a window changes it through
// DatabaseChanges.
class MainContext {
  public:
    virtual ~MainContext() = default;

    // The type is qualified: inside this class and those derived from it, the bare name
    // Services is this function.
    virtual const plendra::Services& Services() const = 0;
    virtual const DatabaseText& Database() const = 0;
    // The current user's database file, db/<name>.tdb: the files beside it belong to it.
    virtual std::filesystem::path DatabaseFile() const = 0;
    // The key the file is encrypted with, which the files beside it take too
    // (storage/companion_file.h); nullptr while it has the Base64 form.
    virtual const DatabaseKey* DatabaseFileKey() const = 0;
    // The main window, parent of message boxes and disabled while an editor is open.
    virtual QWidget* MainWindow() = 0;
};

}  // namespace plendra
