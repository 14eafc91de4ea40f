/*
 * Runs a real CalDAV/CardDAV server as a child process for the tests. The constructor makes a
 * temporary folder, and for TLS a certificate, then StartOnce writes the configuration, forks the
 * server and waits until its port takes connections. ChangeKey goes through the same start again
 * on the old port. The folder holds the certificate, configuration, storage and log, so it has to
 * outlive the process: Stop comes before its removal. pid_ is positive only while there is a child
 * to stop and reap.
 */
#include "dav_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace plendra::test {
namespace {

// A port the kernel just gave out and took back; the server binds it a moment later.
int FreePort() {
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket_fd);
    return ntohs(address.sin_port);
}

// A completed TCP connection is taken as the sign that the server is up; no HTTP is spoken, so the
// check works for TLS as well.
bool Answers(int port) {
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool connected =
        connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socket_fd);
    return connected;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The standard output of a shell command line of the test's own.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run: " + command);
    }
    char buffer[256];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, got);
    }
    // pclose waits for the shell and gives its exit status, so a command that ends with an error
    // throws here instead of passing on its partial output.
    if (pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return output;
}

}  // namespace

DavServer::DavServer(ServerKind kind, Transport transport) : kind_(kind), transport_(transport) {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("plendra-dav-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    // The certificate has to exist before StartOnce, whose configuration names its files.
    if (transport_ == Transport::SelfSignedTls) {
        MakeCertificate();
    }
    // Another program may take the free port between the look and the bind: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnce(FreePort())) {
            return;
        }
    }
    // The log lies in the folder, so it is read before the folder goes. A constructor that throws
    // gets no destructor call, hence the cleanup by hand.
    const std::string log = Log();
    Stop();
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(Name() + " did not start:\n" + log);
}

DavServer::~DavServer() {
    Stop();
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(folder_, ignored);
}

DavServer& DavServer::Shared(ServerKind kind) {
    static std::map<ServerKind, std::unique_ptr<DavServer>> servers;
    // A reference into the map, so the assignment below fills the slot itself. If the constructor
    // throws, the slot stays null and the next call tries again. The servers stop when the static
    // map is destroyed at program exit.
    std::unique_ptr<DavServer>& server = servers[kind];
    if (!server) {
        server = std::make_unique<DavServer>(kind);
    }
    return *server;
}

std::string DavServer::Log() const {
    std::ifstream in(folder_ / "server.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void DavServer::MakeCertificate() const {
    // -nodes leaves the key without a passphrase, so the server can start unattended. The IP
    // subjectAltName matches the address in BaseUrl. A later call overwrites both files, which is
    // how ChangeKey replaces the key.
    CommandOutput(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        (folder_ / "key.pem").string() + "' -out '" + (folder_ / "cert.pem").string() +
        "' 2>/dev/null");
}

// Goes from the certificate to its public key, to DER, to a SHA-256 digest, to base64 on one line
// (-A). The pin depends on the key alone, so a new certificate over the same key would keep it.
std::string DavServer::KeyPin() const {
    std::string digest = CommandOutput(
        "openssl x509 -in '" + (folder_ / "cert.pem").string() +
        "' -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | "
        "openssl base64 -A");
    return "sha256//" + digest;
}

void DavServer::ChangeKey() {
    // The old process has to release the port first, since the new one takes the same port to keep
    // the server's origin unchanged.
    Stop();
    MakeCertificate();
    if (!StartOnce(port_)) {
        throw std::runtime_error(Name() + " did not start again:\n" + Log());
    }
}

// Makes one attempt to start on the given port. False means that the child exited early, for
// example because the port was taken, or that nothing accepted a connection within 30 seconds;
// either way no child is left behind.
bool DavServer::StartOnce(int port_number) {
    port_ = port_number;
    const std::string port = std::to_string(port_);
    std::vector<std::string> arguments;
    if (kind_ == ServerKind::Radicale) {
        WriteText(folder_ / "users", User() + ":" + Password() + "\n");
        // Behind TLS the log says which requests arrived (info), so a test sees what was sent.
        const bool tls = transport_ == Transport::SelfSignedTls;
        const std::string tls_options =
            tls ? "ssl = True\ncertificate = " + (folder_ / "cert.pem").string() +
                      "\nkey = " + (folder_ / "key.pem").string() + "\n"
                : "";
        WriteText(
            folder_ / "config",
            "[server]\nhosts = 127.0.0.1:" + port + "\n" + tls_options +
                "[auth]\ntype = htpasswd\nhtpasswd_filename = " + (folder_ / "users").string() +
                "\nhtpasswd_encryption = plain\ndelay = 0\n[storage]\n" +
                "filesystem_folder = " + (folder_ / "collections").string() +
                "\n[logging]\nlevel = " + (tls ? "info" : "warning") + "\n");
        arguments = {"radicale", "--config", (folder_ / "config").string()};
    } else {
        arguments = {"xandikos", "--defaults", "-d", (folder_ / "data").string(),
                     "-l",       "127.0.0.1",  "-p", port};
    }
    const std::string log = (folder_ / "server.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        // Gone with the test program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Appending keeps the earlier messages across ChangeKey, so a count of logged requests
        // taken before the restart can still be compared with one taken after it.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // execvp wants a null-terminated array of pointers; these point into arguments, which
        // stays alive until the exec.
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips the exit handlers and stream buffers copied
        // from the test program, and the parent sees the early exit in its waitpid.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looked at before connecting, because another program that holds the port would accept
        // the connection too. The child is reaped here, so pid_ is cleared to keep Stop from
        // signalling a number that may be reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Answers(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    Stop();
    return false;
}

// Asks with SIGTERM, allows five seconds, then kills. Both ways reap the child, and clearing pid_
// makes a second call do nothing, as when the destructor follows a failed ChangeKey.
void DavServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }
}

}  // namespace plendra::test
