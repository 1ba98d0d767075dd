// The updater program from end to end, run as its own process against the
// local resources server under a virtual X server: one table of server
// behaviours with the exit status, what was fetched, whether the installer
// ran and whether the product was started again with its arguments; the
// usage errors; and a failed install whose two buttons are clicked.

#include "child_process.h"
#include "release_server.h"
#include "tools/installer-signing/installer_signing.h"
#include "updater/app/build_settings.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace Corvane::Updater {
namespace {

using ostinar::test::ChildProcess;
using ostinar::test::readBytes;
using ostinar::test::Release;
using ostinar::test::Route;
using ostinar::test::routeWith;
using ostinar::test::ScopedEnv;
using ostinar::test::waitUntil;
using ostinar::test::writeBytes;

const std::string kUsage =
    "Usage: updater --product-sku SKU [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
    "Example: updater --product-sku myproduct -- \"/Application/Corvane/My Product.app\" myarg1 myarg2\n";

class UpdaterProgramTest : public ostinar::test::TempFolderTest {
public:
    UpdaterProgramTest()
        : config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          downloadDir_("XDG_DOWNLOAD_DIR", (temp_ / "downloads").c_str()),
          trust_("OSTINAR_TEST_TRUST_FOLDER", (temp_ / "trust").c_str()),
          keys_(ostinar::signing::generateKeyPair()) {
        std::filesystem::create_directories(temp_ / "downloads");
        writeBytes(temp_ / "trust" / "release.pem", keys_.publicPem);
        release_.bytes = installer(0);
        // The product: a program whose name has a space, recording how it
        // was started.
        product_ = temp_ / "My Product" / "product";
        writeBytes(product_,
                   "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + (temp_ / "relaunched").string() + "'\n");
        std::filesystem::permissions(product_, std::filesystem::perms::owner_all);
    }

    std::string installer(int exitCode) const {
        return ostinar::signing::signProgram("#!/bin/sh\necho \"run $*\" >> '" + (temp_ / "runs").string() +
                                                 "'\nexit " + std::to_string(exitCode) + "\n",
                                             keys_.privatePem);
    }
    std::vector<std::string> command(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), OSTINAR_UPDATER_PROGRAM);
        return arguments;
    }
    std::vector<std::string> updateCommand(std::vector<std::string> relaunch) const {
        std::vector<std::string> arguments = {"--product-sku", release_.sku, "--server", server_.url(""),
                                              "--"};
        arguments.insert(arguments.end(), relaunch.begin(), relaunch.end());
        return command(arguments);
    }
    std::size_t fileRequests() const {
        std::size_t count = 0;
        for (const auto& request : server_.requests()) count += request.target.starts_with("/files/");
        return count;
    }
    std::filesystem::path downloaded(const std::string& suffix = "") const {
        return temp_ / "downloads" / (release_.file + suffix);
    }

    ScopedEnv config_;
    ScopedEnv downloadDir_;
    ScopedEnv trust_;
    ostinar::signing::KeyPair keys_;
    ostinar::test::LocalServer server_;
    Release release_;
    std::filesystem::path product_;
};

