#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plendra::test {

// A server on a free port of 127.0.0.1 that answers its connections in turn with the raw
// HTTP answers it was given, one a connection, and keeps every request it read. An empty
// answer reads the request and then says nothing until the server is dropped.
class CannedServer {
  public:
    explicit CannedServer(std::vector<std::string> answers);
    ~CannedServer();
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> Requests() const;

  private:
    void Serve(std::vector<std::string> answers);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A complete answer with that status line, extra header lines and body.
std::string CannedAnswer(const std::string& status, const std::string& headers,
                         const std::string& body);

}  // namespace plendra::test
