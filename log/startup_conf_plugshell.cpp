#include "log/startup_conf.h"

#include "platform/folders/common_app_data.h"
#include "platform/folders/known_folders.h"

namespace ostinar {

std::optional<std::string> StartupConfPath() {
    // Without a data folder the path is empty, which the load reports.
    std::optional<std::filesystem::path> data = knownFolder(FOLDERID_ProgramData);
    return data ? (*data / kMakerFolderName / "log.conf").string() : std::string();
}

}  // namespace ostinar
