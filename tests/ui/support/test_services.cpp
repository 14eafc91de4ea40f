/*
 * Stands in for the program's services: message boxes and dialogs are recorded and answered from
 * queues the test fills beforehand, so nothing waits for a user. The secret store replies through
 * the event loop instead of during the call. TestServices joins the parts, letting each message
 * record whether a progress box was open, which ScriptedProgress counts by the lifetime of its
 * boxes.
 */
#include "support/test_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

namespace plendra::test {

namespace {

// The override cursor is null when none is set for the application; a wait cursor on a single
// widget does not count.
bool BusyCursorShows() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

// progressOpen is tested first because calling an empty std::function throws; without it, the box
// counts as not over progress.
void ScriptedMessages::Inform(QWidget*, const QString& text) {
    boxes_.push_back({Kind::Inform, {}, text, BusyCursorShows(), progressOpen && progressOpen()});
}

void ScriptedMessages::Error(QWidget*, const QString& text) {
    boxes_.push_back({Kind::Error, {}, text, BusyCursorShows(), progressOpen && progressOpen()});
}

// The question is recorded even when no answer is left. Each question uses up one answer: after a
// single AnswerNext(true), the first Ask gives true and the second false.
bool ScriptedMessages::Ask(QWidget*, const QString& caption, const QString& question) {
    boxes_.push_back(
        {Kind::Ask, caption, question, BusyCursorShows(), progressOpen && progressOpen()});
    if (answers_.empty()) {
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

QStringList ScriptedMessages::Texts() const {
    QStringList result;
    for (const Box& box : boxes_) {
        result << box.text;
    }
    return result;
}

namespace {

// The next scripted answer; none (a cancelled dialog) when the script has run out.
template <typename T>
std::optional<T> TakeNext(std::deque<std::optional<T>>& script) {
    // An empty entry in the script cancels just that dialog: with "a", empty, "b", the calls give
    // "a", a cancel, "b", and then cancels.
    std::optional<T> next;
    if (!script.empty()) {
        next.swap(script.front());
        script.pop_front();
    }
    return next;
}

}  // namespace

// All three file dialogs share one queue, so answers must be queued in the order the dialogs open.
// The hook runs before the answer is taken and may still queue it.
std::optional<QString> ScriptedDialogs::OpenFile(QWidget*, const QString&, const QString& filter) {
    ++fileDialogsShown;
    fileDialogs.push_back({filter, false});
    if (whileFileDialogOpen) {
        whileFileDialogOpen();
    }
    return TakeNext(files);
}

std::optional<QString> ScriptedDialogs::OpenAnyFile(QWidget*, const QString&,
                                                    const QString& filter) {
    ++fileDialogsShown;
    fileDialogs.push_back({filter, true});
    if (whileFileDialogOpen) {
        whileFileDialogOpen();
    }
    return TakeNext(files);
}

std::optional<QString> ScriptedDialogs::SaveFile(QWidget*, const QString&, const QString& filter,
                                                 const QString& suffix) {
    ++fileDialogsShown;
    fileDialogs.push_back({.filter = filter, .anyName = true, .saveSuffix = suffix});
    if (whileFileDialogOpen) {
        whileFileDialogOpen();
    }
    return TakeNext(files);
}

std::optional<QColor> ScriptedDialogs::PickColour(QWidget*, const QColor& initial) {
    colourDialogs.push_back(initial);
    return TakeNext(colours);
}

std::optional<QString> ScriptedDialogs::AskPassword(QWidget*, const QString& caption,
                                                    const QString& label) {
    passwordDialogs.emplace_back(caption, label);
    return TakeNext(passwords);
}

// The answer is settled during the call and only delivered later, so a change to secrets or
// running in between does not alter it. If context is destroyed first, done is never called.
void MemorySecretStore::Read(QObject* context, const QString& key, Done done) {
    ++reads;
    Answer answer;
    if (!running) {
        answer.outcome = Outcome::Unavailable;
    } else if (const auto found = secrets.find(key); found != secrets.end()) {
        answer = {Outcome::Found, found->second, {}};
    } else {
        answer.outcome = Outcome::Missing;
    }
    QTimer::singleShot(0, context, [done = std::move(done), answer]() mutable { done(answer); });
}

// The secret is stored at once, so a Read made before done runs already finds it. When the store
// is not running, secrets stays untouched.
void MemorySecretStore::Write(QObject* context, const QString& key, const QString& secret,
                              Done done) {
    Answer answer;
    if (running) {
        secrets[key] = secret;
        answer.outcome = Outcome::Found;
    }
    QTimer::singleShot(0, context, [done = std::move(done), answer]() mutable { done(answer); });
}

TestServices::TestServices(const QString& folder, QDateTime now)
    : clock(std::move(now)), paths(folder, folder), services{clock,   boxes, sound,    shell,
                                                             dialogs, paths, progress, secrets} {
    // The lambda keeps this, so the object must stay where it was built, neither copied nor moved.
    messages.progressOpen = [this] { return progress.open > 0; };
}

namespace {

// Holds an index, not a reference to its record, because opening another box may reallocate the
// vector. The ScriptedProgress must outlive it.
class ScriptedBox : public ProgressBox {
  public:
    ScriptedBox(ScriptedProgress& progress, std::size_t index)
        : progress_(progress), index_(index) {
        ++progress_.open;
    }
    ~ScriptedBox() override { --progress_.open; }

    bool Show(int done) override {
        progress_.boxes[index_].shown.push_back(done);
        // The hook runs before stopAt is checked, so it can still stop the command at this very
        // step.
        if (progress_.whileOpen) {
            progress_.whileOpen();
        }
        // Counts may skip values: with stopAt 3, showing 2 goes on and showing 5 stops.
        return progress_.stopAt && done >= *progress_.stopAt;
    }

  private:
    ScriptedProgress& progress_;
    std::size_t index_;
};

}  // namespace

std::unique_ptr<ProgressBox> ScriptedProgress::Open(QWidget*, const QString& label, int total) {
    boxes.push_back({label, total, {}});
    return std::make_unique<ScriptedBox>(*this, boxes.size() - 1);
}

}  // namespace plendra::test
