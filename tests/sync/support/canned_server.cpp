/*
 * Plays back raw HTTP answers over loopback, so that a client can be tested against exact bytes.
 * The constructor opens the listener and hands the answers to one thread, which takes connections
 * in order and spends one answer on each. The requests it reads are shared with the test's thread
 * under the mutex. Waits go through Readable, which watches the stop flag, so the destructor can
 * end the thread mid-script.
 */
#include "canned_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace plendra::test {
namespace {

// Polls in 20 ms slices, so a set stop flag is noticed soon even when the socket stays silent. A
// hang-up counts as readable too, and the recv that follows reports it.
bool Readable(int socket_fd, const std::atomic<bool>& stopping) {
    pollfd entry{socket_fd, POLLIN, 0};
    while (!stopping) {
        if (poll(&entry, 1, 20) > 0) {
            return true;
        }
    }
    return false;
}

// The head of a request and as much of its body as Content-Length says.
std::string ReadRequest(int connection, const std::atomic<bool>& stopping) {
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted && Readable(connection, stopping)) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, std::size_t(got));
        const std::size_t head_end = request.find("\r\n\r\n");
        if (head_end != std::string::npos && wanted == std::string::npos) {
            const std::size_t length = request.find("Content-Length: ");
            // With the blank line at 60 and a length of 5, wanted becomes 60 + 4 + 5 = 69; without
            // the header the request ends at its blank line.
            wanted =
                head_end + 4 +
                (length < head_end ? std::strtoul(request.c_str() + length + 16, nullptr, 10) : 0);
        }
    }
    return request;
}

}  // namespace

std::string CannedAnswer(const std::string& status, const std::string& headers,
                         const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

CannedServer::CannedServer(std::vector<std::string> answers) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose; getsockname below reads the choice
    // back.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&CannedServer::Serve, this, std::move(answers));
}

CannedServer::~CannedServer() {
    stopping_ = true;
    // The thread polls the listener, so it has to end before the descriptor is closed.
    thread_.join();
    close(listener_);
}

std::vector<std::string> CannedServer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void CannedServer::Serve(std::vector<std::string> answers) {
    for (const std::string& answer : answers) {
        if (!Readable(listener_, stopping_)) {
            return;
        }
        const int connection = accept(listener_, nullptr, nullptr);
        std::string request = ReadRequest(connection, stopping_);
        {
            // Stored before the answer goes out, so a client that has its answer finds its request
            // in Requests.
            const std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        if (answer.empty()) {
            char ignored[256];
            while (Readable(connection, stopping_) &&
                   recv(connection, ignored, sizeof ignored, 0) > 0) {
            }
        } else {
            send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        close(connection);
    }
}

}  // namespace plendra::test
