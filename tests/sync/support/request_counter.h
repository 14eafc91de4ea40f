#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plendra::test {

// A relay on a free port of 127.0.0.1 to a server on another, that passes every byte both
// ways and notes the request line (method and target) of each request on the way, so that a
// test counts what a client sent.
class RequestCounter {
  public:
    explicit RequestCounter(int server_port);
    ~RequestCounter();
    RequestCounter(const RequestCounter&) = delete;
    RequestCounter& operator=(const RequestCounter&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // "METHOD target" of every request relayed since the last call.
    std::vector<std::string> TakeRequests();

  private:
    void Accept();
    void Relay(int client);

    int server_port_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

}  // namespace plendra::test
