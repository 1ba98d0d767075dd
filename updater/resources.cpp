/*
 * Builds the query path for a product's release, fetches a JSON reply within a size limit and
 * checks the list of resources in it. GetJson collects the body chunk by chunk and passes it to
 * ReadJsonReply for parsing; ParseResourcesReply works on a tree already read. Malformed or
 * oversized replies are logged and show as false or as an invalid reply.
 */
#include "updater/resources.h"

#include "log/clog.h"
#include "updater/json_values.h"
#include "updater/url_text.h"

#include <Poco/URI.h>

#include <sstream>

namespace Corvane {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

// Every character that means something in a path is encoded, and so are the
// dots of a "." or ".." segment, which would otherwise move up the path.
std::string pathSegment(const std::string& value) {
    // Returned without going through encode, which would turn the % of "%2E" into "%25". Other
    // dots, as in "1.2", stay as they are.
    if (value == "." || value == "..") return value == "." ? "%2E" : "%2E%2E";
    std::string encoded;
    Poco::URI::encode(value, "/?#[]@!$&'()*+,;=:%", encoded);
    return encoded;
}

}  // namespace

std::string BuildResourcesPath(const std::string& sku, const std::string& type, const std::string& platform,
                               const std::string& release) {
    return "/api/resources/" + pathSegment(type) + "/" + pathSegment(sku) + "/" + pathSegment(platform) +
           "/" + pathSegment(release);
}

bool ReadJsonReply(const std::string& text, boost::property_tree::ptree& tree) {
    std::string error;
    if (UpdateManager::ReadJsonText(text, tree, error)) return true;
    CSingleton<CLog>::GetInstance()->Error("web", "Invalid json format Response: ", error);
    return false;
}

bool GetJson(HttpRequest& request, const std::string& url, boost::property_tree::ptree& tree) {
    request.Request(url);
    if (!request.IsAccepted()) return false;
    const auto refuse = [&] {
        CSingleton<CLog>::GetInstance()->Error("web", "The reply of ", LoggedUrl(url), " is larger than ",
                                               kMaxJsonReplyBytes, " bytes");
        request.Abandon();
        return false;
    };
    // An announced size over the limit is refused before any chunk is read. The loop checks again,
    // since a body may be longer than announced or come with no announced length.
    if (request.ExpectedSize() > std::int64_t(kMaxJsonReplyBytes)) return refuse();
    std::ostringstream body;
    while (request.HasMore()) {
        request.ReadChunk(body);
        if (std::uint64_t(body.tellp()) > kMaxJsonReplyBytes) return refuse();
    }
    // Having no more chunks is not yet success: only a finished transfer is parsed.
    if (request.Status() != HttpRequest::kStatusFinished) return false;
    return ReadJsonReply(body.str(), tree);
}

ParseResourcesReply::ParseResourcesReply(const boost::property_tree::ptree& reply) {
    constexpr const char* kCategory = "update_manager";
    try {
        const auto total = reply.get<std::int32_t>("total");
        const boost::property_tree::ptree& resources = reply.get_child("resources");
        // A property tree gives array elements empty keys and object members their names, so {"a":
        // {}} is refused here.
        for (const auto& [key, resource] : resources)
            if (!key.empty()) throw boost::property_tree::ptree_bad_data("resources is not an array", key);
        // This count must equal total: one resource listed under a total of 2 is refused. The sign
        // of total is tested before its cast, which would turn -1 into a huge count.
        const std::size_t count = resources.size();
        if (count == 0) {
            CSingleton<CLog>::GetInstance()->Warning(kCategory, "Resource is empty");
        } else if (total >= 0 && count == std::size_t(total)) {
            valid_ = true;
            first_ = resources.front().second;
        } else {
            CSingleton<CLog>::GetInstance()->Error(kCategory, "Invalid resources: ", "got ", count, " while ",
                                                   "total indicates ", total);
        }
    } catch (const boost::property_tree::ptree_error& error) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Error in resource parsing: ", error.what());
    } catch (...) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Unknown error in resource parsing");
    }
}

}  // namespace Corvane
