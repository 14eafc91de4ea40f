#pragma once

#include "storage/result.h"
#include "sync/dav_url.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The public keys the user accepted for servers whose certificate the system's store does not
// vouch for: a server's origin (https://host[:port]) and libcurl's pin of its key.
using AcceptedKeys = std::map<std::string, std::string>;

// libcurl's pin of the public key of the PEM certificate: "sha256//" and the base64 SHA-256
// of its DER SubjectPublicKeyInfo, the figure `openssl pkey -pubin -outform der | openssl dgst
// -sha256 -binary | base64` gives on the server. Empty when pem holds no certificate.
std::string KeyPinOfCertificate(std::string_view pem);

// The pin of the key the server of url presents, read by a TLS handshake without verification
// on a connection of its own that sends nothing after the handshake and is closed at once;
// nullopt when no handshake came about.
std::optional<std::string> ReadServerKeyPin(const DavUrl& url, long connect_timeout_seconds);

// The refusal of a server whose key is untrusted: it shows the key's pin for the user to compare
// with the server's own, and the key accepted before when it has changed.
Error UntrustedKeyMessage(const std::string& origin, const std::string& pin,
                          const std::string* accepted_pin);

}  // namespace plendra
