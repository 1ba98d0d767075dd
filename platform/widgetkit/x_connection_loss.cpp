#include "platform/widgetkit/x_connection_loss.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "platform/widgetkit/xlib_library.h"

namespace ostinar {

namespace {

// Xlib's own types: the library is loaded at run time.
using XDisplay = void;
using IOErrorHandler = int (*)(XDisplay*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using IOErrorExitHandler = void (*)(XDisplay*, void*);
using SetIOErrorExitHandler = void (*)(XDisplay*, IOErrorExitHandler, void*);

std::mutex& guardLock() {
    static std::mutex lock;
    return lock;
}
std::atomic<XDisplay*> guarded{nullptr};
std::atomic<bool> lost{false};
// Xlib's own default when nothing else was installed; set before ours.
std::atomic<IOErrorHandler> before{nullptr};
SetIOErrorHandler setHandler = nullptr;  // under guardLock

int onIOError(XDisplay* display) {
    if (display != nullptr && display == guarded.load()) {
        lost.store(true);
        return 0;
    }
    const IOErrorHandler next = before.load();
    return next ? next(display) : 0;
}

// Called by Xlib after the handler above returned; returning leaves the
// connection marked dead instead of ending the process.
void onIOErrorExit(XDisplay*, void*) { lost.store(true); }

// Once Xlib holds our handler, any handler installed after it keeps a pointer
// to it and may call it at any later time, also after the host has unloaded
// the library that holds it (and release cannot take it out of their chain).
// So from the first guard on, that library stays mapped until the process
// ends. Nothing to do for code linked into a program.
void keepLoadedForLife() {
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&onIOError), &info) == 0 || info.dli_fname == nullptr) return;
        // Only the library already mapped (RTLD_NOLOAD) is marked; the mark
        // outlives the reference taken here.
        if (void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
    });
}

}  // namespace

void guardXConnection(void* display) {
    std::lock_guard<std::mutex> guard(guardLock());
    void* const xlib = xlibLibrary();
    if (!xlib || !display || guarded.load() == display) return;
    const auto setExit = reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (!setHandler) return;
    keepLoadedForLife();
    lost.store(false);
    guarded.store(display);
    if (setExit) setExit(display, onIOErrorExit, nullptr);
    const IOErrorHandler current = setHandler(onIOError);
    // A second guard (a new connection) keeps the handler it found first.
    if (current != onIOError) before.store(current);
}

void releaseXConnection() {
    std::lock_guard<std::mutex> guard(guardLock());
    guarded.store(nullptr);
    lost.store(false);
    if (!setHandler) return;
    const IOErrorHandler current = setHandler(before.load());
    // Another handler came after ours: it stays, and may still call ours.
    if (current != onIOError) {
        setHandler(current);
        return;
    }
    before.store(nullptr);
}

bool isXConnectionLost() { return lost.load(); }

}  // namespace ostinar
