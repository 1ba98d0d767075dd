// The instrument's editor on a real X window of a virtual X server, driven
// in process through XTest as a user would: a wheel notch scrolls the patch
// panel by 30 pixels, a jack menu opens with every row on the screen, the
// editor's requests cause no X error over openings with clicks, and a
// host's change reaches the window at the next idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_editor.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_frame.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "tests/plugin/plugin_test_support.h"

// Last: Xlib's macros would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace ostinar {
namespace {

constexpr int kToolbarHeight = 24;
constexpr int kVca1Input = 660;

// Every X error any connection of the process met, with the request that
// caused it, so a failure names what failed.
std::vector<std::string> xErrors;
int recordXError(Display* display, XErrorEvent* event) {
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

std::string listed(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

class EditorOnX : public test::PrivateDataFolder {
protected:
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };

    void SetUp() override {
        PrivateDataFolder::SetUp();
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

    unsigned long pixel(int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }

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

// The open pop-up menu's window (temporary, holding rows), or null.
juce::Component* shownMenu() {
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

TEST_F(EditorOnX, AWheelNotchScrollsThirtyPixels) {
    open();
    ASSERT_EQ(frame().getScrollOffset(), ZormEditor::kInitialScroll);
    moveTo(500, 300);
    idleFor(60);
    struct Step {
        unsigned button;  // 4 up, 5 down
        int notches;
        int scroll;
    };
    const Step steps[] = {{5, 1, 352}, {5, 3, 442}, {4, 1, 412}, {4, 2, 352}};
    for (const Step& step : steps) {
        for (int n = 0; n < step.notches; ++n) {
            button(step.button, true);
            button(step.button, false);
        }
        EXPECT_TRUE(idleUntil([&] { return frame().getScrollOffset() == step.scroll; }))
            << step.notches << " notches of button " << step.button << " scrolled to "
            << frame().getScrollOffset() << ", not " << step.scroll;
    }
}

TEST_F(EditorOnX, AJackMenuOpensInAWindowOfItsOwnWithEveryRowOnTheScreen) {
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // The host window at the top of a screen taller than twice the jack's
    // place: the menu opens below the pointer, past the editor's bottom edge
    // in its window of its own; and low enough that there is no room below:
    // it opens above.
    ASSERT_GT(screenHeight, 2 * 646) << "run on a taller screen";
    struct Case {
        int hostY;
        bool below;
    };
    for (const Case c : {Case{0, true}, Case{screenHeight - 620, false}}) {
        const int hostY = c.hostY;
        SCOPED_TRACE("host window at y " + std::to_string(hostY));
        open();
        XMoveWindow(display, window, 0, hostY);
        XSync(display, False);
        idleFor(100);
        ACableInput* jack = editor().getConnectionManager()->signalInputs().at(kVca1Input);
        const CPoint at = windowPoint(jack->absoluteX(false) + jack->getWidth() / 2,
                                      jack->absoluteY(false) + jack->getHeight() / 2);
        click(at.x, at.y, 3);
        ASSERT_TRUE(idleUntil([] { return shownMenu() != nullptr; })) << "no menu opened";
        juce::Component* menu = shownMenu();
        const juce::Rectangle<int> screen(0, 0, screenWidth, screenHeight);
        const juce::Rectangle<int> shown = menu->getScreenBounds();
        EXPECT_TRUE(screen.contains(shown)) << shown.toString() << " leaves the screen";
        // "Connect", "Remove connection" and the status line, and the two
        // separators between them: all laid out inside the window.
        int rows = 0;
        for (juce::Component* row : menu->getChildren()) {
            if (!row->isVisible()) continue;
            ++rows;
            EXPECT_TRUE(menu->getLocalBounds().contains(row->getBounds()))
                << "a row at " << row->getBounds().toString() << " lies outside the menu's window";
        }
        EXPECT_EQ(rows, 5);
        // The window is the server's, at that place, above the editor.
        const auto native = reinterpret_cast<Window>(menu->getPeer()->getNativeHandle());
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, native, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, native, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        EXPECT_TRUE(screen.contains(juce::Rectangle<int>(x, y, attributes.width, attributes.height)));
        Window rootWindow = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count));
        ASSERT_GT(count, 0u);
        EXPECT_EQ(children[count - 1], native) << "the menu is not the topmost window";
        XFree(children);
        const int pointerY = hostY + at.y;
        if (c.below) {
            EXPECT_GE(y, pointerY) << "room below: the menu opens below the pointer";
            EXPECT_GT(y + attributes.height, hostY + 646) << "the menu reaches past the editor's bottom edge";
        } else {
            EXPECT_LE(y + attributes.height, pointerY + jack->getHeight())
                << "no room below: the menu opens above";
        }
        juce::PopupMenu::dismissAllActiveMenus();
        idleUntil([] { return shownMenu() == nullptr; });
        close();
    }
}

TEST_F(EditorOnX, OpeningsClickedMenusAndTheWheelCauseNoXError) {
    for (int cycle = 0; cycle < 5; ++cycle) {
        open();
        ACableInput* jack = editor().getConnectionManager()->signalInputs().at(kVca1Input);
        const CPoint at = windowPoint(jack->absoluteX(false) + jack->getWidth() / 2,
                                      jack->absoluteY(false) + jack->getHeight() / 2);
        click(at.x, at.y, 3);
        idleUntil([] { return shownMenu() != nullptr; });
        click(300, 100);  // away from the menu: it closes
        click(500, 300);  // the panel
        moveTo(500, 300);
        button(5, true);
        button(5, false);
        idleFor(100);
        close();
    }
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// The sum of a window square's pixels: a knob's frame changes it.
unsigned long long squareSum(Display* display, Window window, int x, int y, int side) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(side), static_cast<unsigned>(side),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long long sum = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) sum += (XGetPixel(image, i, j) & 0xffffff) * (1 + i + side * j);
    XDestroyImage(image);
    return sum;
}

// The same for the square of the picture the editor keeps of its window.
unsigned long long squareSum(const juce::Image& picture, int x, int y, int side) {
    unsigned long long sum = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            sum += (picture.getPixelAt(x + i, y + j).getARGB() & 0xffffff) * (1ull + i + side * j);
    return sum;
}

TEST_F(EditorOnX, AHostChangeBeforeAnIdleIsPaintedByThatIdle) {
    open();
    idleFor(200);
    // The VCA section's first knob, in the band the default scroll shows.
    constexpr int kKnobParameter = 0;
    AComponent* knob = nullptr;
    for (int dy = 0; dy < 40 && !knob; dy += 4) knob = editor().getPanel()->componentAt(884, 626 + dy);
    ASSERT_NE(knob, nullptr);
    const CPoint corner = windowPoint(knob->absoluteX(false), knob->absoluteY(false));
    const int side = std::min(knob->getWidth(), knob->getHeight());
    const juce::Image& painted = frame().getCFrame()->getBackBuffer();
    // Changes at every phase of the 34 ms tick: idles come every 30 ms.
    for (int round = 0; round < 8; ++round) {
        const float value = round % 2 ? 0.05f : 0.95f;
        const auto beforePainted = squareSum(painted, corner.x, corner.y, side);
        const auto beforeShown = squareSum(display, window, corner.x, corner.y, side);
        // The host's automation thread.
        std::thread([&] { plugin->setParameter(kKnobParameter, value); }).join();
        idle();
        EXPECT_NE(squareSum(painted, corner.x, corner.y, side), beforePainted)
            << "round " << round << ": the idle after the change did not paint it";
        // The window shows it as soon as the server took JUCE's picture
        // before it: at once on a quiet machine, soon on a loaded one.
        EXPECT_TRUE(idleUntil([&] {
            return squareSum(display, window, corner.x, corner.y, side) != beforeShown;
        })) << "round "
            << round << ": the change is not on the window";
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
    }
}

}  // namespace
}  // namespace ostinar
