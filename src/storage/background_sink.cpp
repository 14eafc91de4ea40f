/*
 * Carries bytes from the calling thread to sink through a short queue of blocks. Add gathers them
 * in filling_, which the writer thread does not touch, and passes full blocks through Hand to
 * full_. Write takes them in order and calls sink with mutex_ released, so both sides work at
 * once. mutex_ guards the queue, spare_ and the flags while both threads run, and changed_ wakes
 * either side.
 */
#include "storage/background_sink.h"

#include <utility>

namespace plendra {

namespace {

// Blocks made but not yet written: enough to keep both sides busy, little memory.
constexpr std::size_t kBlocksInFlight = 4;

}  // namespace

// writer_ is the last member declared, so its thread starts once the queue, lock and flags exist.
BackgroundSink::BackgroundSink(ByteSink sink, std::size_t blockBytes)
    : sink_(std::move(sink)), blockBytes_(blockBytes), writer_([this] { Write(); }) {
    filling_.reserve(blockBytes_);
}

BackgroundSink::~BackgroundSink() {
    Finish();
}

bool BackgroundSink::Add(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t taken = std::min(blockBytes_ - filling_.size(), bytes.size());
        filling_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (filling_.size() == blockBytes_) {
            Hand(std::move(filling_));
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                filling_ = std::move(spare_.back());
                spare_.pop_back();
            }
            // A spare block still holds its old bytes, and a block Hand dropped after a failure is
            // still full.
            filling_.clear();
            filling_.reserve(blockBytes_);
        }
    }
    std::lock_guard lock(mutex_);
    return !failed_;
}

bool BackgroundSink::Finish() {
    if (writer_.joinable()) {
        if (!filling_.empty()) {
            Hand(std::move(filling_));
        }
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
    return !failed_;
}

void BackgroundSink::Hand(std::string&& block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < kBlocksInFlight || failed_; });
    if (!failed_) {
        full_.push_back(std::move(block));
    }
    lock.unlock();
    changed_.notify_all();
}

void BackgroundSink::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !full_.empty() || finished_; });
        // finished_ ends the loop only once full_ is drained.
        if (full_.empty()) {
            return;
        }
        std::string block = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        changed_.notify_all();
        const bool written = sink_(block);
        lock.lock();
        failed_ = failed_ || !written;
        if (failed_) {
            // With the queue emptied, sink gets no block after one it refused.
            full_.clear();
        }
        spare_.push_back(std::move(block));
        changed_.notify_all();
    }
}

}  // namespace plendra
