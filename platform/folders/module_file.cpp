#include "platform/folders/module_file.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace ostinar {

ModuleFile moduleFileContaining(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return {{}, ENOENT};
    // The loader keeps the name a library was opened by, and the program's
    // name as it was started; a name without a folder is the program's own.
    std::string name = info.dli_fname;
    if (name.find('/') == std::string::npos) return executableFile();
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(name, error);
    if (error) return {{}, error.value()};
    return {full.string(), 0};
}

ModuleFile executableFile() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {{}, error.value()};
    return {self.string(), 0};
}

}  // namespace ostinar
