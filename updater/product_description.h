#pragma once

// The description of a product's latest release, read from the resource
// object the resources server answers with: its version, download, size and
// digest, the window of system versions it supports, and its release notes,
// written to an HTML file under the resources folder.

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

struct ProductDescription {
    std::string localVersion;
    std::string name;
    std::string sku;
    std::string type;
    std::string version;
    std::string permalink;
    std::string productPage;
    std::string releaseNotesUrl;  // "file://" + the notes file, or empty
    std::string platformMinVersion;
    std::string platformMaxVersion;
    std::string platformDisplayVersion;
    std::int64_t size = 0;
    std::string checksum;

    // Whether the running system lies within the platform window, both ends
    // included; a window that cannot be read supports nothing.
    bool IsOSSupported() const;
};

class ProductDescriptionFactory {
public:
    virtual ~ProductDescriptionFactory() = default;

    // True when `resource` belongs to `sku` and every required key was read.
    // Another product's resource leaves `out` untouched; a missing or
    // malformed required key is printed and leaves what was read before it.
    virtual bool Create(const std::string& sku, const std::string& type, const std::string& localVersion,
                        const boost::property_tree::ptree& resource, ProductDescription& out) const;
};

// The release-notes file name of a SKU: only its letters, digits, ".", "-"
// and "_", then ".html", so no SKU can name a file outside the notes folder.
std::string ReleaseNotesFileName(const std::string& sku);

}  // namespace Corvane::UpdateManager
