// Response head reader: any bytes that parse as an HTTP response head are
// judged without a crash or an unexpected exception, and content is
// accepted only as a 200 (from byte 0), a 206 that starts at the byte asked
// for, or a 416 that says the resource is complete. The first two bytes
// choose the range start.

#include "tests/fuzz/fuzz_check.h"
#include "updater/content_range.h"
#include "updater/response_head.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t rangeStart = std::int64_t(data[0]) | std::int64_t(data[1]) << 8;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    Poco::Net::HTTPResponse response;
    try {
        response.read(in);
    } catch (const Poco::Exception&) {
        return 0;
    }
    Corvane::ResponseHead head;
    try {
        head = Corvane::ReadResponseHead(response, rangeStart);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const int status = head.httpStatus;
    check(head.rangeStart == (status == 200 ? 0 : rangeStart));
    check(!head.badTotal || (status == 416 && !head.accepted));
    if (!head.accepted) return 0;
    check(status == 200 || status == 206 || status == 416);
    if (status == 206) check(Corvane::ContentRangeFirst(response.get("Content-Range")) == rangeStart);
    if (status == 416) check(head.contentLength == 0);
    if (status != 416) check(head.contentLength >= -1);
    return 0;
}
