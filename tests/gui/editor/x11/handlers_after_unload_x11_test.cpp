// The X error handlers a host keeps after it unloads both plug-in libraries.
// Each library's editor guards its X connection with an I/O error handler that
// hands other connections' errors on to the one it found; a toolkit that
// installs its own handler after them hands on to theirs in turn, and keeps
// doing so once the libraries are unloaded. The host's next X error and X I/O
// error must run through that chain without reaching unmapped code. The test
// starts and ends its own X server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/support/virtual_x_server.h"

// Last: Xlib's macros would rename words of the headers above.
#include <X11/Xlib.h>

namespace ostinar {
namespace {

int ioErrorsSeen = 0;
int xErrorsSeen = 0;
XIOErrorHandler ioErrorFoundByLate = nullptr;
XErrorHandler xErrorFoundByLate = nullptr;

// The host's own, set at its start: an error is counted and the process lives on.
int hostIOError(Display*) {
    ++ioErrorsSeen;
    return 0;
}
void hostIOErrorExit(Display*, void*) {}
int hostXError(Display*, XErrorEvent*) {
    ++xErrorsSeen;
    return 0;
}
// A toolkit's, set after the editors opened: it hands every error on to the handler it found.
int lateIOError(Display* display) { return ioErrorFoundByLate ? ioErrorFoundByLate(display) : 0; }
int lateXError(Display* display, XErrorEvent* event) {
    return xErrorFoundByLate ? xErrorFoundByLate(display, event) : 0;
}

class HandlersAfterUnload : public test::PrivateDataFolder {};

TEST_F(HandlersAfterUnload, TheHostsNextXErrorsRunThroughTheChainTheEditorsLeft) {
    test::VirtualXServer server(OSTINAR_XVFB);
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    XSetIOErrorHandler(hostIOError);
    XSetErrorHandler(hostXError);
    // Closed at the end whatever happened: a connection the lost server broke is still the host's to free.
    const std::unique_ptr<Display, int (*)(Display*)> hostConnection(XOpenDisplay(nullptr), XCloseDisplay);
    Display* const host = hostConnection.get();
    ASSERT_NE(host, nullptr);
    XSetIOErrorExitHandler(host, hostIOErrorExit, nullptr);
    const Window window = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1016, 800, 0, 0, 0);
    XMapWindow(host, window);
    XSync(host, False);
    void* const windowId = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    {
        Vst2HostCallback synthHost, effectHost;
        auto synth = std::make_unique<Vst2Plugin>(OSTINAR_SO, synthHost);
        auto effect = std::make_unique<Vst2Plugin>(OSTINAR_EFX_SO, effectHost);
        for (Vst2Plugin* plugin : {synth.get(), effect.get()}) {
            plugin->open();
            ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, windowId), 1) << plugin->effectName();
            for (int i = 0; i < 5; ++i) plugin->dispatch(effEditIdle);
        }
        ioErrorFoundByLate = XSetIOErrorHandler(lateIOError);
        xErrorFoundByLate = XSetErrorHandler(lateXError);
        for (Vst2Plugin* plugin : {synth.get(), effect.get()}) {
            plugin->dispatch(effEditClose);
            plugin->close();
        }
        synth.reset();  // both libraries unloaded
        effect.reset();
    }

    // A request the server refuses: an X error on the host's connection.
    XMapWindow(host, window + 1000);
    XSync(host, False);
    EXPECT_EQ(xErrorsSeen, 1);
    // The server goes: an X I/O error on it.
    server.stop();
    XNoOp(host);
    XSync(host, False);
    EXPECT_EQ(ioErrorsSeen, 1);
}

}  // namespace
}  // namespace ostinar
