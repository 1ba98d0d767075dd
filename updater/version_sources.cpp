/*
 * Turns the texts of a version rule into real data: a placeholder into a folder path, a file into
 * its version text, and a registry key and value name into the stored string. The platform helpers
 * do the lookups, and their optional results become a bool plus an output argument that is written
 * only on success.
 */
#include "updater/version_sources.h"

#include "log/clog.h"
#include "log/path_helpers.h"
#include "platform/system/file_version.h"
#include "platform/system/registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;
using ostinar::KnownFolderId;

struct Placeholder {
    std::string_view text;
    KnownFolderId folder;
};

// Compared whole and case-sensitively, brackets included, so "<PF86>" matches no entry.
constexpr std::array<Placeholder, 4> kPlaceholders = {{
    {"<pf86>", ostinar::FOLDERID_ProgramFilesX86},
    {"<pf64>", ostinar::FOLDERID_ProgramFilesX64},
    {"<data>", ostinar::FOLDERID_ProgramData},
    {"<user>", ostinar::FOLDERID_Profile},
}};

bool beginsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter because toupper is undefined for negative values other than EOF,
               // which a plain char can hold.
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::string ExpandPathPlaceholders(const std::string& text) {
    const std::string::size_type close = text.find('>');
    if (text.empty() || text.front() != '<' || close == std::string::npos) return text;
    const std::string_view placeholder = std::string_view(text).substr(0, close + 1);
    for (const Placeholder& candidate : kPlaceholders) {
        if (candidate.text != placeholder) continue;
        std::string folder;
        if (!ostinar::GetKnownFolderPath(candidate.folder, folder)) return text;
        // No separator is added, so the text must bring its own: in "<pf86>\App" `close` is 5 and
        // "\App" is appended to the folder.
        return folder + text.substr(close + 1);
    }
    return text;
}

bool ReadFileVersion(const std::filesystem::path& path, std::string& version) {
    const std::optional<ostinar::FileVersion> found = ostinar::fileVersion(path);
    // Returning before the assignment keeps the caller's text, which VersionFinderSet relies on
    // for its "unknown" result.
    if (!found) return false;
    version = found->text();
    return true;
}

bool ReadRegistryString(const std::string& keyPath, const std::string& valueName, std::string& text) {
    // The root is a whole path element: "HKEY_CURRENT_USERS\..." names none.
    const auto root = std::find_if(
        ostinar::kRegistryRoots.begin(), ostinar::kRegistryRoots.end(),
        [&](const ostinar::RegistryRootName& candidate) {
            // The prefix test runs first and ensures the key path is at least as long as the root
            // name, so once the sizes differ the index is in range.
            return beginsIgnoringCase(keyPath, candidate.name) &&
                   (keyPath.size() == candidate.name.size() || keyPath[candidate.name.size()] == '\\');
        });
    if (root == ostinar::kRegistryRoots.end()) {
        CSingleton<CLog>::GetInstance()->Error("external",
                                               "Reg Key is none of {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                                               "HKEY_CLASSES_ROOT}\n The registrykey could "
                                               "not be resolved.");
        return false;
    }
    // Skips the root and its backslash: after a 17-character root the subkey starts at index 18. A
    // bare root needs the size check, since substr throws when its start lies past the end.
    const std::string subkey =
        keyPath.size() > root->name.size() ? keyPath.substr(root->name.size() + 1) : "";
    const std::optional<std::string> value = ostinar::registryString(root->root, subkey, valueName);
    if (!value) return false;
    text = *value;
    return true;
}

}  // namespace Corvane::UpdateManager
