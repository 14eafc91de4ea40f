/*
 * Works out the pin of a server's public key and words the refusal that shows it. The probe makes
 * a TLS handshake with verification off, has libcurl collect the certificate chain, and hands the
 * first certificate's PEM on to be reduced to its public key, hashed and encoded. A failure on the
 * way comes out as an empty string or nullopt, not as an error with a message.
 */
#include "sync/server_key.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <array>

namespace plendra {
namespace {

std::string Base64(const unsigned char* bytes, unsigned int length) {
    // EVP_EncodeBlock writes four characters for each three bytes begun, then a NUL. A 32-byte
    // digest needs 4 * 11 + 1 = 45; the call returns 44, and the resize drops the NUL.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes, int(length));
    encoded.resize(std::size_t(written));
    return encoded;
}

// The DER SubjectPublicKeyInfo of the first certificate of pem.
std::string PublicKeyDer(std::string_view pem) {
    // The BIO reads pem in place, so the view needs no terminator but must outlive the parsing.
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    std::string der;
    unsigned char* bytes = nullptr;
    // With bytes null, i2d allocates the buffer, which this function then owns. The X509_PUBKEY
    // belongs to the certificate and is not freed by itself. The frees below accept null, so
    // failures take the same way out.
    const int length = certificate ? i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &bytes) : 0;
    if (length > 0) {
        der.assign(reinterpret_cast<const char*>(bytes), std::size_t(length));
    }
    OPENSSL_free(bytes);
    X509_free(certificate);
    return der;
}

}  // namespace

std::string KeyPinOfCertificate(std::string_view pem) {
    const std::string der = PublicKeyDer(pem);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_length = 0;
    // Without the check for empty der, a PEM that cannot be read would give the digest of no
    // bytes, which looks like a real pin.
    if (der.empty() || EVP_Digest(der.data(), der.size(), digest.data(), &digest_length,
                                  EVP_sha256(), nullptr) != 1) {
        return {};
    }
    return "sha256//" + Base64(digest.data(), digest_length);
}

std::optional<std::string> ReadServerKeyPin(const DavUrl& url, long connect_timeout_seconds) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return std::nullopt;
    }
    // A handle of its own, so that this unverified connection is never reused for a request.
    const std::string address = url.Origin() + "/";
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Keeps libcurl from using signals for its timeouts, which a program with several threads
    // needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // HTTP/1.1 only: nothing, not even the preface of HTTP/2, follows the handshake.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The key is wanted precisely when the certificate would fail these checks, and a failed check
    // would end the handshake before it could be read.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    // Bounds the whole transfer, handshake included: a connect timeout of 10 seconds gives 20
    // here.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 2 * connect_timeout_seconds);
    std::optional<std::string> pin;
    // The chain belongs to the handle and goes with curl_easy_cleanup, so the pin is built as a
    // string of its own before that.
    curl_certinfo* chain = nullptr;
    if (curl_easy_perform(curl) == CURLE_OK &&
        curl_easy_getinfo(curl, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain != nullptr &&
        chain->num_of_certs > 0) {
        // The server's own certificate comes first; its "Cert:" field is the PEM.
        for (const curl_slist* field = chain->certinfo[0]; field != nullptr; field = field->next) {
            const std::string_view text(field->data);
            if (text.starts_with("Cert:")) {
                std::string found = KeyPinOfCertificate(text.substr(5));
                if (!found.empty()) {
                    pin = std::move(found);
                }
            }
        }
    }
    curl_easy_cleanup(curl);
    return pin;
}

Error UntrustedKeyMessage(const std::string& origin, const std::string& pin,
                          const std::string* accepted_pin) {
    const std::string why =
        accepted_pin != nullptr
            ? "Ключ сервера " + origin + " сменился: был принят ключ " + *accepted_pin +
                  ", а сервер предъявил другой, и хранилище сертификатов системы его не "
                  "подтверждает."
            : "Сертификат сервера " + origin + " не подтверждён хранилищем сертификатов системы.";
    return Refusal(why +
                   " Соединение прервано, пароль не отправлен. Отпечаток SHA-256 открытого "
                   "ключа сервера: " +
                   pin +
                   ". Примите этот ключ для сервера, только если на самом сервере видите тот же "
                   "отпечаток.");
}

}  // namespace plendra
