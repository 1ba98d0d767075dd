#pragma once

// The resources query: the path that asks the server for a product's
// release, the fetch of a JSON reply and the reader of that reply, a
// document {"total": n, "resources": [ ... ]} of which only the first
// resource is used.

#include "updater/http_request.h"

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

namespace Corvane {

// "/api/resources/<type>/<sku>/<platform>/<release>", each value one
// percent-encoded path segment, so no value can add segments or a query.
std::string BuildResourcesPath(const std::string& sku, const std::string& type, const std::string& platform,
                               const std::string& release);

// Reads `text` as JSON into `tree`; false, with the reader's message logged,
// when it is not JSON.
bool ReadJsonReply(const std::string& text, boost::property_tree::ptree& tree);

// A reply describes one release: more than this is refused unread, whatever
// its head announces, rather than held in memory.
inline constexpr std::uint64_t kMaxJsonReplyBytes = 4 * 1024 * 1024;

// True when the whole body of `url` was received and read as JSON into
// `tree`. `request.Status()` tells the failures apart (5: no answer).
bool GetJson(HttpRequest& request, const std::string& url, boost::property_tree::ptree& tree);

class ParseResourcesReply {
public:
    explicit ParseResourcesReply(const boost::property_tree::ptree& reply);

    bool IsValid() const { return valid_; }
    // The first resource; an empty tree when the reply is not valid.
    boost::property_tree::ptree First() const { return first_; }

private:
    bool valid_ = false;
    boost::property_tree::ptree first_;
};

}  // namespace Corvane
