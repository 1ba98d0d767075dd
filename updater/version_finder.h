#pragma once

// The rules that find a product's installed version. A rule either names
// the product's file or reads the folder it lives in from the registry; a
// found file gives its stamped version. A product's rules are tried in order
// and the first version read ends the search.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The version word of a product no rule found, and of one found without a
// version that could be read.
inline constexpr const char* kNotInstalled = "not_installed";
inline constexpr const char* kUnknownVersion = "unknown";

class VersionFinder {
public:
    virtual ~VersionFinder() = default;
    // True when a version number was read into `version`; `found` tells
    // whether the product's file (or its registry value and file) exists.
    virtual bool FindVersion(std::string& version, bool& found) const = 0;
};

class FileVersionFinder : public VersionFinder {
public:
    explicit FileVersionFinder(std::filesystem::path path) : path_(std::move(path)) {}
    bool FindVersion(std::string& version, bool& found) const override;

private:
    std::filesystem::path path_;
};

class RegKeyVersionFinder : public VersionFinder {
public:
    // `value` is the registry value as root + "\" + key path + "\" + value
    // name, the name being what follows its last "/" or "\"; a text without
    // either names the default value of the key it spells.
    RegKeyVersionFinder(const std::string& value, std::string fileName, std::string subFolder);
    bool FindVersion(std::string& version, bool& found) const override;

private:
    std::string keyPath_;
    std::string valueName_;
    std::string fileName_;
    std::string subFolder_;
};

// The rules of one product, owned, in rule order.
class VersionFinderSet : public VersionFinder {
public:
    void Add(std::unique_ptr<VersionFinder> finder) { finders_.push_back(std::move(finder)); }
    std::size_t Size() const { return finders_.size(); }
    // `version` is the first version read; "unknown" when a rule found the
    // product but none read a version, "not_installed" when none found it.
    bool FindVersion(std::string& version, bool& found) const override;

private:
    std::vector<std::unique_ptr<VersionFinder>> finders_;
};

}  // namespace Corvane::UpdateManager
