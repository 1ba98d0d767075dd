// The instrument's editor opened on a host window of a virtual X server, in
// process, for tests that drive it through XTest as a user would: the
// pointer's moves and buttons, idles at a host's pace, the window's pixels
// and every X error any connection of the process met.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_editor.h"
#include "gui/toolkit/a_frame.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "tests/plugin/plugin_test_support.h"
#include "tests/gui/editor/x11/window_pixel.h"

// Last: Xlib's macros would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace ostinar::test {

inline constexpr int kToolbarHeight = 24;

// Every X error any connection of the process met, with the request that
// caused it, so a failure names what failed.
inline std::vector<std::string> xErrors;
inline int recordXError(Display* display, XErrorEvent* event) {
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    char request[64] = {};
    XGetErrorDatabaseText(display, "XRequest", std::to_string(event->request_code).c_str(), "?", request,
                          sizeof request);
    xErrors.push_back(std::string(text) + " for request " + std::to_string(event->request_code) + "." +
                      std::to_string(event->minor_code) + " (" + request + ") on 0x" + [&] {
                          char id[32];
                          std::snprintf(id, sizeof id, "%lx", event->resourceid);
                          return std::string(id);
                      }());
    return 0;
}

inline std::string listed(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

// The open pop-up menu's window (temporary, holding rows), or null.
inline juce::Component* shownMenu() {
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        juce::Component* c = desktop.getComponent(i);
        const auto* peer = c->getPeer();
        if (peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0 && c->isShowing() &&
            c->getNumChildComponents() > 0)
            return c;
    }
    return nullptr;
}

class EditorOnX : public PrivateDataFolder {
protected:
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };

    // What the data folder holds when the instance starts; nothing here.
    virtual void writeData() {}

    void SetUp() override {
        PrivateDataFolder::SetUp();
        writeData();
        XSetErrorHandler(recordXError);
        xErrors.clear();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server (run under xvfb-run)";
        {
            Vst2HostCallback::CreationScope scope(host);
            plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        }
        ASSERT_NE(plugin, nullptr);
        host.attach(plugin->getAeffect());
    }
    void TearDown() override {
        if (window) close();
        plugin.reset();
        if (display) XCloseDisplay(display);
        PrivateDataFolder::TearDown();
    }

    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr) {
        return plugin->dispatcher(opcode, 0, 0, ptr, 0.0f);
    }
    ZormEditor& editor() { return *static_cast<ZormEditor*>(plugin->pluginEditor()); }
    AFrame& frame() { return *editor().getAFrame(); }

    // Opens the editor on a fresh host window and idles until it painted.
    void open() {
        ERect* rect = nullptr;
        ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                     static_cast<unsigned>(rect->right - rect->left),
                                     static_cast<unsigned>(rect->bottom - rect->top), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(static_cast<uintptr_t>(window))), 1);
        ASSERT_TRUE(idleUntil([&] { return pixel(500, 400) != 0; })) << "the editor never painted";
    }
    void close() {
        dispatch(effEditClose);
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }

    void idle() {
        dispatch(effEditIdle);
        XSync(display, False);
    }
    // Idles every 30 ms, as hosts do, until `done` holds or `ms` pass. The
    // default limit is a loaded machine's, far past what a quiet one takes: a
    // wait for an event ends with it.
    static constexpr int kEventLimitMs = 30000;
    bool idleUntil(const std::function<bool()>& done, int ms = kEventLimitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }
    void idleFor(int ms) {
        idleUntil([] { return false; }, ms);
    }

    // A rectangle of the window as the server shows it; an empty image
    // when the server gives none.
    juce::Image grab(int x, int y, int width, int height) {
        XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return {};
        juce::Image out(juce::Image::RGB, width, height, false);
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const unsigned long p = XGetPixel(image, i, j);
                out.setPixelAt(i, j,
                               juce::Colour(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                            static_cast<uint8_t>(p)));
            }
        }
        XDestroyImage(image);
        return out;
    }

    unsigned long pixel(int x, int y) { return test::windowPixel(display, window, x, y); }

    // A window point in root coordinates.
    void moveTo(int x, int y) {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XFlush(display);
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
        XFlush(display);
    }
    // A press and a release, each seen by an idle of its own.
    void click(int x, int y, unsigned number = 1) {
        moveTo(x, y);
        idleNudging(x, y);
        button(number, true);
        idleNudging(x, y);
        button(number, false);
        idleNudging(x, y);
    }
    // A query of JUCE's may read a step's events into Xlib's queue, where
    // JUCE's loop, waiting on the connection, does not see them until more
    // come (ostinar-host does the same): a pixel's move at each idle brings
    // more.
    void idleNudging(int x, int y) {
        for (int k = 0; k < 3; ++k) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            moveTo(x + (k & 1), y);
        }
    }

    // Where the root panel's point shows in the host window.
    CPoint windowPoint(int rootX, int rootY) {
        return CPoint(rootX, rootY - frame().getScrollOffset() + kToolbarHeight);
    }

    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
    Display* display = nullptr;
    Window window = 0;
};

}  // namespace ostinar::test
