#include "updater/response_head.h"

#include "updater/content_range.h"

#include <sstream>
#include <stdexcept>

namespace Corvane {

namespace {

using Poco::Net::HTTPResponse;

constexpr const char* kContentRange = "Content-Range";

// The status code as the server sent it. The library keeps it in an
// enumeration that cannot hold every three-digit code a server may send, so
// it is read back from the status line the library writes, never through
// that enumeration.
int statusCode(const HTTPResponse& response) {
    std::ostringstream head;
    response.write(head);
    std::string version;
    int code = 0;
    std::istringstream(head.str()) >> version >> code;
    return code;
}

std::string badHeader(const std::string& name, const std::string& value) {
    return "Bad response header: " + name + ": " + value;
}

}  // namespace

ResponseHead ReadResponseHead(const HTTPResponse& response, std::int64_t rangeStart) {
    ResponseHead head;
    head.httpStatus = statusCode(response);
    head.rangeStart = rangeStart;
    if (response.has(HTTPResponse::CONTENT_LENGTH)) {
        const std::string& value = response.get(HTTPResponse::CONTENT_LENGTH);
        const std::optional<std::int64_t> length = ParseDecimal(value);
        if (!length) throw std::runtime_error(badHeader(HTTPResponse::CONTENT_LENGTH, value));
        head.contentLength = *length;
    }
    switch (head.httpStatus) {
        case HTTPResponse::HTTP_OK:
            head.accepted = true;
            // The whole resource, whatever was asked: it starts at byte 0.
            head.rangeStart = 0;
            break;
        case HTTPResponse::HTTP_PARTIAL_CONTENT: {
            const std::string value = response.get(kContentRange, "");
            const std::optional<std::int64_t> first = ContentRangeFirst(value);
            head.accepted = first && *first == rangeStart;
            if (!head.accepted) head.error = badHeader(kContentRange, value);
            break;
        }
        case HTTPResponse::HTTP_REQUESTED_RANGE_NOT_SATISFIABLE: {
            if (!response.has(kContentRange)) throw std::runtime_error("No Content-Range in a 416 response");
            const std::string& value = response.get(kContentRange);
            if (value.find('/') == std::string::npos) break;
            const std::optional<std::int64_t> total = ContentRangeTotal(value);
            if (!total) {
                head.badTotal = true;
                head.error = badHeader(kContentRange, value);
                break;
            }
            head.contentLength = *total - rangeStart;
            head.accepted = head.contentLength == 0;
            break;
        }
        default:
            break;
    }
    return head;
}

}  // namespace Corvane
