#include "plugshell/resources.h"

#include <cstdint>

#include "log/path_helpers.h"
#include "platform/folders/regular_file.h"
#include "plugshell/log_shapes.h"

namespace ostinar::Corvane {

std::string GetParentFolder(const std::string& path) {
    std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    const std::string trimmed = path.substr(0, end + 1);
    const std::string::size_type last = trimmed.rfind('/');
    return last == std::string::npos ? std::string() : trimmed.substr(0, last);
}

std::string GetFileName(const std::string& path) {
    const std::string::size_type last = path.rfind('/');
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string RemoveExtension(const std::string& name) {
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string::size_type separator = name.rfind('/');
    if (separator != std::string::npos && dot < separator) return name;
    return name.substr(0, dot);
}

bool OpensForReading(const std::string& path) {
    // Without blocking: a named pipe of that name would hold the open for good.
    return openRegularFile(path, UINT64_MAX).isOpen();
}

bool Resources::Init() {
    std::lock_guard<std::mutex> lock(mMutex);
    return InitLocked();
}

bool Resources::InitLocked() {
    mFolders.clear();
    std::string programData;
    const bool haveProgramData = GetKnownFolderPath(FOLDERID_ProgramData, programData);
    PlugshellLog()->Info("description", "[CONF] ProgramData Path : ", programData);
    if (!haveProgramData) {
        PlugshellLog()->Error("description", "[CONF] ProgramData not found - Path : ", programData);
        return false;
    }
    const std::string library = GetDyLibFullPath();
    PlugshellLog()->Notice("description", "[CONF] GetDyLibFullPath filename:", library);
    if (library.empty()) {
        PlugshellLog()->Notice("description", "[CONF] DyLibFullPath not found - Path : ", library);
        return false;
    }
    const std::string product = RemoveExtension(GetFileName(library));
    PlugshellLog()->Notice("description", "[CONF] productname:", product);

    const std::string binary = GetParentFolder(library) + PathSeparator();
    PlugshellLog()->Notice("description", "[CONF] Get Current Binary Folder absolute path:", binary);
    const std::string data =
        programData + PathSeparator() + "Corvane" + PathSeparator() + product + PathSeparator();
    PlugshellLog()->Notice("description", "[CONF] Get Program Data Product Absolute path:", data);
    mFolders = {binary, binary + "resources" + PathSeparator(),
                binary + ".." + PathSeparator() + "resources" + PathSeparator(), data,
                data + "resources" + PathSeparator()};
    return true;
}

std::vector<std::string> Resources::Folders() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFolders.empty()) InitLocked();
    return mFolders;
}

bool Resources::FindFile(const std::string& name, std::string& path) {
    std::string tried;
    for (const std::string& folder : Folders()) {
        const std::string candidate = folder + name;
        if (OpensForReading(candidate)) {
            path = candidate;
            PlugshellLog()->Info("description", "[CONF] File found on ", candidate);
            return true;
        }
        tried += candidate + "\n";
    }
    PlugshellLog()->Warning("description", "[CONF] File not found on ", tried);
    return false;
}

}  // namespace ostinar::Corvane
