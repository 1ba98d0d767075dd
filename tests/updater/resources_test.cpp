// The resources query: fetching a JSON reply from the local server and
// reading which release it describes.

#include "local_server.h"
#include "updater/resources.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace Corvane {
namespace {

using boost::property_tree::ptree;
using ostinar::test::LocalServer;
using ostinar::test::Route;
using ::testing::HasSubstr;

// Checks the two steps of a resources query: GetJson fetches a reply over HTTP and parses it into
// a tree, and ParseResourcesReply decides whether that tree holds a complete list and gives its
// first entry. The first step is run against a local server whose routes can omit the length, cut
// the body or claim too much. The request's status and GetJson's result are checked separately,
// because a finished transfer may still carry a useless body.
ptree jsonTree(const std::string& text) {
    std::istringstream in(text);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

TEST(ParseResourcesReplyTest, OnlyACompleteNonEmptyListIsValid) {
    // "total" must equal the number of entries, and an empty list is refused even with a matching
    // total of 0. "resources" must be an array, not an object with named members. 4294967297 is
    // 2^32 + 1: cut to 32 bits it would be 1 and match the single entry, so it must not be
    // narrowed.
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {R"({"total": 2, "resources": [{"version": "1.2"}, {"version": "1.1"}]})", true, "1.2"},
        {R"({"total": 1, "resources": [{"version": "1.2"}, {"version": "1.1"}]})", false, ""},
        {R"({"total": 3, "resources": [{"version": "1.2"}, {"version": "1.1"}]})", false, ""},
        {R"({"total": 0, "resources": []})", false, ""},
        {R"({"total": 1, "resources": {"first": {"version": "1.2"}}})", false, ""},
        {R"({"resources": [{"version": "1.2"}]})", false, ""},
        {R"({"total": "one", "resources": [{"version": "1.2"}]})", false, ""},
        {R"({"total": 4294967297, "resources": [{"version": "1.2"}]})", false, ""},
        {R"({"total": 1})", false, ""},
    };
    for (const auto& [json, valid, version] : cases) {
        const ParseResourcesReply reply(jsonTree(json));
        EXPECT_EQ(reply.IsValid(), valid) << json;
        // First can be called on a refused reply as well; it gives an empty tree, and the default
        // is returned.
        EXPECT_EQ(reply.First().get<std::string>("version", ""), version) << json;
        if (!valid) {
            EXPECT_TRUE(reply.First().empty()) << json;
        }
    }
}

class GetJsonTest : public ostinar::test::UpdaterTest {};

TEST_F(GetJsonTest, SucceedsOnlyWithAWholeJsonBody) {
    const std::string reply = R"({"total": 1, "resources": [{"version": "2.0"}]})";
    LocalServer server;
    server.route("/ok", {.body = reply});
    server.route("/not-json", {.body = "<html>maintenance</html>"});
    server.route("/no-length", {.body = reply, .noLength = true});
    server.route("/cut", {.body = reply, .dropAfter = 10});
    // The body is valid JSON, so it is the 404 alone that makes this fail.
    server.route("/gone", {.body = "{}", .status = 404});
    const std::vector<std::tuple<std::string, bool, std::int32_t>> cases = {
        {server.url("/ok"), true, HttpRequest::kStatusFinished},
        {server.url("/not-json"), false, HttpRequest::kStatusFinished},
        {server.url("/no-length"), false, HttpRequest::kStatusFinished},
        {server.url("/cut"), false, HttpRequest::kStatusResumable},
        {server.url("/gone"), false, HttpRequest::kStatusRequested},
        {"127.0.0.1:1/api", false, HttpRequest::kStatusNoResponse},
    };
    // One request serves all the cases, so each call has to set the status afresh and not leave
    // the one before.
    HttpRequest request;
    for (const auto& [url, ok, status] : cases) {
        ptree tree;
        EXPECT_EQ(GetJson(request, url, tree), ok) << url;
        EXPECT_EQ(request.Status(), status) << url;
        if (ok) {
            EXPECT_EQ(ParseResourcesReply(tree).First().get<std::string>("version"), "2.0");
        }
    }
    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("| web             | error  | Invalid json format Response: "));
}

TEST_F(GetJsonTest, AHostileReplyIsRefusedWithoutBeingHeldOrParsedWhole) {
    LocalServer server;
    // The brackets balance, so this is well-formed JSON and can be refused only for its depth.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    server.route("/deep", {.body = R"({"total": 1, "resources": )" + deep + "}"});
    // Brackets inside a string don't count as nesting, so 1000 of them pass the limit of 64. The
    // empty list doesn't matter either: GetJson judges the JSON, not the release list.
    server.route("/deep-in-text",
                 {.body = R"({"total": 0, "resources": [], "note": ")" + std::string(1000, '[') + R"("})"});
    // Just 1000 bytes are there to send, so the refusal has to come from the length claimed.
    server.route("/claims-1e11", {.body = std::string(1000, ' '), .extraLength = 100'000'000'000});
    // One byte over the limit, 4194305 against 4194304, to pin down where it lies.
    server.route("/too-long", {.body = std::string(kMaxJsonReplyBytes + 1, ' ')});
    const struct {
        const char* target;
        bool ok;
        const char* logged;
    } cases[] = {
        {"/deep", false, "nested deeper than"},
        {"/deep-in-text", true, ""},
        {"/claims-1e11", false, "is larger than"},
        {"/too-long", false, "is larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        HttpRequest request;
        ptree tree;
        EXPECT_EQ(GetJson(request, server.url(c.target), tree), c.ok);
    }
    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("Invalid json format Response: nested deeper than 64 levels"));
    EXPECT_THAT(log, HasSubstr("is larger than 4194304 bytes"));
}

}  // namespace
}  // namespace Corvane
