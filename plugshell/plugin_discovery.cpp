#include "plugshell/plugin_discovery.h"

#include "log/path_helpers.h"
#include "plugshell/log_shapes.h"
#include "plugshell/resources.h"

namespace ostinar {

std::vector<std::string> PluginCandidatePaths(const std::string& pluginName, const std::string& fileName) {
    std::vector<std::string> candidates;
    std::string found;
    if (Corvane::Resources::GetInstance()->FindFile("x64/" + fileName, found)) candidates.push_back(found);
    std::string folder;
    if (GetKnownFolderPath(FOLDERID_ProgramFilesX86, folder) && !folder.empty())
        candidates.push_back(folder + "/Corvane/" + pluginName + "/x64/" + fileName);
    folder.clear();
    if (GetKnownFolderPath(FOLDERID_ProgramFilesX64, folder) && !folder.empty()) {
        for (const char* below : {"/VstPlugins/", "/Common Files/", "/Steinberg/VstPlugins/"})
            candidates.push_back(folder + below + fileName);
    }
    return candidates;
}

std::string FindPluginFile(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (Corvane::OpensForReading(candidate)) return candidate;
        PlugshellLog()->Warning("fakehost", "VST file not found on ", candidate);
    }
    return {};
}

std::string ReloadLogConf() {
    std::string path;
    if (!Corvane::Resources::GetInstance()->FindFile("log.conf", path)) return {};
    PlugshellLog()->LoadConf(path);
    return path;
}

}  // namespace ostinar
