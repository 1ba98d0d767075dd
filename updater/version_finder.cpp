/*
 * Finds an installed product's version by checking that its file exists and then reading the
 * version stamped into it. One finder is given the path, another builds it from a folder held in a
 * registry value, and a set tries its finders in order on the same `version` string. The return
 * value says a version was read, while `found` says only that the file is there.
 */
#include "updater/version_finder.h"

#include "log/clog.h"
#include "updater/version_sources.h"

#include <system_error>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "update_manager";

// Whether anything stands at `path`; a check that fails counts as nothing.
bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

}  // namespace

bool FileVersionFinder::FindVersion(std::string& version, bool& found) const {
    found = pathExists(path_);
    if (!found) return false;
    const bool read = ReadFileVersion(path_, version);
    if (read)
        CSingleton<CLog>::GetInstance()->Debug(kCategory, "FileVersion: Found version ", version,
                                               " for item ", path_.string());
    return read;
}

RegKeyVersionFinder::RegKeyVersionFinder(const std::string& value, std::string fileName,
                                         std::string subFolder)
    : fileName_(std::move(fileName)), subFolder_(std::move(subFolder)) {
    // "HKEY_CURRENT_USER\Software\App\Dir" gives the key "HKEY_CURRENT_USER\Software\App" and the
    // value name "Dir".
    const std::string::size_type split = value.find_last_of("/\\");
    keyPath_ = split == std::string::npos ? value : value.substr(0, split);
    valueName_ = split == std::string::npos ? std::string() : value.substr(split + 1);
}

bool RegKeyVersionFinder::FindVersion(std::string& version, bool& found) const {
    found = false;
    std::string folder;
    if (!ReadRegistryString(keyPath_, valueName_, folder)) return false;
    std::filesystem::path path(folder);
    if (!subFolder_.empty()) path /= subFolder_;
    // Folder "C:\App", subfolder "bin" and file "a.exe" give "C:\App\bin\a.exe"; an absolute
    // right-hand side would replace the path built so far.
    path /= fileName_;
    found = pathExists(path);
    if (!found) return false;
    const bool read = ReadFileVersion(path, version);
    if (read)
        CSingleton<CLog>::GetInstance()->Debug(kCategory, "RegKeyVersion: Found version ", version,
                                               " for item ", keyPath_, "/", valueName_);
    return read;
}

bool VersionFinderSet::FindVersion(std::string& version, bool& found) const {
    found = false;
    // Set before the loop because a finder that reads nothing leaves `version` as it was, so this
    // word survives when a file exists without a readable version.
    version = kUnknownVersion;
    for (const std::unique_ptr<VersionFinder>& finder : finders_) {
        bool foundHere = false;
        const bool read = finder->FindVersion(version, foundHere);
        // Accumulated, so a later finder's miss doesn't erase an earlier hit.
        found = found || foundHere;
        if (read) return true;
    }
    // An empty set ends here too.
    if (!found) {
        version = kNotInstalled;
        CSingleton<CLog>::GetInstance()->Debug(kCategory,
                                               "VersionFinderSet: Didn't find any version number.");
    }
    return false;
}

}  // namespace Corvane::UpdateManager
