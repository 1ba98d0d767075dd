#pragma once

// A loaded library file, the one loader of the code base. Only absolute
// paths are loaded: a bare or relative name would let the loader search
// folders (the library path, the current folder) that nobody chose. The
// library is unloaded on destruction unless asked to stay.

#include <string>

namespace ostinar {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Unloads what was loaded before. False, with LoadError() saying why,
    // when the path is not absolute, names no regular file or the loader
    // refuses it.
    bool Load(const std::string& path, bool unloadOnDestroy = true);
    bool IsLoaded() const { return mHandle != nullptr; }
    const std::string& LoadError() const { return mError; }

    // The loader's handle of the library (what a module's own entry may ask
    // for), or null.
    void* Handle() const { return mHandle; }
    // The exported symbol of that name, or null.
    void* GetFunction(const char* name) const;

private:
    void Unload();

    void* mHandle = nullptr;
    bool mUnloadOnDestroy = true;
    std::string mError;
};

}  // namespace ostinar
