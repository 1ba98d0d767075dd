#pragma once

// What the head of a server's response means for a GET that asked for the
// bytes from `rangeStart` on: whether its body is the content asked for,
// how long it is, and where in the resource it starts.
//
// 200 and 206 carry content; a 206 counts only when its "Content-Range"
// starts at the byte asked for, and a 200 to a range request carries the
// whole resource, so the transfer restarts at byte 0. A 416 whose
// "Content-Range" total equals the range start says the resource is already
// complete. Any other status carries no content.

#include <Poco/Net/HTTPResponse.h>

#include <cstdint>
#include <string>

namespace Corvane {

struct ResponseHead {
    int httpStatus = 0;
    bool accepted = false;
    std::int64_t contentLength = -1;  // -1: not announced; after a 416, the bytes still missing
    std::int64_t rangeStart = 0;      // where the body starts in the resource
    bool badTotal = false;            // a 416 whose total is not a number
    std::string error;                // why the head was refused, for the log; empty when not
};

// Throws std::runtime_error when the head is unusable: a "Content-Length"
// that is not a number, or a 416 without "Content-Range".
ResponseHead ReadResponseHead(const Poco::Net::HTTPResponse& response, std::int64_t rangeStart);

}  // namespace Corvane
