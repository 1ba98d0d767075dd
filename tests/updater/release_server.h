#pragma once

// A resources server for the update manager's tests: the local server
// answering the resources query of one product with one release, and
// serving that release's installer.

#include "local_server.h"
#include "updater_test_support.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostinar::test {

struct Release {
    std::string sku = "OST";
    std::string version = "1.2.0";
    std::string file = "Ostinar-1.2.0.exe";  // served at "/files/<file>"; the permalink's last segment
    std::string bytes;                       // the installer
    std::string platformMin = "1.0";         // every running system qualifies
    std::string platformMax;
    std::optional<std::string> permalink;  // in place of the served file's address
};

// The resources reply describing `release`, whose installer `server` serves.
inline std::string resourcesReply(const LocalServer& server, const Release& release) {
    const std::string permalink = release.permalink.value_or(server.url("/files/" + release.file));
    std::string resource =
        R"({"product_sku": ")" + release.sku + R"(", "name": "Ostinar", "permalink": ")" + permalink +
        R"(", "version": ")" + release.version + R"(", "resources_site_link": "http://site", "size": )" +
        std::to_string(release.bytes.size()) + R"(, "checksum": ")" + md5Of(release.bytes) +
        R"(", "platform_min_version": ")" + release.platformMin + R"(")";
    if (!release.platformMax.empty())
        resource += R"(, "platform_max_version": ")" + release.platformMax + "\"";
    return R"({"total": 1, "resources": [)" + resource + "}]}";
}

// A route with `edit` applied to it, for the faults of a served file.
template <class Edit>
Route routeWith(Edit edit) {
    Route route;
    edit(route);
    return route;
}

inline std::string resourcesTarget(const std::string& sku, const std::string& platform) {
    return "/api/resources/soft/" + sku + "/" + platform + "/latest";
}

// Routes the resources query of `release.sku` and its installer; `file`
// holds the installer's faults.
inline void serveRelease(LocalServer& server, const std::string& platform, const Release& release,
                         Route file = {}) {
    Route reply;
    reply.body = resourcesReply(server, release);
    server.route(resourcesTarget(release.sku, platform), reply);
    file.body = release.bytes;
    server.route("/files/" + release.file, file);
}

}  // namespace ostinar::test
