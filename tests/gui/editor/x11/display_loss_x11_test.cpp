// The instrument's editor open on a virtual X server that goes away: the
// process lives on, the editor drops its window at its next idle, the
// instance keeps playing on its audio thread throughout, an open while no
// server is there fails, and an open on a server that came up since shows
// the editor again. The test starts and ends its servers itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/editor/zorm_editor.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "tests/plugin/plugin_test_support.h"
#include "tools/factory-presets/factory_library.h"
#include "tests/support/virtual_x_server.h"
#include "tests/gui/editor/x11/window_pixel.h"

// Last: Xlib's macros would rename words of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ostinar {
namespace {

constexpr int kBlock = 256;

// The host's side of a lost server: its own connection breaks too, and a
// host that lives on has handlers that keep Xlib from ending the process.
// Set before the editor opens, as a host's toolkit sets them at its start.
int hostIOError(Display*) { return 0; }
void hostIOErrorExit(Display*, void*) {}
int hostXError(Display*, XErrorEvent*) { return 0; }

// The host's connection and a window on it for the editor.
struct HostWindow {
    explicit HostWindow(int width, int height) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        XSetIOErrorExitHandler(display, hostIOErrorExit, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        if (display) XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    unsigned long pixel(int x, int y) { return test::windowPixel(display, window, x, y); }
    void* id() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    Display* display = nullptr;
    Window window = 0;
};

// The instance's audio thread: a held chord, block after block, until told
// to stop; what it rendered is measured per block.
class AudioThread {
public:
    explicit AudioThread(COstinar& p) : plugin(p) {
        thread = std::thread([this] {
            std::vector<float> left(kBlock);
            std::vector<float> right(kBlock);
            while (!stopping.load()) {
                float* outputs[2] = {left.data(), right.data()};
                plugin.processReplacing(nullptr, outputs, kBlock);
                double sum = 0.0;
                for (int i = 0; i < kBlock; ++i) {
                    if (!std::isfinite(left[i]) || !std::isfinite(right[i])) notFinite.fetch_add(1);
                    sum += static_cast<double>(left[i]) * left[i];
                }
                if (std::sqrt(sum / kBlock) <= 1e-3) silentBlocks.fetch_add(1);
                blocks.fetch_add(1);
            }
        });
    }
    ~AudioThread() {
        stopping.store(true);
        thread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Blocks rendered and sounding from now on, over at least `ms`.
    void expectPlayingFor(int ms) {
        const long blocksBefore = blocks.load();
        // Silent blocks are counted on their own: two counters read one after
        // the other could be a block apart while the thread renders.
        const long silentBefore = silentBlocks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        EXPECT_GT(blocks.load() - blocksBefore, 10);
        EXPECT_EQ(silentBlocks.load() - silentBefore, 0) << "a silent block";
        EXPECT_EQ(notFinite.load(), 0);
    }

    COstinar& plugin;
    std::atomic<bool> stopping{false};
    std::atomic<long> blocks{0};
    std::atomic<long> silentBlocks{0};
    std::atomic<long> notFinite{0};
    std::thread thread;
};

class DisplayLoss : public test::PrivateDataFolder {
protected:
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };
    void SetUp() override {
        PrivateDataFolder::SetUp();
        // The factory library's start-up sound plays the chord.
        std::string error;
        ASSERT_TRUE(factory::writeFactoryLibrary(dataFolder(), error)) << error;
        XSetIOErrorHandler(hostIOError);
        XSetErrorHandler(hostXError);
        {
            Vst2HostCallback::CreationScope scope(host);
            plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        }
        ASSERT_NE(plugin, nullptr);
        host.attach(plugin->getAeffect());
        dispatch(effSetSampleRate, 0, 44100.0f);
        dispatch(effSetBlockSize, nullptr, 0.0f, kBlock);
        dispatch(effMainsChanged, nullptr, 0.0f, 1);
        // A chord, one note at a time: the list holds two events at most.
        for (const char note : {48, 55, 64}) {
            VstMidiEvent on{};
            on.type = kVstMidiType;
            on.byteSize = sizeof on;
            on.midiData[0] = static_cast<char>(0x90);
            on.midiData[1] = note;
            on.midiData[2] = 100;
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&on);
            plugin->processEvents(&events);
            std::vector<float> left(kBlock);
            std::vector<float> right(kBlock);
            float* outputs[2] = {left.data(), right.data()};
            plugin->processReplacing(nullptr, outputs, kBlock);
        }
    }
    void TearDown() override {
        plugin.reset();
        PrivateDataFolder::TearDown();
    }

    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr, float opt = 0.0f, VstIntPtr value = 0) {
        return plugin->dispatcher(opcode, 0, value, ptr, opt);
    }
    ZormEditor& editor() { return *static_cast<ZormEditor*>(plugin->pluginEditor()); }
    std::unique_ptr<HostWindow> hostWindow() {
        ERect* rect = nullptr;
        dispatch(effEditGetRect, &rect);
        return std::make_unique<HostWindow>(rect->right - rect->left, rect->bottom - rect->top);
    }
    // Idles every 30 ms, as hosts do, until `done` holds; a loaded machine's limit.
    bool idleUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            dispatch(effEditIdle);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
};

TEST_F(DisplayLoss, TheEditorDropsItsWindowTheInstancePlaysOnAndALaterServerShowsItAgain) {
    AudioThread audio(*plugin);
    {
        test::VirtualXServer first(OSTINAR_XVFB);
        ASSERT_FALSE(first.display().empty()) << "the X server did not start";
        ::setenv("DISPLAY", first.display().c_str(), 1);
        auto window = hostWindow();
        ASSERT_NE(window->display, nullptr);
        ASSERT_EQ(dispatch(effEditOpen, window->id()), 1);
        ASSERT_TRUE(idleUntil([&] { return window->pixel(500, 400) != 0; })) << "the editor never painted";
        audio.expectPlayingFor(100);

        first.stop();
        EXPECT_TRUE(idleUntil([&] { return editor().getAFrame() == nullptr; }))
            << "the editor kept its window";
        for (int k = 0; k < 10; ++k) dispatch(effEditIdle);
        audio.expectPlayingFor(200);
        dispatch(effEditClose);

        // The server named is gone: no window, and nothing else changes.
        EXPECT_EQ(dispatch(effEditOpen, window->id()), 0);
        dispatch(effEditIdle);
        dispatch(effEditClose);
        audio.expectPlayingFor(100);
    }
    test::VirtualXServer second(OSTINAR_XVFB);
    ASSERT_FALSE(second.display().empty()) << "the X server did not start";
    ::setenv("DISPLAY", second.display().c_str(), 1);
    auto window = hostWindow();
    ASSERT_NE(window->display, nullptr);
    ASSERT_EQ(dispatch(effEditOpen, window->id()), 1);
    EXPECT_TRUE(idleUntil([&] { return window->pixel(500, 400) != 0; })) << "the editor never painted again";
    audio.expectPlayingFor(100);
    dispatch(effEditClose);
}

}  // namespace
}  // namespace ostinar
