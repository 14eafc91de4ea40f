#pragma once

#include "storage/record_progress.h"
#include "widgets/services.h"
#include "widgets/tick_control.h"

#include <QString>

#include <memory>

class QWidget;

namespace plendra {

// Commands over more records than this show their progress; smaller ones are over before a box
// could be read.
inline constexpr int kProgressThreshold = 300;

// The progress of one long command (an import or export of many records), for as long as the
// command runs. The one-second tick is stopped meanwhile and runs again afterwards, however the
// command ends. A command over more than threshold records shows its progress box from its
// first record on; the box can stop it, and the command then keeps what it did before. Every
// message box of the command (a question, a failed save, the result) closes the progress box
// first (BoxesAfterProgress); the next record opens it again.
class CommandProgress {
  public:
    CommandProgress(const Services& services, TickControl& tick, QWidget* parent, QString label,
                    int threshold = kProgressThreshold);
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;
    ~CommandProgress();

    // Asked before the record after done of total: false once the user stopped the command.
    bool GoOn(int done, int total);
    // GoOn for the core's long commands.
    RecordProgress Steps();
    // Whether the user stopped the command.
    bool Stopped() const { return stopped_; }

    // Closes the progress box of the command that runs, if it shows one.
    static void CloseRunningBox();

  private:
    // The command that runs now; they never nest, as the progress box is modal.
    static CommandProgress* running_;

    CommandProgress* outer_;
    const Services& services_;
    PausedTick paused_;
    QWidget* parent_;
    QString label_;
    int threshold_;
    std::unique_ptr<ProgressBox> box_;
    bool stopped_ = false;
};

// The message boxes of a run: each closes the progress box of the command that shows it before
// it opens, so that it never waits under a progress box that nothing moves on any more (where
// OK and Enter did nothing until "Отмена" was pressed).
class BoxesAfterProgress : public Messages {
  public:
    explicit BoxesAfterProgress(Messages& boxes) : boxes_(boxes) {}
    void Inform(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& question) override;

  private:
    Messages& boxes_;
};

// The progress boxes of a real run: a modal box with a bar and "Отмена", shown once the command
// has run for a moment.
class DialogProgress : public Progress {
  public:
    std::unique_ptr<ProgressBox> Open(QWidget* parent, const QString& label, int total) override;
};

}  // namespace plendra
