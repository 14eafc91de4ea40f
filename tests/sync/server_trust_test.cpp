// Trust in an https server that no certificate store vouches for: Radicale behind a
// self-signed certificate is refused with its key's fingerprint and nothing sent, taken once
// the user accepted that key, and refused again when the server's key changes.
#include "support/dav_server.h"

#include "sync/http_client.h"

#include <gtest/gtest.h>

namespace plendra::test {
namespace {

std::size_t RequestsLogged(const DavServer& server) {
    const std::string log = server.Log();
    std::size_t count = 0;
    for (std::size_t at = log.find(" request for "); at != std::string::npos;
         at = log.find(" request for ", at + 1)) {
        ++count;
    }
    return count;
}

struct Attempt {
    Result<HttpResponse> response;
    std::string refused_pin;
};

Attempt Propfind(const DavServer& server, const AcceptedKeys& keys) {
    const Credentials credentials{server.User(), server.Password()};
    const DavUrl url = *ParseServerUrl(server.BaseUrl());
    HttpClient http{url, credentials, {}, keys};
    const HttpRequest request{.method = "PROPFIND", .url = url, .headers = {{"Depth", "0"}}};
    // Twice over one client: the second request goes by the pin at once.
    Result<HttpResponse> first = http.Send(request);
    if (!first) {
        return {std::move(first), http.RefusedKeyPin()};
    }
    return {http.Send(request), http.RefusedKeyPin()};
}

TEST(ServerTrust, TakesOnlyTheKeyTheUserAcceptedForThatServer) {
    DavServer server(ServerKind::Radicale, Transport::SelfSignedTls);
    const std::string origin = ParseServerUrl(server.BaseUrl())->Origin();
    const std::string pin = server.KeyPin();

    // The same key accepted for another port of the host is another server's.
    const Attempt refused = Propfind(server, {{"https://127.0.0.1:1", pin}});
    ASSERT_FALSE(refused.response);
    EXPECT_EQ(refused.response.Error().kind, ErrorKind::Refusal);
    EXPECT_NE(refused.response.Error().message.find("не подтверждён хранилищем"), std::string::npos)
        << refused.response.Error().message;
    EXPECT_NE(refused.response.Error().message.find(pin), std::string::npos)
        << refused.response.Error().message;
    EXPECT_EQ(refused.refused_pin, pin);
    EXPECT_EQ(RequestsLogged(server), 0u) << server.Log();

    const Attempt accepted = Propfind(server, {{origin, pin}});
    ASSERT_TRUE(accepted.response) << accepted.response.Error().message;
    EXPECT_EQ(accepted.response->status, 207);
    EXPECT_EQ(accepted.refused_pin, "");
    EXPECT_EQ(RequestsLogged(server), 2u) << server.Log();

    server.ChangeKey();
    const std::string new_pin = server.KeyPin();
    ASSERT_NE(new_pin, pin);
    const std::size_t before = RequestsLogged(server);
    const Attempt changed = Propfind(server, {{origin, pin}});
    ASSERT_FALSE(changed.response);
    const std::string& message = changed.response.Error().message;
    EXPECT_NE(message.find("сменился"), std::string::npos) << message;
    EXPECT_NE(message.find(new_pin), std::string::npos) << message;
    EXPECT_NE(message.find(pin), std::string::npos) << message;
    EXPECT_EQ(changed.refused_pin, new_pin);
    EXPECT_EQ(RequestsLogged(server), before) << server.Log();
}

}  // namespace
}  // namespace plendra::test
