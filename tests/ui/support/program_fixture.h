#pragma once

#include "app/program_windows.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "support/control.h"
#include "support/temp_program_folder.h"
#include "support/test_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QLineEdit;

namespace plendra {
class ReportView;
}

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
    // CreateUser and LogIn at once, for tests that start logged in; the test stops when either
    // fails.
    void LogInNewUser(const QString& name, const QString& password);
    // Loads the user's database into the main window as a login does, but without the login
    // window and without filling the lists or applying the settings; the test stops when it
    // is not loaded.
    void LoadUserDatabase(const QString& name, const QString& password);

    // The tests' way of setting up the database text, which windows change only through
    // ChangeDatabase: as if the user's file had been edited while nobody was logged in. edit
    // runs on a copy of the text, the copy is saved to the user's file, and the main window
    // loads that file again as the login did. The lists are left as they are.
    void EditDatabase(const std::function<void(DatabaseText&)>& edit);

    // The database text the last save wrote to the user's file.
    Lines SavedDatabase(const QString& name, const QString& password) const;

    // Appends a record block to the logged-in user's database as stored data (fields are the
    // lines between the number and the closing tag; EditDatabase) and refills the lists.
    void AddRecord(RecordKind kind, RecordNumber number, const QStringList& fields);
    // The lines of the first block of kind with number in the database text; empty when there
    // is none.
    QStringList RecordBlock(RecordKind kind, RecordNumber number);
    // The last count lines of the database text, where the newest block is.
    QStringList LastLines(std::size_t count);

    ProgramWindows& Windows() { return *windows_; }
    TForm1& Main() { return windows_->Main(); }

    TempProgramFolder folder;
    TestServices services;

  private:
    std::unique_ptr<ProgramWindows> windows_;
    // The account of the last login, which EditDatabase loads again.
    QString userName_;
    QString password_;
};

// The base of a window test class whose every test function starts on a fresh program with a
// new user logged in (the slots init and cleanup, which QtTest runs around each test function).
class LoggedInTest : public QObject {
    Q_OBJECT
  protected:
    static QString User() { return QStringLiteral("Анна"); }
    static QString Password() { return QStringLiteral("пароль"); }

    ProgramFixture& Program() { return *program_; }
    TForm1& Main() { return program_->Main(); }
    ScriptedMessages& Messages() { return program_->services.messages; }
    // The database text the last save wrote to the user's file.
    Lines SavedDatabase() const { return program_->SavedDatabase(User(), Password()); }

  private slots:
    void init();
    void cleanup();

  private:
    std::unique_ptr<ProgramFixture> program_;
};

// The controls every record editor has: the mode `edit` and the save and cancel buttons.
struct EditorControls {
    explicit EditorControls(QWidget& editor, const QString& saveButton = QStringLiteral("Button1"),
                            const QString& cancelButton = QStringLiteral("Button2"));
    void Save();
    void Cancel();

    QWidget& window;
    QLineEdit& edit;

  private:
    QString saveButton_;
    QString cancelButton_;
};

// The command with text of list's context menu; the test stops when there is none.
QAction& ListCommand(QAbstractItemView& list, const QString& text);

// The texts of one column of a report list, top to bottom.
QStringList Column(const ReportView& list, int column);

// The names in the login window's list `users`, top to bottom.
QStringList ListedUsers(QWidget& login);

// Clicks the row and double-clicks it, as the user does.
void DoubleClickRow(QAbstractItemView& list, int row);

// Types text into field key by key (Latin-1 only, as the key events allow).
void Type(QLineEdit& field, const QString& text);

}  // namespace plendra::test
