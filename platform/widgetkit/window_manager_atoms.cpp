#include "platform/widgetkit/window_manager_atoms.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>

#include "platform/widgetkit/xlib_library.h"

namespace ostinar {

namespace {

// Xlib's own types: the library is loaded at run time.
using XDisplay = void;
using XAtom = unsigned long;
using OpenDisplay = XDisplay* (*)(const char*);
using InternAtoms = int (*)(XDisplay*, char**, int, int, XAtom*);
using CloseDisplay = int (*)(XDisplay*);

}  // namespace

void createWindowManagerAtoms() {
    if (!std::getenv("DISPLAY")) return;
    void* const xlib = xlibLibrary();
    if (!xlib) return;
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    const auto intern = reinterpret_cast<InternAtoms>(dlsym(xlib, "XInternAtoms"));
    const auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    if (!open || !intern || !close) return;
    XDisplay* display = open(nullptr);
    if (!display) return;
    // WM_PROTOCOLS with the two protocols JUCE lists in it, and WM_STATE,
    // which JUCE reads to learn whether a window is iconic.
    std::array<char*, 4> names = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_TAKE_FOCUS"),
                                  const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("WM_STATE")};
    std::array<XAtom, 4> atoms{};
    intern(display, names.data(), static_cast<int>(names.size()), 0, atoms.data());
    close(display);
}

}  // namespace ostinar
