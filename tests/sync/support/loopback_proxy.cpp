/*
 * Stands between a sync client and a local server, and bends the traffic on request. One thread
 * accepts a connection, reads a whole request, asks the server over a fresh connection and sends
 * the answer back, so requests are handled strictly one after another. The test's thread sets the
 * faults through the public methods, and Handle reads them under the same mutex. Messages are held
 * without framing: ParseHead strips the length and connection headers, and Bytes writes new ones,
 * so a body can be altered on the way.
 */
#include "loopback_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace plendra::test {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(sent));
    }
    return true;
}

// After this, a recv that gets nothing for that many seconds fails, which the reading loops here
// treat like the end of the connection.
void SetTimeout(int fd, int seconds) {
    timeval timeout{.tv_sec = seconds, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// An HTTP message: its first line, its header lines and its body, without framing.
struct Message {
    std::string start;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The name has to be given in lower case, since only the stored key is lowered. The first
    // match wins, and a missing header gives an empty string.
    std::string Header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (Lower(key) == name) {
                return value;
            }
        }
        return {};
    }
    void Drop(std::string_view name) {
        std::erase_if(headers, [&](const auto& header) { return Lower(header.first) == name; });
    }
    std::string Bytes() const {
        std::string bytes = start + "\r\n";
        for (const auto& [key, value] : headers) {
            bytes += key + ": " + value + "\r\n";
        }
        // The length is counted from the body as it is now, after any unchunking or marking.
        // Connection: close makes the server end its answer by closing, which AskServer relies on.
        bytes += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        return bytes + body;
    }
};

// Takes the head without its closing blank line. Lines without a colon are skipped.
Message ParseHead(std::string_view head) {
    Message message;
    std::size_t at = head.find("\r\n");
    message.start = std::string(head.substr(0, at));
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const std::size_t next = head.find("\r\n", at + 2);
        // On the last line next is npos; the count is then far too large and substr cuts it at the
        // end of the head.
        const std::string_view line = head.substr(at + 2, next - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            // A value that is empty or all spaces gives npos, which min turns into the whole
            // length, leaving an empty value.
            value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
            message.headers.emplace_back(line.substr(0, colon), value);
        }
        at = next;
    }
    // Bytes writes both of these itself, so keeping them would send them twice, perhaps with an
    // old length.
    message.Drop("content-length");
    message.Drop("connection");
    return message;
}

// For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, so 5 bytes are copied from offset 3
// and 1 + 2 + 5 + 2 = 10 are removed; the 0 that follows ends the body. A body cut short gives
// what had arrived.
std::string Unchunked(std::string_view body) {
    std::string plain;
    for (;;) {
        const std::size_t line_end = body.find("\r\n");
        if (line_end == std::string_view::npos) {
            return plain;
        }
        const std::size_t size = std::stoul(std::string(body.substr(0, line_end)), nullptr, 16);
        if (size == 0) {
            return plain;
        }
        plain.append(body.substr(line_end + 2, size));
        body.remove_prefix(std::min(body.size(), line_end + 2 + size + 2));
    }
}

// A request read whole from the client; false when the connection ended before.
bool ReadRequest(int fd, Message& request) {
    std::string bytes;
    char buffer[16384];
    std::size_t head_end = std::string::npos;
    while ((head_end = bytes.find(kHeadEnd)) == std::string::npos) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        bytes.append(buffer, std::size_t(got));
    }
    const std::string head = bytes.substr(0, head_end);
    std::string body = bytes.substr(head_end + kHeadEnd.size());
    const Message parsed_head = ParseHead(head);
    // The leading line break ties the match to the start of a header line. Lower keeps positions,
    // so the offset also fits head, and 17 is the length of the searched text. Without the header
    // the body counts as empty.
    const std::size_t length_at = Lower(head).find("\r\ncontent-length:");
    const std::size_t length =
        length_at == std::string::npos ? 0 : std::stoul(head.substr(length_at + 17));
    // A client that sent Expect may hold its body back until it hears this, so it has to go out
    // before the wait for the body. The header is dropped below because it has been answered here.
    if (Lower(parsed_head.Header("expect")) == "100-continue") {
        SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    while (body.size() < length) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        body.append(buffer, std::size_t(got));
    }
    request = parsed_head;
    request.Drop("expect");
    request.body = body;
    return true;
}

