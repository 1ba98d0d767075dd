#include "platform/widgetkit/xlib_library.h"

#include <dlfcn.h>

#include <initializer_list>

namespace ostinar {

void* xlibLibrary() {
    // Never closed: handlers the process's Xlib calls may live in it.
    static void* const library = []() -> void* {
        for (const char* name : {"libX11.so.6", "libX11.so"})
            if (void* loaded = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) return loaded;
        return nullptr;
    }();
    return library;
}

}  // namespace ostinar
