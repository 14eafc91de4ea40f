#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace plendra::test {

enum class ServerKind { Radicale, Xandikos };

// Plain http, or https by Radicale's own TLS with a self-signed certificate for 127.0.0.1 that
// the test makes with openssl (trusted by no certificate store).
enum class Transport { Plain, SelfSignedTls };

// A CalDAV/CardDAV server of its own on a free port of 127.0.0.1, its storage in a temporary
// folder, for the life of the object. Radicale asks for a password (a Cyrillic one, so that
// the bytes of Basic authentication are tested); Xandikos asks for none.
class DavServer {
  public:
    explicit DavServer(ServerKind kind, Transport transport = Transport::Plain);
    ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // One server of each kind for the whole test program, started when first asked for.
    static DavServer& Shared(ServerKind kind);

    ServerKind Kind() const { return kind_; }
    std::string Name() const { return kind_ == ServerKind::Radicale ? "Radicale" : "Xandikos"; }
    std::string BaseUrl() const {
        return std::string(transport_ == Transport::Plain ? "http" : "https") +
               "://127.0.0.1:" + std::to_string(port_) + "/";
    }
    // The principal's folder, where new collections go.
    std::string HomePath() const { return kind_ == ServerKind::Radicale ? "/anna/" : "/user/"; }
    std::string User() const { return "anna"; }
    std::string Password() const { return "пароль-Ёж 1"; }
    // The server's own messages, for a test that fails.
    std::string Log() const;

    // Self-signed TLS: libcurl's pin of the certificate's key, computed by openssl alone.
    std::string KeyPin() const;
    // Self-signed TLS: restarts the server on its port with a certificate of a new key.
    void ChangeKey();

  private:
    bool StartOnce(int port);
    void Stop();
    void MakeCertificate() const;

    ServerKind kind_;
    Transport transport_;
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace plendra::test
