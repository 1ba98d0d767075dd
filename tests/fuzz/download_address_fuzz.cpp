// Download addresses from the server's replies: whatever the "permalink",
// the installer file the update manager makes of it is either refused
// (empty) or a file directly inside the download folder, never the folder
// itself, its parent or anything below another folder.

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "updater/update_manager.h"

#include <cstdint>
#include <memory>
#include <string>

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path downloads = [] {
        const std::filesystem::path folder = ostinar::fuzz::privateFolder();
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::setenv("XDG_DOWNLOAD_DIR", folder.c_str(), 1);
        return folder;
    }();
    static const auto manager = std::make_unique<Corvane::UpdateManager::UpdateManager>("", "", "linux");
    check(manager->DownloadFolder() == downloads);
    const std::string permalink(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path path = manager->InstallerPathFor(permalink);
    if (path.empty()) return 0;
    const std::filesystem::path name = path.filename();
    check(path.parent_path() == downloads);
    check(!name.empty() && name != "." && name != "..");
    check(name.string().find('/') == std::string::npos);
    check(permalink.ends_with(name.string()));
    return 0;
}
