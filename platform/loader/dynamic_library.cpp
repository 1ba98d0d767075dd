/*
 * Holds the handle of at most one library and looks up symbols in it. Loading drops the previous
 * library before the new path is checked, so a failed load leaves none loaded and a reason in
 * mError.
 */
#include "platform/loader/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace ostinar {

DynamicLibrary::~DynamicLibrary() { Unload(); }

void DynamicLibrary::Unload() {
    if (mHandle != nullptr && mUnloadOnDestroy) dlclose(mHandle);
    mHandle = nullptr;
}

bool DynamicLibrary::Load(const std::string& path, bool unloadOnDestroy) {
    Unload();
    // Set after Unload, which must go by the flag the previous library was loaded with.
    mUnloadOnDestroy = unloadOnDestroy;
    mError.clear();
    if (path.empty() || path.front() != '/') {
        mError = "not an absolute path";
        return false;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        mError = "no such file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        mError = "not a regular file";
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        const char* reason = dlerror();
        mError = reason != nullptr ? reason : "unknown reason";
        return false;
    }
    return true;
}

void* DynamicLibrary::GetFunction(const char* name) const {
    return mHandle != nullptr && name != nullptr ? dlsym(mHandle, name) : nullptr;
}

}  // namespace ostinar
