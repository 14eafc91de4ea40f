#pragma once

#include "app/program_windows.h"
#include "support/temp_program_folder.h"
#include "support/test_services.h"

#include <QString>

#include <memory>

namespace plendra::test {

// The whole program on a fresh temporary program folder: the test services, with the clock at
// 2026-12-21 10:00 local time and both path bases on the folder, and every window created once,
// as at start. Nothing is shown until a test shows it.
class ProgramFixture {
  public:
    // Work factor of the verifiers CreateUser writes: logging in to such an account is fast.
    static constexpr int kTestVerifierIterations = 1000;

    ProgramFixture();
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    // Creates an account through the storage core, as the new-user window does (but with the
    // fast test work factor); false, with a warning naming the error, when it is refused.
    bool CreateUser(const QString& name, const QString& password);

    // Logs in through the login window's own controls: shows it (which reads the user list),
    // chooses the name in `users`, types the password into `pass` and presses "Войти". False
    // when the name is not in the list (nothing is pressed then).
    bool LogIn(const QString& name, const QString& password);

    ProgramWindows& windows() { return *windows_; }
    TForm1& main() { return windows_->main(); }

    TempProgramFolder folder;
    TestServices services;

  private:
    std::unique_ptr<ProgramWindows> windows_;
};

}  // namespace plendra::test
