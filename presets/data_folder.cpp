/*
 * Both functions append the maker and product folder names to the common application-data folder,
 * and give an empty path when that one is empty.
 */
#include "presets/data_folder.h"

#include <system_error>

namespace ostinar {

std::filesystem::path dataFolder() {
    std::filesystem::path common = commonAppDataFolder();
    if (common.empty()) return {};
    return common / kMakerFolderName / kProductFolderName;
}

std::filesystem::path findDataFolder(const std::string& productFolderName,
                                     const std::string& /*registryKey*/) {
    std::filesystem::path common = commonAppDataFolder();
    // Without this return the path would be relative, and the folders would be created under the
    // current directory.
    if (common.empty()) return {};
    std::filesystem::path folder = common / kMakerFolderName / productFolderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);  // a failure shows up at the first file access
    return folder;
}

}  // namespace ostinar
