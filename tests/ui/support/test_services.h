#pragma once

#include "widgets/command_progress.h"
#include "widgets/services.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace plendra::test {

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
  public:
    explicit FakeClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }
    void Advance(qint64 seconds) { now_ = now_.addSecs(seconds); }

  private:
    QDateTime now_;
};

// Records every box; answers questions from a script (an empty script answers "No").
class ScriptedMessages : public Messages {
  public:
    enum class Kind { Inform, Error, Ask };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
        // Whether the busy cursor showed over the program when the box opened.
        bool busy = false;
        // Whether a progress box was still open when the box opened.
        bool overProgress = false;
    };

    void Inform(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& question) override;

    void AnswerNext(bool yes) { answers_.push_back(yes); }
    // Tells whether a progress box is open, for Box::overProgress.
    std::function<bool()> progressOpen;
    const std::vector<Box>& Boxes() const { return boxes_; }
    // The texts of all boxes shown so far, in order.
    QStringList Texts() const;
    void Clear() { boxes_.clear(); }

  private:
    std::vector<Box> boxes_;
    std::deque<bool> answers_;
};

class FakeSoundPlayer : public SoundPlayer {
  public:
    void PlayLooped(const QString& wavFile) override { playing = wavFile; }
    void Stop() override { playing.reset(); }
    std::optional<QString> playing;
};

class RecordingShell : public Shell {
  public:
    void Open(const QString& address) override { opened << address; }
    void OpenProgramFile(const QString& file) override { openedFiles << file; }
    QStringList openedFiles;
    void StartProgram(const QString& program) override { started << program; }
    QStringList opened;
    QStringList started;
};

// Answers file and colour dialogs from a script; an empty script cancels.
class ScriptedDialogs : public Dialogs {
  public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& caption,
                                    const QString& filter) override;
    std::optional<QString> OpenAnyFile(QWidget* parent, const QString& caption,
                                       const QString& filter) override;
    std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                                    const QString& suffix) override;
    std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
    std::optional<QString> AskPassword(QWidget* parent, const QString& caption,
                                       const QString& label) override;

    // How a file dialog was asked for.
    struct FileDialog {
        QString filter;
        bool anyName = false;  // OpenAnyFile rather than OpenFile
        // For a save dialog, the suffix it adds; it answers with the scripted name as it is.
        std::optional<QString> saveSuffix;
    };

    // Every file dialog answers from files.
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QColor>> colours;
    int fileDialogsShown = 0;
    std::vector<FileDialog> fileDialogs;
    // Runs while a file dialog is open, before it answers.
    std::function<void()> whileFileDialogOpen;
    // The colour each colour dialog opened with.
    std::vector<QColor> colourDialogs;
    // Password boxes answer from passwords; the caption and label each one showed.
    std::deque<std::optional<QString>> passwords;
    std::vector<std::pair<QString, QString>> passwordDialogs;
};

class FixedPaths : public Paths {
  public:
    FixedPaths(QString programFolder, QString currentDirectory)
        : program_(std::move(programFolder)), current_(std::move(currentDirectory)) {}
    QString ProgramFolder() const override { return program_; }
    QString CurrentDirectory() const override { return current_; }
    // For tests that tell the two bases apart.
    void SetCurrentDirectory(QString directory) { current_ = std::move(directory); }

  private:
    QString program_;
    QString current_;
};

// Records every progress box; a box stops its command when it shows stopAt records done.
class ScriptedProgress : public Progress {
  public:
    std::unique_ptr<ProgressBox> Open(QWidget* parent, const QString& label, int total) override;

    struct Box {
        QString label;
        int total;
        // The counts of done records it showed, in order.
        std::vector<int> shown;
    };
    std::vector<Box> boxes;
    // How many of them are open now.
    int open = 0;
    std::optional<int> stopAt;
    // Runs each time a box shows progress.
    std::function<void()> whileOpen;
};

// A secret store in memory: it answers on the next turn of the event loop, as the desktop's
// does, or says that no store runs.
class MemorySecretStore : public SecretStore {
  public:
    void Read(QObject* context, const QString& key, Done done) override;
    void Write(QObject* context, const QString& key, const QString& secret, Done done) override;

    bool running = true;
    std::map<QString, QString> secrets;
    int reads = 0;
};

// All test services at once, with the clock at the given moment and both path bases on one
// folder.
struct TestServices {
    TestServices(const QString& folder, QDateTime now);

    FakeClock clock;
    ScriptedMessages messages;
    FakeSoundPlayer sound;
    RecordingShell shell;
    ScriptedDialogs dialogs;
    FixedPaths paths;
    ScriptedProgress progress;
    MemorySecretStore secrets;
    // The boxes go through the program's own rule: a progress box closes before them.
    BoxesAfterProgress boxes{messages};
    Services services;
};

}  // namespace plendra::test
