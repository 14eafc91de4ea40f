#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plendra::test {

// An HTTP proxy on a free port of 127.0.0.1 in front of a server on another, one request a
// connection, for what a real network does to a sync: it counts the requests, stops answering
// after a number of them (the server gone), holds back the answer of a PUT the server has
// already taken (the client killed mid-upload), and can hide sync-collection and rewrite every
// ETag it passes on (a server whose ETags change while its items do not).
class LoopbackProxy {
  public:
    explicit LoopbackProxy(int server_port);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // "METHOD path" of every request passed on since the last ClearRequests.
    std::vector<std::string> Requests() const;
    void ClearRequests();

    // From now on: answers this many requests, then closes every connection unanswered.
    void CloseAfter(int requests);
    // From now on: passes the nth PUT on to the server and keeps its answer until Release.
    void StallPut(int nth);
    // Waits until a PUT is held back; false after timeout_ms.
    bool WaitForStall(int timeout_ms);
    // Back to passing everything on, a held PUT's connection closed.
    void Release();

    // Every ETag passed on gets a suffix of its own for each value of generation (0: none);
    // If-Match and If-None-Match lose it on the way back. sync-collection is refused, so that
    // every run lists the collections whole and sees the new ETags.
    void RewriteEtags(int generation);

  private:
    void Serve();
    void Handle(int client);

    int listener_ = -1;
    int port_ = 0;
    int server_port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    int answers_left_ = -1;  // -1: no limit
    int puts_before_stall_ = -1;
    bool stalled_ = false;
    int etag_generation_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace plendra::test
