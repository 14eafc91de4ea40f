/*
 * Starts a std::thread for the work and carries its reports and its end back to the object's
 * thread as queued calls, which run there in the order they were posted.
 */
#include "sync/exchange_thread.h"

#include <QMetaObject>

#include <utility>

namespace plendra {

ExchangeThread::ExchangeThread(QObject* parent) : QObject(parent) {}

ExchangeThread::~ExchangeThread() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ExchangeThread::Start(Work work) {
    if (thread_.joinable()) {
        thread_.join();
    }
    // Cleared after the join, so that a stop meant for the earlier work still reaches it.
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, work = std::move(work)] {
        const Report report = [this](std::string_view step, int done, int total) {
            const QString text = QString::fromUtf8(step.data(), qsizetype(step.size()));
            QMetaObject::invokeMethod(
                this, [this, text, done, total] { emit Progressed(text, done, total); },
                Qt::QueuedConnection);
            return !stop_;
        };
        work(report);
        // Queued: the end reaches the windows after every report before it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Written on the object's thread, so running_ needs no atomic.
                running_ = false;
                emit Finished();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace plendra
