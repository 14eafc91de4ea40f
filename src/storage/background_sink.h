#pragma once

#include "storage/database_file.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plendra {

// Hands the bytes given to it to sink on a thread of its own, a block at a time, so that
// making a large file's bytes (encoding or encrypting them) and writing them go on at once.
// Finish hands over the last block and waits until sink has taken everything.
class BackgroundSink {
  public:
    explicit BackgroundSink(ByteSink sink, std::size_t blockBytes = std::size_t(1) << 20);
    BackgroundSink(const BackgroundSink&) = delete;
    BackgroundSink& operator=(const BackgroundSink&) = delete;
    ~BackgroundSink();

    // Takes bytes after those taken before; false once sink refused a block.
    bool Add(std::string_view bytes);
    // False when sink refused any block.
    bool Finish();

  private:
    void Hand(std::string&& block);
    void Write();

    ByteSink sink_;
    std::size_t blockBytes_;
    std::string filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;    // blocks waiting for sink, in order
    std::vector<std::string> spare_;  // written blocks whose room is used again
    bool finished_ = false;
    bool failed_ = false;
    std::thread writer_;
};

}  // namespace plendra
