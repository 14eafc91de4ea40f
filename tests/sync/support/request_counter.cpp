/*
 * The constructor opens the listening socket and starts a thread in Accept, which gives each
 * connection a thread of its own in Relay. Relay forwards the bytes and reads the client's side as
 * HTTP to pick out request lines. These gather in requests_, which the relay threads and
 * TakeRequests share under mutex_. Both loops poll with a 20 ms timeout, so that they soon see
 * stopping_ when the destructor sets it and joins them.
 */
#include "request_counter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace plendra::test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    return address;
}

constexpr std::string_view kLengthName = "content-length:";

// Only the line's letters are lowered, since kLengthName is lower case already. The size check
// keeps std::equal from reading past a short line.
bool IsLengthLine(const std::string& line) {
    return line.size() > kLengthName.size() &&
           std::equal(kLengthName.begin(), kLengthName.end(), line.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

RequestCounter::RequestCounter(int server_port) : server_port_(server_port) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread(&RequestCounter::Accept, this);
}

RequestCounter::~RequestCounter() {
    stopping_ = true;
    // The acceptor ends first, because it is the thread that appends to relays_; after that the
    // vector can be walked without a lock.
    acceptor_.join();
    for (std::thread& relay : relays_) {
        relay.join();
    }
    close(listener_);
}

std::vector<std::string> RequestCounter::TakeRequests() {
    const std::lock_guard lock(mutex_);
    return std::exchange(requests_, {});
}

void RequestCounter::Accept() {
    pollfd entry{listener_, POLLIN, 0};
    while (!stopping_) {
        if (poll(&entry, 1, 20) > 0) {
            const int client = accept(listener_, nullptr, nullptr);
            relays_.emplace_back(&RequestCounter::Relay, this, client);
        }
    }
}

void RequestCounter::Relay(int client) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(server_port_);
    if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        close(client);
        return;
    }
    // The client's stream, read as requests: a head of lines, then Content-Length bytes.
    std::string line;
    bool first_line = true;
    std::size_t body_left = 0;
    std::size_t body_length = 0;
    // The client is entry 0 and the server entry 1, so 1 - side is the other end.
    pollfd entries[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    bool open = true;
    while (open && !stopping_) {
        if (poll(entries, 2, 20) <= 0) {
            continue;
        }
        for (int side = 0; side < 2 && open; ++side) {
            if ((entries[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t got = recv(entries[side].fd, buffer, sizeof buffer, 0);
            // Zero bytes mean that the peer has closed. MSG_NOSIGNAL turns a write to a closed
            // socket into an error instead of a SIGPIPE that would end the test program.
            if (got <= 0 ||
                send(entries[1 - side].fd, buffer, std::size_t(got), MSG_NOSIGNAL) != got) {
                open = false;
                break;
            }
            // The parser's state lives outside the poll loop, so a request may arrive split over
            // several reads, or several requests in one.
            for (ssize_t at = 0; side == 0 && at < got; ++at) {
                if (body_left > 0) {
                    --body_left;
                    continue;
                }
                if (buffer[at] != '\n') {
                    line += buffer[at];
                    continue;
                }
                if (line == "\r") {
                    // The blank line ends the head. The length is reset as it is taken, so that a
                    // following request without Content-Length counts as having no body.
                    body_left = std::exchange(body_length, 0);
                    first_line = true;
                } else if (first_line) {
                    const std::lock_guard lock(mutex_);
                    // "PUT /c/a.ics HTTP/1.1" is noted as "PUT /c/a.ics": the cut is at the last
                    // space.
                    requests_.push_back(line.substr(0, line.rfind(' ')));
                    first_line = false;
                } else if (IsLengthLine(line)) {
                    // std::stoul skips the space before the number and stops at the '\r' after it.
                    body_length = std::stoul(line.substr(kLengthName.size()));
                }
                line.clear();
            }
        }
    }
    close(server);
    close(client);
}

}  // namespace plendra::test