TEST_F(UpdaterProgramTest, ServerBehavioursAndWhatTheUpdaterMakesOfThem) {
    struct Case {
        std::string name;
        std::function<void(UpdaterProgramTest&)> arrange;
        int exitStatus;
        std::size_t fileRequests;
        bool installed;
        bool relaunch = true;  // the product's command line after "--"
    };
    auto none = [](UpdaterProgramTest&) {};
    auto drops = [](int count) {
        return [count](UpdaterProgramTest& t) {
            ostinar::test::serveRelease(t.server_, PlatformWord(), t.release_, routeWith([count](Route& r) {
                                            r.dropAfter = 20;
                                            r.drops = count;
                                        }));
        };
    };
    const std::vector<Case> cases = {
        {"release installed", none, 0, 1, true},
        {"release installed, nothing to start", none, 0, 1, true, false},
        {"server unreachable", [](UpdaterProgramTest& t) { t.release_.sku = "unreachable"; }, 1, 0, false},
        {"latest version 1.70000",
         [](UpdaterProgramTest& t) {
             t.release_.version = "1.70000";
             ostinar::test::serveRelease(t.server_, PlatformWord(), t.release_);
         },
         1, 0, false},
        {"system outside the release's window",
         [](UpdaterProgramTest& t) {
             t.release_.platformMin = "999.0";
             ostinar::test::serveRelease(t.server_, PlatformWord(), t.release_);
         },
         1, 0, false},
        {"five dropped connections, then the rest", drops(5), 0, 6, true},
        {"six dropped connections in a row", drops(6), 0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(temp_ / "runs");
        std::filesystem::remove(temp_ / "relaunched");
        std::filesystem::remove_all(temp_ / "downloads");
        std::filesystem::create_directories(temp_ / "downloads");
        release_ = Release{};
        release_.bytes = installer(0);
        ostinar::test::serveRelease(server_, PlatformWord(), release_);
        const std::size_t before = fileRequests();
        c.arrange(*this);
        std::vector<std::string> relaunch;
        if (c.relaunch) relaunch = {product_.string(), "two words", "", "\"quoted\"", "--server"};
        std::vector<std::string> line = updateCommand(relaunch);
        if (release_.sku == "unreachable")
            line = command({"--product-sku", "OST", "--server", "http://127.0.0.1:1"});
        ChildProcess updater(line);
        EXPECT_EQ(updater.wait(), c.exitStatus);
        EXPECT_EQ(fileRequests() - before, c.fileRequests);
        EXPECT_EQ(readBytes(temp_ / "runs"), c.installed ? "run /SILENT\n" : "");
        if (c.installed) {
            EXPECT_FALSE(std::filesystem::exists(downloaded()));
            EXPECT_FALSE(std::filesystem::exists(downloaded(".confirm")));
        }
        EXPECT_EQ(
            readBytes(temp_ / "relaunched"),
            c.installed && c.relaunch ? product_.string() + "\ntwo words\n\n\"quoted\"\n--server\n" : "");
        EXPECT_THAT(updater.output(), ::testing::Not(::testing::HasSubstr("Update status not handled")));
        EXPECT_THAT(updater.output(), ::testing::Not(::testing::HasSubstr("Error")));
    }
}

TEST_F(UpdaterProgramTest, UsageErrorsPrintTheTwoLines) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"--product-sku"}, {"--product-sku", ""}, {"--server", "h", "--", "--product-sku", "OST"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        ChildProcess updater(command(arguments));
        EXPECT_EQ(updater.wait(), 1);
        EXPECT_EQ(updater.output(), kUsage);
    }
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterProgramTest, AProductThatCannotBeStartedEndsWithStatus1) {
    ostinar::test::serveRelease(server_, PlatformWord(), release_);
    ChildProcess updater(updateCommand({(temp_ / "missing").string()}));
    EXPECT_EQ(updater.wait(), 1);
    EXPECT_EQ(readBytes(temp_ / "runs"), "run /SILENT\n");
}

// The window's content lies at these points of the display: found by its
// title and clicked through XTest.
class Display {
public:
    Display() : display_(XOpenDisplay(nullptr)) {}
    ~Display() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool open() const { return display_ != nullptr; }

    // The top left of the window titled `title` on the screen, once shown.
    std::optional<std::pair<int, int>> windowOrigin(const std::string& title) {
        return find(DefaultRootWindow(display_), title);
    }
    void click(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

private:
    std::optional<std::pair<int, int>> find(::Window window, const std::string& title) {
        XTextProperty name{};
        if (XGetWMName(display_, window, &name) != 0 && name.value != nullptr) {
            // The title is UTF-8 text, which XFetchName would not return.
            const bool match = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
            XFree(name.value);
            XWindowAttributes attributes;
            if (match && XGetWindowAttributes(display_, window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                int x = 0, y = 0;
                ::Window child;
                XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
                return std::make_pair(x, y);
            }
        }
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return std::nullopt;
        std::optional<std::pair<int, int>> found;
        for (unsigned i = 0; i < count && !found; ++i) found = find(children[i], title);
        if (children != nullptr) XFree(children);
        return found;
    }

    ::Display* display_;
};

TEST_F(UpdaterProgramTest, AFailedInstallWaitsForItsButtons) {
    Display display;
    ASSERT_TRUE(display.open()) << "needs an X display (run under xvfb-run)";
    release_.bytes = installer(1);
    ostinar::test::serveRelease(server_, PlatformWord(), release_);
    ChildProcess updater(updateCommand({product_.string()}));
    ASSERT_TRUE(waitUntil([&] { return readBytes(temp_ / "runs") == "run /SILENT\n"; }));
    std::optional<std::pair<int, int>> origin;
    ASSERT_TRUE(waitUntil([&] { return (origin = display.windowOrigin("Auto Update")).has_value(); }));
    // The window waits for the user once the install has failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(updater.running());

    // "Launch Installer" runs it again, this time without "/SILENT".
    display.click(origin->first + 75, origin->second + 63);
    ASSERT_TRUE(waitUntil([&] { return readBytes(temp_ / "runs") == "run /SILENT\nrun \n"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(updater.running());

    // "Quit" ends the program. On a loaded machine the window may not take a click yet, so the
    // click is repeated, a second apart, until the program is gone.
    EXPECT_TRUE(waitUntil([&] {
        display.click(origin->first + 225, origin->second + 63);
        for (int i = 0; i < 100 && updater.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !updater.running();
    }));
    EXPECT_EQ(updater.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "relaunched"));
    EXPECT_TRUE(std::filesystem::exists(downloaded()));
}

}  // namespace
}  // namespace Corvane::Updater