// The server's answer to request, read to the end of its connection; false when it gave none.
bool AskServer(int port, const Message& request, Message& answer) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    SetTimeout(fd, 30);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !SendAll(fd, request.Bytes())) {
        close(fd);
        return false;
    }
    std::string bytes;
    char buffer[16384];
    // Reads until the server closes, as the request asked it to; 30 seconds of silence end the
    // loop too.
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, std::size_t(got));
    }
    close(fd);
    // Interim answers (100 Continue) come before the real one.
    while (bytes.starts_with("HTTP/1.1 1") && bytes.find(kHeadEnd) != std::string::npos) {
        bytes.erase(0, bytes.find(kHeadEnd) + kHeadEnd.size());
    }
    const std::size_t head_end = bytes.find(kHeadEnd);
    if (head_end == std::string::npos) {
        return false;
    }
    // Noted from the raw head, because the header is then dropped: the client gets the body
    // unchunked, with a Content-Length.
    const bool chunked =
        Lower(bytes.substr(0, head_end)).find("transfer-encoding: chunked") != std::string::npos;
    answer = ParseHead(bytes.substr(0, head_end));
    answer.Drop("transfer-encoding");
    answer.body = bytes.substr(head_end + kHeadEnd.size());
    if (chunked) {
        answer.body = Unchunked(answer.body);
    }
    return true;
}

// An ETag with suffix put inside its closing quote.
std::string Marked(std::string etag, const std::string& suffix) {
    // With suffix -proxy2, "abc" in quotes becomes "abc-proxy2" with the closing quote still last;
    // an unquoted value gets the suffix at its end.
    const std::size_t quote = etag.rfind('"');
    etag.insert(quote == std::string::npos ? etag.size() : quote, suffix);
    return etag;
}

// Every getetag value of a multistatus body marked with suffix.
std::string MarkedEtags(std::string body, const std::string& suffix) {
    // The search text leaves out the namespace prefix, so it fits whichever one the server uses.
    // It also finds closing tags; what follows those up to the next tag is blank, and the check
    // below skips it.
    for (std::size_t at = body.find("getetag>"); at != std::string::npos;
         at = body.find("getetag>", at + 8)) {
        const std::size_t start = at + 8;
        const std::size_t end = body.find('<', start);
        std::string_view value = std::string_view(body).substr(start, end - start);
        if (value.find_first_not_of(" \r\n\t") == std::string_view::npos) {
            continue;
        }
        // The closing quote may be written as the six characters &quot; or as a plain one, and the
        // suffix goes before it in both cases.
        const std::size_t quote = value.ends_with("&quot;") ? value.size() - 6
                                  : value.ends_with('"')    ? value.size() - 1
                                                            : value.size();
        // This may move the body's storage, so value must not be used after it; the next round
        // takes a new view.
        body.insert(start + quote, suffix);
    }
    return body;
}

// The ETag a client sends back, without the mark the proxy gave it.
std::string Unmarked(std::string etag) {
    // Removes from the mark up to the next quote, so a mark of an earlier generation is taken off
    // as well. A value without a mark, such as *, passes unchanged.
    const std::size_t mark = etag.find("-proxy");
    if (mark != std::string::npos) {
        const std::size_t end = etag.find('"', mark);
        etag.erase(mark, (end == std::string::npos ? etag.size() : end) - mark);
    }
    return etag;
}

}  // namespace

LoopbackProxy::LoopbackProxy(int server_port) : server_port_(server_port) {
    // Close-on-exec keeps a server process started by the tests from inheriting the socket and
    // holding it open.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the proxy cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the listener and port_ are ready for it.
    thread_ = std::thread([this] { Serve(); });
}

LoopbackProxy::~LoopbackProxy() {
    stopping_ = true;
    changed_.notify_all();
    // The thread uses the listener and the members, so it has to end before they go.
    thread_.join();
    close(listener_);
}

std::vector<std::string> LoopbackProxy::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackProxy::ClearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

// Zero closes connections from the next one on, and -1 is the state without a limit.
void LoopbackProxy::CloseAfter(int requests) {
    const std::lock_guard lock(mutex_);
    answers_left_ = requests;
}

