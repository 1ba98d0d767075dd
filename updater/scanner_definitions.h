#pragma once

// The installed versions of products, as a scanner definition file says to
// find them. The file (JSON) lists products, each with its rules:
//   {"scanner": [{"name": "Ostinar", "sku": "ostinar",
//                 "rules": [{"file": "<pf64>/lib/vst/Ostinar.so"},
//                           {"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\InstallDir",
//                                       "Ostinar.so", "vst"]}]}]}
// A "file" rule names the file, perhaps below a known folder; a "regkey"
// rule reads a folder from the registry stand-in, then names the file in it
// (and in an optional sub-folder). The file is read once, at construction;
// each query runs the rules anew.

#include "updater/product_key.h"
#include "updater/version_finder.h"

#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace Corvane::UpdateManager {

class ScannerDefinitions {
public:
    // An empty path loads no rules.
    explicit ScannerDefinitions(const std::filesystem::path& path);

    // Whether the file was found and read as JSON.
    bool IsLoaded() const { return loaded_; }

    // (sku, "soft") with the installed version: a version number,
    // "unknown" or "not_installed".
    std::pair<ProductKey, std::string> FindLocalVersion(const std::string& sku) const;

private:
    bool LoadScannerDefinition(const std::filesystem::path& path);
    // Adds the finders of one entry's rules to the SKU's set; rules that
    // cannot be read are skipped with a warning.
    void CreateVersionFinder(const std::string& sku, const boost::property_tree::ptree& rules);

    std::map<std::string, VersionFinderSet> finders_;
    bool loaded_ = false;
};

}  // namespace Corvane::UpdateManager
