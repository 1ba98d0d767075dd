#include "platform/folders/known_folders.h"

#include "platform/folders/common_app_data.h"
#include "platform/folders/regular_file.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace ostinar {

namespace {

struct UserFolder {
    const char* variable;  // key in user-dirs.dirs
    const char* fallback;  // below the home folder when the key is not set
};

std::filesystem::path userDirsFile() {
    std::filesystem::path config = configHomeFolder();
    return config.empty() ? std::filesystem::path() : config / "user-dirs.dirs";
}

// A value of user-dirs.dirs or of the environment: "$HOME/rest" or an
// absolute path; anything else is not a folder. A zero byte ends a path for
// the system, so a value holding one would be checked as one folder and
// handed on as another.
std::optional<std::filesystem::path> expandUserDir(std::string_view value) {
    if (value.find('\0') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view kHomePrefix = "$HOME";
    if (value.substr(0, kHomePrefix.size()) == kHomePrefix &&
        (value.size() == kHomePrefix.size() || value[kHomePrefix.size()] == '/')) {
        std::filesystem::path home = homeFolder();
        if (home.empty()) return std::nullopt;
        std::string_view rest = value.substr(kHomePrefix.size());
        return rest.size() > 1 ? home / rest.substr(1) : home;
    }
    if (!value.empty() && value[0] == '/') return std::filesystem::path(value);
    return std::nullopt;
}

// The value of `variable` in user-dirs.dirs: lines of the shape
// XDG_DESKTOP_DIR="$HOME/Desktop"; comments and other lines are skipped.
std::optional<std::string> userDirsValue(const char* variable) {
    std::filesystem::path file = userDirsFile();
    if (file.empty()) return std::nullopt;
    // A few lines by nature; a file of another kind or size is not one.
    constexpr std::uint64_t kMaxUserDirsBytes = 64 * 1024;
    const std::optional<std::string> text = readRegularFile(file, kMaxUserDirsBytes).bytes;
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    std::optional<std::string> found;
    const std::string key = std::string(variable) + "=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string::size_type close = line.find('"', key.size());
        if (close != std::string::npos)
            found = line.substr(key.size(), close - key.size());  // the last setting wins, as in a shell
    }
    return found;
}

// The file decides first, then the environment, then the fallback below the
// home folder, the order in which the user-dirs tools look.
std::optional<std::filesystem::path> userFolder(const UserFolder& folder) {
    if (std::optional<std::string> value = userDirsValue(folder.variable))
        if (auto path = expandUserDir(*value)) return path;
    if (const char* value = std::getenv(folder.variable))
        if (auto path = expandUserDir(value)) return path;
    std::filesystem::path home = homeFolder();
    if (home.empty()) return std::nullopt;
    return *folder.fallback ? home / folder.fallback : home;
}

std::optional<std::filesystem::path> nonEmpty(std::filesystem::path path) {
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> folderFor(KnownFolderId id) {
    switch (id) {
        case FOLDERID_Desktop:
            return userFolder({"XDG_DESKTOP_DIR", "Desktop"});
        case FOLDERID_Downloads:
            return userFolder({"XDG_DOWNLOAD_DIR", ""});
        case FOLDERID_ProgramData:
            return nonEmpty(commonAppDataFolder());
        case FOLDERID_Profile:
            return nonEmpty(homeFolder());
        case FOLDERID_ProgramFilesX86:
        case FOLDERID_ProgramFilesX64:
            return std::filesystem::path(OSTINAR_INSTALL_PREFIX);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> knownFolder(KnownFolderId id) {
    std::optional<std::filesystem::path> folder = folderFor(id);
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(*folder, error)) return std::nullopt;
    return folder;
}

}  // namespace ostinar