// nth counts from 1 and is stored as the number of PUTs to let through first.
void LoopbackProxy::StallPut(int nth) {
    const std::lock_guard lock(mutex_);
    puts_before_stall_ = nth - 1;
}

bool LoopbackProxy::WaitForStall(int timeout_ms) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a PUT that stalled before this call is reported
    // at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return stalled_; });
}

// Clearing stalled_ is what lets the waiting Handle go. The ETag generation is left as it was.
void LoopbackProxy::Release() {
    const std::lock_guard lock(mutex_);
    answers_left_ = -1;
    puts_before_stall_ = -1;
    stalled_ = false;
    changed_.notify_all();
}

void LoopbackProxy::RewriteEtags(int generation) {
    const std::lock_guard lock(mutex_);
    etag_generation_ = generation;
}

void LoopbackProxy::Serve() {
    while (!stopping_) {
        pollfd waiting{.fd = listener_, .events = POLLIN, .revents = 0};
        // The 50 ms limit lets the loop look at the stop flag when no client comes.
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            SetTimeout(client, 30);
            // Runs on this same thread, so while a PUT is held back later connections wait in the
            // listen queue.
            Handle(client);
            close(client);
        }
    }
}

void LoopbackProxy::Handle(int client) {
    {
        const std::lock_guard lock(mutex_);
        // With CloseAfter(2) the counter goes 2, 1, 0 over two requests, and the third connection
        // ends here before its request is read or recorded.
        if (answers_left_ == 0) {
            return;  // the server is gone
        }
    }
    Message request;
    if (!ReadRequest(client, request)) {
        return;
    }
    const std::string method = request.start.substr(0, request.start.find(' '));
    bool stall = false;
    int generation = 0;
    {
        const std::lock_guard lock(mutex_);
        // Cuts off the protocol version: "PUT /anna/a.ics HTTP/1.1" is kept as "PUT /anna/a.ics".
        requests_.push_back(request.start.substr(0, request.start.rfind(' ')));
        if (answers_left_ > 0) {
            --answers_left_;
        }
        if (method == "PUT" && puts_before_stall_ >= 0) {
            // After StallPut(2) the counter is 1: the first PUT finds 1 and leaves 0, the second
            // finds 0 and stalls, leaving -1, so later PUTs pass until StallPut is called again.
            stall = puts_before_stall_-- == 0;
        }
        // Copied once, so the request and its answer use the same generation even if RewriteEtags
        // is called in between.
        generation = etag_generation_;
    }
    const std::string suffix = "-proxy" + std::to_string(generation);
    if (generation > 0) {
        // The request is already recorded and counted here, though the server does not see it.
        if (method == "REPORT" && request.body.find("sync-collection") != std::string::npos) {
            Message refusal{.start = "HTTP/1.1 403 Forbidden",
                            .headers = {{"Content-Type", "application/xml"}},
                            .body = R"(<?xml version="1.0"?><D:error xmlns:D="DAV:">)"
                                    R"(<D:supported-report/></D:error>)"};
            SendAll(client, refusal.Bytes());
            return;
        }
        // The server knows only its own ETags, so a marked one would fail its If-Match.
        for (auto& [name, value] : request.headers) {
            if (Lower(name) == "if-match" || Lower(name) == "if-none-match") {
                value = Unmarked(value);
            }
        }
    }
    Message answer;
    if (!AskServer(server_port_, request, answer)) {
        return;
    }
    // Comes after AskServer, so the server has already handled the PUT when WaitForStall returns
    // true. The wait gives up the mutex, which Release needs. However it ends, the answer is
    // dropped and Serve closes the connection.
    if (stall) {
        std::unique_lock lock(mutex_);
        stalled_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !stalled_ || stopping_; });
        return;
    }
    // Header and body get the same suffix, so an ETag from a PUT or GET matches the one in a later
    // listing of the same generation.
    if (generation > 0) {
        for (auto& [name, value] : answer.headers) {
            if (Lower(name) == "etag") {
                value = Marked(value, suffix);
            }
        }
        answer.body = MarkedEtags(answer.body, suffix);
    }
    SendAll(client, answer.Bytes());
}

}  // namespace plendra::test
