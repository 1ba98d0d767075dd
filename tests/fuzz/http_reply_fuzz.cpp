// The GET client reading whatever a server sends: the input is written as
// it stands on a loopback connection in answer to the request, then the
// connection closes. No exception leaves the client, every chunk is at most
// 8192 bytes, the client hands on no more than was sent and accounts for
// every byte it wrote, and it ends in one of its outcomes. The JSON fetch
// over the same reply holds no more than its cap and succeeds only with the
// whole body. The first two bytes choose the range start.

#include "tests/fuzz/fuzz_check.h"
#include "local_server.h"
#include "updater/http_request.h"
#include "updater/resources.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static ostinar::test::LocalServer server;
    const std::int64_t rangeStart = std::int64_t(data[0]) | std::int64_t(data[1]) << 8;
    const std::string reply(reinterpret_cast<const char*>(data + 2), size - 2);
    server.route("/reply", {.raw = reply});

    Corvane::HttpRequest request;
    request.SetRangeStart(rangeStart);
    request.Request(server.url("/reply"));
    const std::int32_t status = request.Status();
    check(status == Corvane::HttpRequest::kStatusRequested || status == Corvane::HttpRequest::kStatusBroken ||
          status == Corvane::HttpRequest::kStatusNoResponse);
    check(!request.IsAccepted() || status == Corvane::HttpRequest::kStatusRequested);
    if (!request.IsAccepted()) return 0;
    std::ostringstream body;
    std::int64_t read = 0;
    while (request.HasMore()) {
        const std::int64_t n = request.ReadChunk(body);
        check(n >= 0 && n <= std::int64_t(Corvane::HttpRequest::kChunkBytes));
        read += n;
        if (n == 0) break;
    }
    check(read == std::int64_t(body.str().size()));
    check(read <= std::int64_t(reply.size()));
    check(read == 0 || request.Written() == read);
    const std::int32_t end = request.Status();
    check(end == Corvane::HttpRequest::kStatusRequested || end == Corvane::HttpRequest::kStatusFinished ||
          end == Corvane::HttpRequest::kStatusBroken || end == Corvane::HttpRequest::kStatusResumable);

    Corvane::HttpRequest json;
    boost::property_tree::ptree tree;
    if (Corvane::GetJson(json, server.url("/reply"), tree)) {
        check(json.Status() == Corvane::HttpRequest::kStatusFinished);
        check(json.ContentLength() <= std::int64_t(Corvane::kMaxJsonReplyBytes));
    }
    return 0;
}
