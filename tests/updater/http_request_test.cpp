// The GET client against the local server: scheme rules, connection reuse,
// byte ranges, the outcomes of each kind of reply, chunking, credentials
// only over TLS, certificate checks, and logs free of passwords.

#include "local_server.h"
#include "updater/http_request.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace Corvane {
namespace {

using ostinar::test::LocalServer;
using ostinar::test::Route;
using ostinar::test::servedBytes;
using ::testing::HasSubstr;
using ::testing::Not;

class HttpRequestTest : public ostinar::test::UpdaterTest {
protected:
    // Reads the whole body; returns the sizes of the chunks.
    static std::vector<std::int64_t> readAll(HttpRequest& request, std::ostream& out) {
        std::vector<std::int64_t> chunks;
        while (request.HasMore()) chunks.push_back(request.ReadChunk(out));
        return chunks;
    }

    LocalServer server_;
};

TEST_F(HttpRequestTest, AddressWithoutSchemeIsHttpAndOtherSchemesAreRefused) {
    server_.route("/r", {.body = "hello"});
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server_.port());
    const std::vector<std::tuple<std::string, std::int32_t, bool>> cases = {
        {hostAndPort + "/r", HttpRequest::kStatusRequested, true},
        {"HTTP://" + hostAndPort + "/r", HttpRequest::kStatusRequested, true},
        {"Http:/" + hostAndPort + "/r", HttpRequest::kStatusNoResponse, false},    // no authority
        {"https://" + hostAndPort + "/r", HttpRequest::kStatusNoResponse, false},  // no TLS there
        {"ftp://" + hostAndPort + "/r", HttpRequest::kStatusNoResponse, false},
        {"127.0.0.1:1/r", HttpRequest::kStatusNoResponse, false},  // nothing listens
    };
    for (const auto& [url, status, accepted] : cases) {
        HttpRequest request;
        request.Request(url);
        EXPECT_EQ(request.Status(), status) << url;
        EXPECT_EQ(request.IsAccepted(), accepted) << url;
        if (!accepted) continue;
        std::ostringstream body;
        readAll(request, body);
        EXPECT_EQ(body.str(), "hello") << url;
        EXPECT_EQ(request.Status(), HttpRequest::kStatusFinished) << url;
    }
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(HttpRequestTest, ConnectionIsKeptPerHostAndPort) {
    LocalServer other;
    server_.route("/a", {.body = "first"});
    server_.route("/missing-body", {.body = "unread page", .status = 404});
    other.route("/b", {.body = "second"});
    HttpRequest request;
    const std::vector<std::string> urls = {server_.url("/a"), server_.url("/a"), server_.url("/missing-body"),
                                           server_.url("/a"), other.url("/b"),   server_.url("/a")};
    for (const std::string& url : urls) {
        request.Request(url);
        std::ostringstream body;
        if (request.IsAccepted()) readAll(request, body);
    }
    // Reused for the second; the unread 404 page forces a new one for the
    // fourth; moving to the other port and back opens a third.
    std::vector<int> connections;
    for (const auto& recorded : server_.requests()) connections.push_back(recorded.connection);
    EXPECT_EQ(connections, (std::vector<int>{1, 1, 1, 2, 3}));
    EXPECT_EQ(other.connections(), 1);
}

// A fuzzing run asks one server for a connection per input, tens of thousands of them: a thread
// kept unjoined for each connection that is over keeps its stack mapped until the process runs
// out of maps. Joined, the stacks are reused.
TEST_F(HttpRequestTest, TheServerKeepsNoThreadOfAConnectionThatIsOver) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer keeps the stacks of joined threads mapped itself";
#endif
    const auto mappings = [] {
        std::ifstream maps("/proc/self/maps");
        return std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n');
    };
    server_.route("/once", {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    constexpr int kConnections = 40;
    const auto request = [this] {
        HttpRequest once;
        once.Request(server_.url("/once"));
        std::ostringstream body;
        readAll(once, body);
        return body.str();
    };
    ASSERT_EQ(request(), "ok");
    const auto before = mappings();
    for (int i = 0; i < kConnections; ++i) {
        ASSERT_EQ(request(), "ok");
        // The accept loop joins ended connections between its polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(server_.connections(), kConnections + 1);
    // Each kept thread would add its stack and its guard page.
    EXPECT_LT(mappings() - before, kConnections / 2);
}

TEST_F(HttpRequestTest, RangeIsAskedOnlyAboveZero) {
    server_.route("/file", {.body = servedBytes(3000)});
    HttpRequest request;
    for (std::int64_t start : {0, 1000, 0}) {
        request.SetRangeStart(start);
        request.Request(server_.url("/file"));
        std::ostringstream body;
        readAll(request, body);
        EXPECT_EQ(body.str(), servedBytes(3000).substr(std::size_t(start)));
    }
    std::vector<std::string> ranges;
    for (const auto& recorded : server_.requests()) ranges.push_back(recorded.range);
    EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=1000-", ""}));
}

struct Outcome {
    std::string name;
    Route route;
    std::int64_t rangeStart;
    bool accepted;
    std::int32_t statusAfterHead;
    std::int64_t contentLength;
    std::int64_t rangeStartAfter;
    std::int32_t statusAfterBody;  // when accepted
    std::string body;              // when accepted
};

TEST_F(HttpRequestTest, EachKindOfReplyEndsInItsOutcome) {
    const std::string file = servedBytes(5000);
    const std::vector<Outcome> cases = {
        {"whole", {.body = file}, 0, true, 0, 5000, 0, 1, file},
        {"partial", {.body = file}, 3000, true, 0, 2000, 3000, 1, file.substr(3000)},
        {"range ignored", {.body = file, .ignoreRange = true}, 3000, true, 0, 5000, 0, 1, file},
        {"partial from elsewhere", {.body = file, .rangeFrom = 2000}, 3000, false, 0, 3000, 3000, 0, ""},
        {"not found", {.body = "gone", .status = 404}, 0, false, 0, 4, 0, 0, ""},
        {"unknown status", {.body = "odd", .status = 679}, 0, false, 0, 3, 0, 0, ""},
        {"complete", {.body = file}, 5000, true, 0, 0, 5000, 1, ""},
        {"416 short", {.status = 416, .contentRange = "bytes */5000"}, 4000, false, 0, 1000, 4000, 0, ""},
        {"416 bad total", {.status = 416, .contentRange = "bytes */5k"}, 4000, false, 3, 0, 4000, 0, ""},
        {"no length", {.body = file, .noLength = true}, 0, true, 0, -1, 0, 1, ""},
        {"dropped", {.body = file, .dropAfter = 1000}, 0, true, 0, 5000, 0, 4, file.substr(0, 1000)},
        {"length above body", {.body = file, .extraLength = 10}, 0, true, 0, 5010, 0, 4, file},
    };
    for (const Outcome& outcome : cases) {
        LocalServer server;
        server.route("/file", outcome.route);
        HttpRequest request;
        request.SetRangeStart(outcome.rangeStart);
        request.Request(server.url("/file"));
        EXPECT_EQ(request.IsAccepted(), outcome.accepted) << outcome.name;
        EXPECT_EQ(request.Status(), outcome.statusAfterHead) << outcome.name;
        EXPECT_EQ(request.ContentLength(), outcome.contentLength) << outcome.name;
        EXPECT_EQ(request.RangeStart(), outcome.rangeStartAfter) << outcome.name;
        if (!outcome.accepted) continue;
        std::ostringstream body;
        readAll(request, body);
        EXPECT_EQ(request.Status(), outcome.statusAfterBody) << outcome.name;
        EXPECT_EQ(body.str(), outcome.body) << outcome.name;
        EXPECT_EQ(request.Written(), std::int64_t(outcome.body.size())) << outcome.name;
    }
}

TEST_F(HttpRequestTest, BodyIsReadInChunksOfAtMost8192Bytes) {
    const std::string file = servedBytes(20000);
    server_.route("/big", {.body = file, .chunkBytes = 1500});
    HttpRequest request;
    request.Request(server_.url("/big"));
    std::ostringstream body;
    EXPECT_EQ(readAll(request, body), (std::vector<std::int64_t>{8192, 8192, 3616}));
    EXPECT_EQ(body.str(), file);
    EXPECT_DOUBLE_EQ(request.Progress(), 1.0);
}

TEST_F(HttpRequestTest, CredentialsGoOnlyOverTlsAndNeverIntoTheLog) {
    server_.route("/secret", {.body = "data", .basicAuth = "Basic dXNlcjpzM2NyZXQ="});
    HttpRequest request;
    const std::string url = "http://user:s3cret@127.0.0.1:" + std::to_string(server_.port()) + "/secret";
    request.Request(url);
    EXPECT_EQ(request.Status(), HttpRequest::kStatusNoResponse);
    EXPECT_FALSE(request.IsAccepted());
    EXPECT_TRUE(server_.requests().empty());

    const ostinar::test::TlsFiles tls = ostinar::test::makeTestCertificate(temp_.string(), "server");
    LocalServer secure(tls);
    secure.route("/secret", {.body = "data", .basicAuth = "Basic dXNlcjpzM2NyZXQ="});
    HttpRequest tlsRequest(TlsSettings{tls.certificate});
    tlsRequest.Request("https://user:s3cret@127.0.0.1:" + std::to_string(secure.port()) + "/secret");
    EXPECT_TRUE(tlsRequest.IsAccepted());
    std::ostringstream body;
    readAll(tlsRequest, body);
    EXPECT_EQ(body.str(), "data");
    ASSERT_EQ(secure.requests().size(), 1u);
    EXPECT_EQ(secure.requests()[0].authorization, "Basic dXNlcjpzM2NyZXQ=");

    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("Error connecting to http://user@127.0.0.1:"));
    EXPECT_THAT(log, HasSubstr("Authenticate with user"));
    EXPECT_THAT(log, HasSubstr("Request URI: https://user@127.0.0.1:"));
    EXPECT_THAT(log, Not(HasSubstr("s3cret")));
}

TEST_F(HttpRequestTest, TlsPeerMustShowATrustedCertificate) {
    const ostinar::test::TlsFiles served = ostinar::test::makeTestCertificate(temp_.string(), "served");
    const ostinar::test::TlsFiles stranger = ostinar::test::makeTestCertificate(temp_.string(), "stranger");
    LocalServer secure(served);
    secure.route("/file", {.body = "signed bytes"});
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"trusted", served.certificate, true},
        {"another certificate trusted", stranger.certificate, false},
        {"system trust only", "", false},
    };
    for (const auto& [name, trusted, accepted] : cases) {
        HttpRequest request(TlsSettings{trusted});
        request.Request(secure.url("/file"));
        EXPECT_EQ(request.IsAccepted(), accepted) << name;
        EXPECT_EQ(request.Status(), accepted ? HttpRequest::kStatusRequested : HttpRequest::kStatusNoResponse)
            << name;
    }
    EXPECT_EQ(secure.requests().size(), 1u);
}

}  // namespace
}  // namespace Corvane
