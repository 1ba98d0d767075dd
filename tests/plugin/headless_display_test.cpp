// The instrument in a process without an editor talks to no X server: a
// render through ostinar-host with DISPLAY unset, empty, naming a display
// nobody serves, or naming a server that goes away in the middle ends
// normally with the whole length rendered; an editor open with no display
// fails and the instance plays on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/vst2/host/vst2_session.h"
#include "factory_library_run.h"
#include "support/virtual_x_server.h"
#include "support/x_display_listener.h"

namespace ostinar {
namespace {

constexpr int kRate = 44100;

// DISPLAY as a case sets it, back as it was at the end.
class DisplayScope {
public:
    explicit DisplayScope(const std::optional<std::string>& value) {
        if (const char* now = std::getenv("DISPLAY")) saved = now;
        if (value) {
            ::setenv("DISPLAY", value->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    ~DisplayScope() {
        if (saved) {
            ::setenv("DISPLAY", saved->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    std::optional<std::string> saved;
};

// A child process with its output in files of the folder.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& folder) {
        pid = ::fork();
        if (pid == 0) {
            if (!std::freopen((folder + "/child-out.txt").c_str(), "w", stdout) ||
                !std::freopen((folder + "/child-err.txt").c_str(), "w", stderr) ||
                ::chdir(folder.c_str()) != 0)
                ::_exit(126);
            std::vector<char*> argv;
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running() {
        if (pid <= 0) return false;
        int s = 0;
        if (::waitpid(pid, &s, WNOHANG) == 0) return true;
        record(s);
        return false;
    }
    // The exit code (128 + signal for a killed process).
    int wait() {
        if (pid > 0) {
            int s = 0;
            ::waitpid(pid, &s, 0);
            record(s);
        }
        return status;
    }
    // Whether the process has `library` mapped.
    bool hasMapped(const std::string& library) const {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(library) != std::string::npos) return true;
        return false;
    }
    pid_t id() const { return pid; }

private:
    void record(int s) {
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        pid = -1;
    }
    pid_t pid = -1;
    int status = -1;
};

// The DISPLAY values under which no server answers.
struct DisplayCase {
    const char* what;
    std::optional<std::string> display;  // none: unset
};
std::vector<DisplayCase> withoutAServer(const test::XDisplayListener& nobody) {
    return {{"unset", std::nullopt}, {"empty", std::string()}, {"a display nobody serves", nobody.display()}};
}

// Over the factory library, whose start-up sound plays the notes.
class HeadlessDisplay : public test::FactoryLibraryRun {
protected:
    // A chord held over the whole render.
    std::vector<std::string> renderArgs(double seconds) const {
        const std::string held = ":100:0:" + std::to_string(seconds);
        return {OSTINAR_HOST_EXE,
                OSTINAR_SO,
                "--seconds",
                std::to_string(seconds),
                "--rate",
                std::to_string(kRate),
                "--note",
                "48" + held,
                "--note",
                "55" + held,
                "--note",
                "64" + held,
                "-o",
                "out.wav"};
    }
    // The render is whole: every frame there, every sample finite, sound
    // from the chord's start to its end.
    void expectWholeRender(double seconds) const {
        const test::Wav wav = test::readWav(dir + "/out.wav");
        const auto frames = static_cast<std::size_t>(std::lround(seconds * kRate));
        ASSERT_EQ(wav.left.size(), frames);
        std::size_t bad = 0;
        for (std::size_t i = 0; i < frames; ++i)
            bad += std::isfinite(wav.left[i]) && std::isfinite(wav.right[i]) ? 0 : 1;
        EXPECT_EQ(bad, 0u);
        const std::size_t tenth = kRate / 10;
        EXPECT_GT(test::rms(wav.left, tenth, 2 * tenth), 1e-3) << "sounding at the start";
        EXPECT_GT(test::rms(wav.left, frames - 2 * tenth, frames - tenth), 1e-3) << "sounding at the end";
    }
};

TEST_F(HeadlessDisplay, ARenderWithNoDisplayOrOneNobodyServesConnectsToNothingAndEndsWhole) {
    test::XDisplayListener nobody;
    for (const DisplayCase& c : withoutAServer(nobody)) {
        SCOPED_TRACE(c.what);
        DisplayScope scope(c.display);
        const test::ProcessResult run = test::runProcess(renderArgs(1.0), dir);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectWholeRender(1.0);
    }
    EXPECT_EQ(nobody.connectionCount(), 0) << "a render without an editor connected to the display";
}

TEST_F(HeadlessDisplay, ARenderOutlivesTheXServerItsDisplayNames) {
#ifndef OSTINAR_XVFB
    GTEST_SKIP() << "no Xvfb";
#else
    test::VirtualXServer server(OSTINAR_XVFB);
    ASSERT_FALSE(server.display().empty()) << "the X server did not start";

    // The server goes once the plug-in is loaded (its instance made), while
    // the host still renders and before it ends: either would meet the loss.
    constexpr double kSeconds = 60.0;
    DisplayScope scope(server.display());
    Child host(renderArgs(kSeconds), dir);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (host.running() && !host.hasMapped(OSTINAR_SO) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(host.running()) << "the render ended before the server went: "
                                << test::readText(dir + "/child-err.txt");
    server.stop();
    ASSERT_EQ(host.wait(), 0) << test::readText(dir + "/child-err.txt");
    expectWholeRender(kSeconds);
#endif
}

// The plug-in loaded through its entry, as a host loads it.
TEST_F(HeadlessDisplay, AnEditorOpenWithoutADisplayFailsAndTheInstancePlaysOn) {
    test::XDisplayListener nobody;
    for (const DisplayCase& c : withoutAServer(nobody)) {
        SCOPED_TRACE(c.what);
        DisplayScope scope(c.display);
        constexpr int kBlock = 512;
        Vst2Session session(OSTINAR_SO, {.sampleRate = kRate, .blockSize = kBlock});
        Vst2Plugin& plugin = session.plugin();
        ASSERT_NE(plugin.effect()->flags & effFlagsHasEditor, 0);
        const int triesBefore = nobody.connectionCount();
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        // A window id of a host's server that is not there.
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x1200007})), 0);
        if (c.display && !c.display->empty()) {
            EXPECT_GT(nobody.connectionCount(), triesBefore) << "the open looked for the display";
        }
        plugin.dispatch(effEditIdle);

        session.noteOn(57);
        std::vector<float> left(kBlock * 40);
        std::vector<float> right(left.size());
        for (std::size_t at = 0; at < left.size(); at += kBlock) {
            session.process(left.data() + at, right.data() + at, kBlock);
            if (at == kBlock * 20) plugin.dispatch(effEditIdle);
        }
        plugin.dispatch(effEditClose);
        std::size_t bad = 0;
        for (float x : left) bad += std::isfinite(x) ? 0 : 1;
        EXPECT_EQ(bad, 0u);
        EXPECT_GT(test::rms(left, left.size() / 2, left.size()), 1e-3) << "the note sounds";
        session.close();
    }
}

}  // namespace
}  // namespace ostinar
