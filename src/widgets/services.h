#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace plendra {

// Local date and time now.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

// The program's message boxes. Every box a window shows goes through here. A box opens above
// every window of the program, whatever was shown just before it; parent is the window it
// belongs to when no window of the program shows (usually the main window). Texts are shown
// as plain text.
class Messages {
  public:
    virtual ~Messages() = default;
    // A plain box with the fixed text and an OK button.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // The platform's error box, for errors nobody foresaw (a missing file, a text that is no
    // number).
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A Yes/No question with a question icon; true for "Yes".
    virtual bool Ask(QWidget* parent, const QString& caption, const QString& question) = 0;
};

// Plays a WAV file in an endless loop until stopped.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void PlayLooped(const QString& wavFile) = 0;
    virtual void Stop() = 0;
};

// The desktop's "open" action and program start.
class Shell {
  public:
    virtual ~Shell() = default;
    // Opens an address with the user's default handler: only one that starts with a link
    // prefix or "https://" (IsOpenableAddress); anything else, local paths and "file:" among
    // them, is refused with the "could not open" box.
    virtual void Open(const QString& address) = 0;
    // Opens one of the program's own local files (the help page) with the default handler.
    virtual void OpenProgramFile(const QString& file) = 0;
    // Starts a program by name, detached, without arguments; nothing is awaited.
    virtual void StartProgram(const QString& program) = 0;
};

// File, colour and password dialogs; std::nullopt when the user cancels.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Only an existing file in an existing folder can be chosen.
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& caption,
                                            const QString& filter) = 0;
    // Any name typed is taken, whether a file of that name exists or not.
    virtual std::optional<QString> OpenAnyFile(QWidget* parent, const QString& caption,
                                               const QString& filter) = 0;
    // The file to write: a save dialog that adds suffix to a name typed without one and asks
    // before it lets an existing file be chosen.
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& caption,
                                            const QString& filter, const QString& suffix) = 0;
    virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) = 0;
    // Asks for a password in a box that shows the typed characters as "*", with "OK" and
    // "Отмена"; the caller wipes the answer once it has used it.
    virtual std::optional<QString> AskPassword(QWidget* parent, const QString& caption,
                                               const QString& label) = 0;
};

// The box a long command shows while it works: how many of its records are done, and a button
// that stops it. It is modal: while it is open nothing else of the program can be used.
class ProgressBox {
  public:
    virtual ~ProgressBox() = default;
    // Shows that done records are done and lets the events of the box through; true once the
    // user asked to stop.
    virtual bool Show(int done) = 0;
};

// Opens progress boxes.
class Progress {
  public:
    virtual ~Progress() = default;
    virtual std::unique_ptr<ProgressBox> Open(QWidget* parent, const QString& label, int total) = 0;
};

// The desktop's secret store, where the password of the sync's server is kept (never in a file
// of the program). Its work is asynchronous: done is called once, later, on the thread of the
// windows, unless context is gone by then.
class SecretStore {
  public:
    enum class Outcome {
        Found,        // secret holds it
        Missing,      // the store runs but holds nothing under the key
        Unavailable,  // no store runs on this desktop
        Failed,       // the store refused (the user denied access, say): error says why
    };
    struct Answer {
        Outcome outcome = Outcome::Unavailable;
        QString secret;
        QString error;
    };
    using Done = std::function<void(Answer& answer)>;

    virtual ~SecretStore() = default;
    // The caller wipes the secret of the answer once it has used it.
    virtual void Read(QObject* context, const QString& key, Done done) = 0;
    // The answer's outcome is Found when the secret was stored.
    virtual void Write(QObject* context, const QString& key, const QString& secret, Done done) = 0;
};

// The two bases of the program's relative paths.
class Paths {
  public:
    virtual ~Paths() = default;
    // The folder that holds the executable.
    virtual QString ProgramFolder() const = 0;
    virtual QString CurrentDirectory() const = 0;
};

// Everything a window needs from the platform, handed down from the main window.
struct Services {
    Clock& clock;
    Messages& messages;
    SoundPlayer& sound;
    Shell& shell;
    Dialogs& dialogs;
    Paths& paths;
    Progress& progress;
    SecretStore& secrets;
};

}  // namespace plendra
