#include "widgets/command_progress.h"

#include "widgets/window_placement.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWidget>

namespace plendra {

namespace {

// A box for a command that ends sooner would only flash.
constexpr int kShowAfterMs = 400;
// The bar moves this often at most: drawing it for every record would slow the command down.
constexpr int kRedrawMs = 40;

class DialogBox : public ProgressBox {
  public:
    DialogBox(QWidget* parent, const QString& label, int total)
        : dialog_(label, QStringLiteral("Отмена"), 0, total, parent), total_(total) {
        dialog_.setObjectName(QStringLiteral("ProgressBox"));
        if (parent != nullptr) {
            dialog_.setWindowTitle(parent->window()->windowTitle());
        }
        // The box of a command of the main window carries its long title whole.
        dialog_.setMinimumWidth(TitleBarWidth(dialog_));
        // Modal, so that no other command can run while this one waits for its box.
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(kShowAfterMs);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
        redraw_.start();
    }

    bool Show(int done) override {
        if (done >= total_ || redraw_.hasExpired(kRedrawMs)) {
            // A modal box lets the events through here, the click on "Отмена" among them.
            dialog_.setValue(done);
            redraw_.restart();
        }
        return dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
    int total_;
    QElapsedTimer redraw_;
};

}  // namespace

CommandProgress* CommandProgress::running_ = nullptr;

CommandProgress::CommandProgress(const Services& services, TickControl& tick, QWidget* parent,
                                 QString label, int threshold)
    : outer_(running_),
      services_(services),
      paused_(tick),
      parent_(parent),
      label_(std::move(label)),
      threshold_(threshold) {
    running_ = this;
}

CommandProgress::~CommandProgress() {
    running_ = outer_;
}

void CommandProgress::CloseRunningBox() {
    if (running_ != nullptr) {
        running_->box_.reset();
    }
}

bool CommandProgress::GoOn(int done, int total) {
    if (stopped_) {
        return false;
    }
    if (total <= threshold_) {
        return true;
    }
    if (!box_) {
        box_ = services_.progress.Open(parent_, label_, total);
    }
    stopped_ = box_->Show(done);
    return !stopped_;
}

RecordProgress CommandProgress::Steps() {
    return [this](int done, int total) { return GoOn(done, total); };
}

void BoxesAfterProgress::Inform(QWidget* parent, const QString& text) {
    CommandProgress::CloseRunningBox();
    boxes_.Inform(parent, text);
}

void BoxesAfterProgress::Error(QWidget* parent, const QString& text) {
    CommandProgress::CloseRunningBox();
    boxes_.Error(parent, text);
}

bool BoxesAfterProgress::Ask(QWidget* parent, const QString& caption, const QString& question) {
    CommandProgress::CloseRunningBox();
    return boxes_.Ask(parent, caption, question);
}

std::unique_ptr<ProgressBox> DialogProgress::Open(QWidget* parent, const QString& label,
                                                  int total) {
    return std::make_unique<DialogBox>(parent, label, total);
}

}  // namespace plendra
