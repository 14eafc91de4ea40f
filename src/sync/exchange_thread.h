#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

namespace plendra {

// Runs the network step of a sync on a thread of its own, so that the windows and the
// one-second tick go on meanwhile. The work reports its progress through the function it is
// given, which tells it to stop once Stop was called; the reports and the end arrive as
// signals on the thread of the windows.
class ExchangeThread : public QObject {
    Q_OBJECT
  public:
    using Report = std::function<bool(std::string_view step, int done, int total)>;
    using Work = std::function<void(const Report& report)>;

    explicit ExchangeThread(QObject* parent = nullptr);
    // Asks the work to stop and waits for it: it never outlives what it works on.
    ~ExchangeThread() override;
    ExchangeThread(const ExchangeThread&) = delete;
    ExchangeThread& operator=(const ExchangeThread&) = delete;

    // Starts work; one at a time.
    void Start(Work work);
    bool Running() const { return running_; }
    // The work stops at its next report, keeping what it did.
    void Stop() { stop_ = true; }
    bool Stopped() const { return stop_; }

  signals:
    void Progressed(const QString& step, int done, int total);
    void Finished();

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};

}  // namespace plendra
