// The parts of sync that read what a server sends and the addresses it is reached at.
#include "sync/dav_names.h"
#include "sync/dav_url.h"
#include "sync/multistatus.h"
#include "sync/xml_tree.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

TEST(SyncAnswers, ReadsAMultistatusWhateverItsPrefixes) {
    const std::string body =
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<multistatus xmlns="DAV:" xmlns:X="urn:ietf:params:xml:ns:caldav">)"
        R"(<response><href> /cal/a%20b.ics </href><propstat><prop>)"
        R"(<getetag>"1 &amp; 2"</getetag><X:calendar-data><![CDATA[BEGIN:VCALENDAR<>]]>)"
        R"(</X:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>)"
        R"(<propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status>)"
        R"(</propstat></response>)"
        R"(<D:response xmlns:D="DAV:"><D:href>/cal/gone.ics</D:href>)"
        R"(<D:status>HTTP/1.1 404 Not Found</D:status></D:response>)"
        R"(<response><propstat/></response>)"
        R"(<sync-token>http://x/sync/7</sync-token></multistatus>)";
    const Result<Multistatus> read = ReadMultistatus(body);
    ASSERT_TRUE(read) << read.Error().message;
    ASSERT_EQ(read->responses.size(), 2u);
    const DavResponse& item = read->responses[0];
    EXPECT_EQ(item.href, "/cal/a%20b.ics");
    EXPECT_EQ(item.FoundText(kDavNs, "getetag"), "\"1 & 2\"");
    ASSERT_NE(item.Found(kCalDavNs, "calendar-data"), nullptr);
    EXPECT_EQ(item.Found(kCalDavNs, "calendar-data")->text, "BEGIN:VCALENDAR<>");
    EXPECT_EQ(item.Found(kDavNs, "displayname"), nullptr);
    EXPECT_EQ(read->responses[1].status, 404);
    EXPECT_EQ(read->sync_token, "http://x/sync/7");
}

// A hostile or broken answer is refused with a message, never a crash, a hang or gigabytes.
TEST(SyncAnswers, RefusesHostileAndBrokenXml) {
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
        R"(]><m xmlns="DAV:">&e;&e;&e;&e;&e;&e;&e;&e;</m>)";
    const std::string external =
        R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
        R"(<multistatus xmlns="DAV:">&x;</multistatus>)";
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    std::string wide = "<multistatus xmlns=\"DAV:\">";
    for (int i = 0; i < 2000; ++i) {
        wide += "<response/>";
    }
    wide += "</multistatus>";
    struct Case {
        const char* what;
        std::string body;
        XmlLimits limits;
    };
    const std::vector<Case> cases = {
        {"entity expansion", laughs, {}},
        {"external entity", external, {}},
        {"nesting without end", deep, {}},
        {"more elements than the bound", wide, {.max_elements = 1000}},
        {"larger than the bound", wide, {.max_bytes = 1000}},
        {"undeclared entity", "<multistatus xmlns=\"DAV:\">&nbsp;</multistatus>", {}},
        {"unclosed element", "<multistatus xmlns=\"DAV:\"><response>", {}},
        {"no XML at all", "Internal Server Error", {}},
        {"empty", "", {}},
        {"bytes that are no UTF-8", "<a>\xff\xfe</a>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<XmlElement> parsed = ParseXml(c.body, c.limits);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.Error().message.find("негодный ответ XML"), std::string::npos)
            << parsed.Error().message;
    }
    EXPECT_TRUE(ParseXml(wide));
    const Result<Multistatus> other_root = ReadMultistatus("<error xmlns=\"DAV:\"/>");
    ASSERT_FALSE(other_root);
    EXPECT_NE(other_root.Error().message.find("multistatus"), std::string::npos);
}

TEST(SyncAnswers, ReadsStatusLines) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.1 404 Not Found", 404},
        {"HTTP/1.1 507", 507},
        {"HTTP/1.1 20", 0},
        {"garbage", 0},
        {"HTTP/1.1 2x0 OK", 0},
        {"", 0},
    };
    for (const auto& [line, code] : cases) {
        EXPECT_EQ(StatusCode(line), code) << line;
    }
}

TEST(SyncAddresses, AcceptsOnlyAddressesThatKeepThePasswordSafe) {
    struct Case {
        const char* text;
        const char* expected;  // the address as requests use it, or the start of the refusal
    };
    const std::vector<Case> cases = {
        {"https://dav.example.org/cal/", "https://dav.example.org/cal/"},
        {"HTTPS://Dav.Example.org:8443", "https://dav.example.org:8443/"},
        {"http://127.0.0.1:5232/anna/", "http://127.0.0.1:5232/anna/"},
        {"http://127.8.9.10/", "http://127.8.9.10/"},
        {"http://localhost:8080/dav", "http://localhost:8080/dav"},
        {"http://[::1]:5232/", "http://[::1]:5232/"},
        {"http://dav.example.org/", "Адрес «http://dav.example.org/» без шифрования"},
        {"http://128.0.0.1/", "Адрес «http://128.0.0.1/» без шифрования"},
        {"http://localhost.example.org/", "Адрес «http://localhost.example.org/» без шифрования"},
        {"http://[::2]/", "Адрес «http://[::2]/» без шифрования"},
        {"https://anna:secret@dav.example.org/", "Имя пользователя и пароль не пишутся"},
        {"ftp://dav.example.org/", "Неверный адрес сервера"},
        {"dav.example.org", "Неверный адрес сервера"},
        {"", "Неверный адрес сервера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<DavUrl> url = ParseServerUrl(c.text);
        const std::string got = url ? url->Text() : url.Error().message;
        EXPECT_EQ(got.rfind(c.expected, 0), 0u) << got;
        if (!url) {
            EXPECT_EQ(got.find("secret"), std::string::npos);
        }
    }
}

TEST(SyncAddresses, ResolvesHrefsAndComparesTheirSpellings) {
    const DavUrl base = *ParseServerUrl("https://dav.example.org/anna/cal/");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"item.ics", "https://dav.example.org/anna/cal/item.ics"},
        {"/other/", "https://dav.example.org/other/"},
        {"../x.vcf", "https://dav.example.org/anna/x.vcf"},
        {"https://mirror.example.org/a", "https://mirror.example.org/a"},
        {"", "https://dav.example.org/anna/cal/"},
    };
    for (const auto& [reference, expected] : cases) {
        const Result<DavUrl> url = ResolveReference(base, reference);
        ASSERT_TRUE(url) << reference;
        EXPECT_EQ(url->Text(), expected) << reference;
    }
    EXPECT_EQ(DecodedPath("/cal/a%20b%2Fc%D0%81.ics"), "/cal/a b/cЁ.ics");
    EXPECT_EQ(DecodedPath("/cal/100%/%zz%4"), "/cal/100%/%zz%4");
}

}  // namespace
}  // namespace plendra
