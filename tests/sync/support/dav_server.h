#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace plendra::test {

enum class ServerKind { Radicale, Xandikos };

// A CalDAV/CardDAV server of its own on a free port of 127.0.0.1, its storage in a temporary
// folder, for the life of the object. Radicale asks for a password (a Cyrillic one, so that
// the bytes of Basic authentication are tested); Xandikos asks for none.
class DavServer {
  public:
    explicit DavServer(ServerKind kind);
    ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // One server of each kind for the whole test program, started when first asked for.
    static DavServer& Shared(ServerKind kind);

    ServerKind Kind() const { return kind_; }
    std::string Name() const { return kind_ == ServerKind::Radicale ? "Radicale" : "Xandikos"; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The principal's folder, where new collections go.
    std::string HomePath() const { return kind_ == ServerKind::Radicale ? "/anna/" : "/user/"; }
    std::string User() const { return "anna"; }
    std::string Password() const { return "пароль-Ёж 1"; }
    // The server's own messages, for a test that fails.
    std::string Log() const;

  private:
    bool StartOnce();
    void Stop();

    ServerKind kind_;
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace plendra::test
