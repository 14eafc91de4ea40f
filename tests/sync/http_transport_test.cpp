// What the HTTP layer does with answers no real server gives on purpose: redirects elsewhere,
// silence, floods, failures; and that the password goes nowhere but the account's server.
#include "support/canned_server.h"

#include "sync/dav_client.h"
#include "sync/http_client.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace plendra::test {
namespace {

// Plays prepared answers to the HTTP client and checks both the result and the raw requests that
// arrived. A test gives its CannedServer the answers in order, sends through SendTo, HttpClient or
// DavClient, and then reads the requests, which are complete only after the call has returned.
// Failures come back as an error in the Result, and the tests look for a fragment of its Russian
// message.
constexpr const char* kPassword = "секрет-42";

// Builds the header independently of the client, from the UTF-8 bytes of user and password, in
// which a Cyrillic letter takes two.
std::string BasicOfPassword() {
    const std::string pair = std::string("anna:") + kPassword;
    // Base64 makes 4 characters of every 3 bytes begun, and EVP_EncodeBlock adds a zero byte, for
    // which the 1 is there. The pair has 20 bytes: 4 * (22 / 3) + 1 = 29, and the resize below
    // cuts it to the 28 reported.
    std::string encoded(4 * ((pair.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(pair.data()), int(pair.size()));
    encoded.resize(std::size_t(length));
    return "Authorization: Basic " + encoded;
}

// Holds the requests beside the result, so a test can check what was sent even when the response
// is an error.
struct Exchange {
    Result<HttpResponse> response;
    std::vector<std::string> requests;
};

// The request goes to the same server the client has its account on, so a login is due there;
// other addresses come in only through redirects.
Exchange SendTo(CannedServer& server, const std::string& method, HttpLimits limits = {},
                bool follow = true) {
    const Credentials credentials{"anna", kPassword};
    const DavUrl url = *ParseServerUrl(server.Url("/cal/"));
    HttpClient http{url, credentials, limits};
    HttpRequest request{.method = method, .url = url, .follow_redirects = follow};
    Result<HttpResponse> response = http.Send(request);
    return Exchange{std::move(response), server.Requests()};
}

TEST(HttpTransport, KeepsTheEtagVerbatimAndSendsThePasswordToItsServer) {
    // The tag is weak and has a space, a semicolon and an escaped quote inside, with blanks around
    // it. Only the blanks around it may go, since a changed tag would no longer match when sent
    // back as a condition.
    CannedServer server({CannedAnswer("200 OK", "ETag:  W/\"a b;\\\"c\" \r\n", "body")});
    const Exchange exchange = SendTo(server, "GET");
    ASSERT_TRUE(exchange.response) << exchange.response.Error().message;
    EXPECT_EQ(exchange.response->etag, "W/\"a b;\\\"c\"");
    EXPECT_EQ(exchange.response->body, "body");
    ASSERT_EQ(exchange.requests.size(), 1u);
    EXPECT_NE(exchange.requests[0].find(BasicOfPassword()), std::string::npos);
}

TEST(HttpTransport, FollowsRedirectsWithoutThePasswordToAnotherServer) {
    // Made first, because its address goes into the redirect of the other. It differs from that
    // one only by port, which is enough to make it another server.
    CannedServer elsewhere({CannedAnswer("207 Multi-Status", "", "<x/>")});
    CannedServer server(
        {CannedAnswer("301 Moved", "Location: " + elsewhere.Url("/x/") + "\r\n", "")});
    const Exchange exchange = SendTo(server, "PROPFIND");
    ASSERT_TRUE(exchange.response) << exchange.response.Error().message;
    EXPECT_EQ(exchange.response->status, 207);
    EXPECT_EQ(exchange.response->url.Text(), elsewhere.Url("/x/"));
    const std::vector<std::string> there = elsewhere.Requests();
    ASSERT_EQ(there.size(), 1u);
    // The method must survive the redirect: a PROPFIND turned into a GET would get a different
    // kind of answer.
    EXPECT_EQ(there[0].rfind("PROPFIND /x/ ", 0), 0u) << there[0];
    EXPECT_EQ(there[0].find("Authorization"), std::string::npos) << there[0];
}

TEST(HttpTransport, RefusesWhatASafeClientMustNotDo) {
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        HttpLimits limits;
        std::string method = "GET";
        const char* message;
    };
    const std::string ok = CannedAnswer("200 OK", "", "fine");
    // The limits are small so that each bound is reached quickly. With max_redirects = 2 the first
    // request and two followed ones use up the three answers, and the third 307 is one too many.
    // The 5000 bytes exceed the bound of 4096, and the silent server is given up after one second
    // of stall.
    const std::vector<Case> cases = {
        {"a redirect to plain http of another computer",
         {CannedAnswer("302 Found", "Location: http://example.org/cal/\r\n", ""), ok},
         {},
         "GET",
         "без шифрования"},
        {"a redirect to itself, forever",
         {CannedAnswer("307 Again", "Location: /cal/\r\n", ""),
          CannedAnswer("307 Again", "Location: /cal/\r\n", ""),
          CannedAnswer("307 Again", "Location: /cal/\r\n", "")},
         {.max_redirects = 2},
         "GET",
         "по кругу"},
        {"an answer larger than the bound",
         {CannedAnswer("200 OK", "", std::string(5000, 'x'))},
         {.max_body_bytes = 4096},
         "GET",
         "не принят"},
        {"a server that says nothing", {""}, {.stall_seconds = 1}, "GET", "не ответил вовремя"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CannedServer server(c.answers);
        const Exchange exchange = SendTo(server, c.method, c.limits);
        ASSERT_FALSE(exchange.response);
        EXPECT_NE(exchange.response.Error().message.find(c.message), std::string::npos)
            << exchange.response.Error().message;
        // The messages may be shown to the user, so the password must not appear in them.
        EXPECT_EQ(exchange.response.Error().message.find(kPassword), std::string::npos);
    }
}

TEST(HttpTransport, NamesStatusesAndAnAbsentServerInRussian) {
    struct Case {
        std::string answer;
        const char* message;
    };
    const std::vector<Case> cases = {
        {CannedAnswer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n", ""),
         "неверное имя пользователя или пароль"},
        {CannedAnswer("404 Not Found", "", ""), "нет коллекции"},
        {CannedAnswer("500 Internal Server Error", "", "Traceback"), "Ошибка сервера (код 500)"},
        {CannedAnswer("503 Busy", "", ""), "Ошибка сервера (код 503)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CannedServer server({c.answer});
        const Credentials credentials{"anna", kPassword};
        HttpClient http{*ParseServerUrl(server.Url("/")), credentials};
        DavClient dav{http};
        // A depth of 0 and an empty body are enough, as the answer is fixed beforehand.
        const Result<DavAnswer> answer = dav.Propfind(*ParseServerUrl(server.Url("/cal/")), 0, "");
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.Error().message.find(c.message), std::string::npos)
            << answer.Error().message;
    }

    // A server is started only to get a port and is destroyed at the end of the block, so nothing
    // listens there when the request goes out.
    int port = 0;
    {
        CannedServer gone({});
        port = gone.Port();
    }
    const Credentials credentials{"anna", kPassword};
    const DavUrl url = *ParseServerUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    HttpClient http{url, credentials};
    const Result<HttpResponse> response = http.Send({.method = "GET", .url = url});
    ASSERT_FALSE(response);
    EXPECT_NE(response.Error().message.find("недоступен"), std::string::npos)
        << response.Error().message;
}

TEST(HttpTransport, SendsADeleteNowhereButWhereItWasAimed) {
    // The 204 waits for a client that follows the redirect: it would then delete the whole
    // collection at /cal/ and report success.
    CannedServer server({CannedAnswer("301 Moved", "Location: /cal/\r\n", ""),
                         CannedAnswer("204 No Content", "", "")});
    const Credentials credentials{"anna", kPassword};
    const DavUrl collection = *ParseServerUrl(server.Url("/cal/"));
    HttpClient http{collection, credentials};
    DavClient dav{http};
    const Result<WriteStatus> deleted = dav.DeleteItem(collection, "item.ics", "\"1\"");
    ASSERT_FALSE(deleted);
    const std::vector<std::string> requests = server.Requests();
    // One request means that the redirect was not followed, and the error above that it did not
    // pass for a deletion.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("DELETE /cal/item.ics ", 0), 0u) << requests[0];
    // The ETag goes out with its quotes, so the server deletes the item only if it is still the
    // version known here.
    EXPECT_NE(requests[0].find("If-Match: \"1\""), std::string::npos);
}

}  // namespace
}  // namespace plendra::test
