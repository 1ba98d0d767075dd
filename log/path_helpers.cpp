/*
 * Turns the paths found by the platform/folders functions into plain strings for the callers.
 */
#include "log/path_helpers.h"

#include "platform/folders/module_file.h"

#include <cstdio>

namespace ostinar {

std::string GetDyLibFullPath() {
    // The function's own address picks the module, since its code lies inside that library.
    ModuleFile module = moduleFileContaining(reinterpret_cast<const void*>(&GetDyLibFullPath));
    if (module.path.empty()) {
        std::fprintf(stderr, "GetModuleHandle returned %d\n", module.error);
        module = executableFile();
    }
    return module.path;
}

bool GetKnownFolderPath(KnownFolderId folder, std::string& path) {
    std::optional<std::filesystem::path> found = knownFolder(folder);
    if (!found) return false;
    path = found->string();
    return true;
}

}  // namespace ostinar
