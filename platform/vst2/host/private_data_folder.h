#pragma once
// A host process's own data folder for the plug-in it loads: the plug-in reads and writes its data
// folder, so XDG_DATA_HOME points into a fresh one for the object's life, removed at its end.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ostinar {

struct PrivateDataFolder {
    PrivateDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~PrivateDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;
    std::string path;
};

}  // namespace ostinar
