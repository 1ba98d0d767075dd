#include "tools/ostinar-host/editor_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include <juce_graphics/juce_graphics.h>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"

namespace ostinar::host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdlePeriod = std::chrono::milliseconds(30);
// A loaded machine's limit for the first frame, far past what a quiet one takes.
constexpr auto kFirstFrameLimit = std::chrono::seconds(30);
// The steps of a click (arrive, press, release) lie this far apart, so the
// editor's idle sees each one on its own.
constexpr double kClickHoldSeconds = 0.1;

// Hosts install their own X error handler; Xlib's default would end the
// process at the first error (a window manager's atom JUCE names and the
// virtual server lacks, for one).
int ignoreXError(Display*, XErrorEvent*) { return 0; }

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class HostWindow {
public:
    HostWindow(Display* d, int width, int height) : display(d) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void resize(int width, int height) {
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
    }
    // Whether the row holds anything but the window's black background.
    bool rowPainted(int y) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        if (y >= attributes.height) return false;
        XImage* image =
            XGetImage(display, window, 0, y, static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap);
        if (!image) return false;
        bool painted = false;
        for (int x = 0; x < attributes.width && !painted; ++x)
            painted = (XGetPixel(image, x, 0) & 0xffffff) != 0;
        XDestroyImage(image);
        return painted;
    }
    // The pointer to a window point, then (unless only moving) a press or release there.
    void pointer(int x, int y, int press) {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        if (press >= 0) XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
        XFlush(display);
    }
    void savePng(const std::string& path) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) throw std::runtime_error("cannot read the editor window's pixels");
        juce::Image picture(juce::Image::RGB, attributes.width, attributes.height, false);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                picture.setPixelAt(
                    x, y,
                    juce::Colour(static_cast<juce::uint8>(p >> 16), static_cast<juce::uint8>(p >> 8),
                                 static_cast<juce::uint8>(p)));
            }
        XDestroyImage(image);
        juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(picture, out))
            throw std::runtime_error(path + ": cannot write the PNG");
    }
    Window id() const { return window; }

private:
    Display* display;
    Window window = 0;
};

// One opening: open, wait for the first painted frame, idle, close.
void runOpening(Display* display, Vst2Plugin& plugin, Vst2HostCallback& host, const EditorOptions& options,
                bool last) {
    ERect* rect = nullptr;
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect)
        throw std::runtime_error("the plug-in gave no editor rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    std::printf("editor-rect: %dx%d\n", width, height);
    HostWindow window(display, width, height);
    const std::size_t sizeRequestsBefore = host.sizeRequests().size();

    const auto opened = Clock::now();
    plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(window.id())));
    // The editor is closed before its window goes, whether the opening ends
    // normally or with an error.
    struct OpenEditor {
        Vst2Plugin& plugin;
        ~OpenEditor() {
            std::fflush(stdout);
            plugin.dispatch(effEditClose);
            std::fflush(stdout);
        }
    } openEditor{plugin};
    std::size_t sizeRequestsSeen = sizeRequestsBefore;
    auto followSizeRequests = [&] {
        const auto requests = host.sizeRequests();
        for (; sizeRequestsSeen < requests.size(); ++sizeRequestsSeen) {
            const auto& r = requests[sizeRequestsSeen];
            std::printf("size-request: %dx%d\n", r.width, r.height);
            window.resize(r.width, r.height);
        }
    };
    const int probeRow = height / 2;
    bool painted = false;
    while (!painted && Clock::now() - opened < kFirstFrameLimit) {
        plugin.dispatch(effEditIdle);
        followSizeRequests();
        XSync(display, False);
        painted = window.rowPainted(probeRow);
        if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!painted) throw std::runtime_error("the editor painted nothing within 30 s");
    std::printf("first-frame-ms: %.1f\n", secondsSince(opened) * 1000.0);

    // Each click: the pointer arrives first (the window sees it enter), then
    // the press, then the release, each at an idle of its own.
    struct PendingButton {
        int x, y;
        double at;
        int press;  // -1 only moves, 1 presses, 0 releases
    };
    std::vector<PendingButton> buttons;
    for (const ClickSpec& c : options.clicks) {
        buttons.push_back({c.x, c.y, c.atSeconds, -1});
        buttons.push_back({c.x, c.y, c.atSeconds + kClickHoldSeconds, 1});
        buttons.push_back({c.x, c.y, c.atSeconds + 2 * kClickHoldSeconds, 0});
    }
    const bool untouched = buttons.empty() && !options.automate;
    PendingButton lastPointer{0, 0, -1.0, 0};
    const double cpuBefore = processCpuSeconds();
    const auto idleStart = Clock::now();
    auto next = idleStart;
    while (secondsSince(idleStart) < options.seconds) {
        bool stepped = false;
        for (PendingButton& b : buttons) {
            if (b.at < 0.0 || secondsSince(idleStart) < b.at) continue;
            window.pointer(b.x, b.y, b.press);
            lastPointer = {b.x, b.y, secondsSince(idleStart), 0};
            b.at = -1.0;
            stepped = true;
            break;
        }
        // A pointer query of the editor's toolkit may have read the step's
        // events into Xlib's queue, where a loop waiting on the connection
        // does not see them; a one-pixel move brings new events after them.
        if (!stepped && lastPointer.at >= 0.0 &&
            secondsSince(idleStart) - lastPointer.at < kClickHoldSeconds * 3) {
            lastPointer.press ^= 1;
            window.pointer(lastPointer.x + lastPointer.press, lastPointer.y, -1);
            stepped = true;
        }
        plugin.dispatch(effEditIdle);
        followSizeRequests();
        // A round trip on the tool's own connection only after the tool sent
        // input: the editor talks to the server through a connection of its
        // own, so a sync here after an untouched idle would only add the
        // tool's own cost to the editor's measured share.
        if (stepped) XSync(display, False);
        next += kIdlePeriod;
        std::this_thread::sleep_until(next);
    }
    if (untouched && options.seconds > 0.0) {
        const double share = (processCpuSeconds() - cpuBefore) / std::max(secondsSince(idleStart), 1e-9);
        std::printf("idle-cpu-percent: %.2f\n", share * 100.0);
    }
    if (last && !options.png.empty()) window.savePng(options.png);
}

}  // namespace

void runEditor(Vst2Plugin& plugin, Vst2HostCallback& host, const EditorOptions& options) {
    if ((plugin.effect()->flags & effFlagsHasEditor) == 0)
        throw std::runtime_error("the plug-in has no editor");
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("no X display to open the editor on (DISPLAY)");
    std::atomic<bool> stop{false};
    std::thread automation;
    if (options.automate) {
        // Host automation of every host parameter in turn, as fast as it goes.
        automation = std::thread([&] {
            const int count = plugin.effect()->numParams;
            float value = 0.0f;
            for (int id = 0; !stop.load(); id = (id + 1) % std::max(count, 1)) {
                value = value >= 1.0f ? 0.0f : value + 0.01f;
                plugin.setParameter(id, value);
            }
        });
    }
    // The automation thread stops and the display closes however the openings end.
    struct Session {
        std::atomic<bool>& stop;
        std::thread& automation;
        Display* display;
        ~Session() {
            stop.store(true);
            if (automation.joinable()) automation.join();
            XCloseDisplay(display);
        }
    } session{stop, automation, display};
    for (int k = 0; k < options.opens; ++k)
        runOpening(display, plugin, host, options, k + 1 == options.opens);
}

}  // namespace ostinar::host
