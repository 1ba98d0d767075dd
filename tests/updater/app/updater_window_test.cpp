// The update window's reactions, driven by calling its timer and its event
// handler directly against the local server (the window itself needs a
// display): retries of a paused download, one silent install, a failed
// install with its two buttons, the end of an installed update, and the
// failures that end the application.

#include "release_server.h"
#include "platform/system/code_signature.h"
#include "tools/installer-signing/installer_signing.h"
#include "updater/app/build_settings.h"
#include "updater/app/updater_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvane::Updater {
namespace {

using namespace Corvane::UpdateManager;
using ostinar::test::readBytes;
using ostinar::test::Release;
using ostinar::test::Route;
using ostinar::test::ScopedEnv;
using ostinar::test::waitUntil;
using ostinar::test::writeBytes;

// The window runs as in the updater: in a standalone application, for which
// JUCE ignores the X errors a bare X server without a window manager gives.
const bool standalone = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

class UpdaterWindowTest : public ostinar::test::TempFolderTest {
protected:
    UpdaterWindowTest()
        : config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          downloadDir_("XDG_DOWNLOAD_DIR", (temp_ / "downloads").c_str()),
          keys_(ostinar::signing::generateKeyPair()) {
        std::filesystem::create_directories(temp_ / "downloads");
        writeBytes(temp_ / "trust" / "release.pem", keys_.publicPem);
        ostinar::setTrustedKeysFolderForTesting(temp_ / "trust");
        release_.bytes = installer(0);
    }
    ~UpdaterWindowTest() override {
        window_.reset();
        ostinar::setTrustedKeysFolderForTesting(std::nullopt);
    }

    // A signed installer that adds its arguments as one line to "runs" and
    // exits with `exitCode`.
    std::string installer(int exitCode) const {
        return ostinar::signing::signProgram("#!/bin/sh\necho \"run $*\" >> '" + (temp_ / "runs").string() +
                                                 "'\nexit " + std::to_string(exitCode) + "\n",
                                             keys_.privatePem);
    }
    std::string runs() const { return readBytes(temp_ / "runs"); }

    UpdaterWindow& start(Route file = {}) {
        ostinar::test::serveRelease(server_, PlatformWord(), release_, file);
        window_ = std::make_unique<UpdaterWindow>(release_.sku, server_.url(""));
        window_->Start();
        return *window_;
    }
    ProductEntry& entry() { return window_->Manager().GetProduct(window_->Product()); }
    UpdateStatus status() { return entry().installer.GetStatus(); }
    // Ticks the window as its timer would until `condition` holds.
    template <class Condition>
    bool tickUntil(Condition condition) {
        return waitUntil([&] {
            window_->timerCallback();
            return condition();
        });
    }
    bool quitAsked() const { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }
    juce::String message() { return window_->Panel().Message().getText(); }

    juce::ScopedJuceInitialiser_GUI juce_;
    ScopedEnv config_;
    ScopedEnv downloadDir_;
    ostinar::signing::KeyPair keys_;
    ostinar::test::LocalServer server_;
    Release release_;
    std::unique_ptr<UpdaterWindow> window_;
};

TEST_F(UpdaterWindowTest, StartShowsTheWindowAndDownloadsFromByteZero) {
    writeBytes(temp_ / "downloads" / release_.file, release_.bytes.substr(0, 100));
    UpdaterWindow& window = start();
    EXPECT_EQ(status(), kStatusDownloadInProgress);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_TRUE(window.isTimerRunning());
    EXPECT_EQ(window.getTimerInterval(), 50);
    EXPECT_EQ(window.getName(), "Auto Update");
    EXPECT_EQ(window.getContentComponent(), &window.Panel());
    EXPECT_EQ(window.Panel().getWidth(), 300);
    EXPECT_EQ(window.Panel().getHeight(), 100);
    EXPECT_EQ(message(), "Downloading latest version...");
    ASSERT_TRUE(waitUntil([&] {
        return !server_.requests().empty() && server_.requests().back().target.starts_with("/files/");
    }));
    EXPECT_EQ(server_.requests().back().range, "");
}

TEST_F(UpdaterWindowTest, TheRetryCountStartsAgainOnUpdateNeededOrDownloading) {
    start(ostinar::test::routeWith([](Route& r) {
        r.chunkBytes = 100;
        r.pause = std::chrono::milliseconds(100);
    }));
    struct Step {
        UpdateStatus reported;
        int retries;
    };
    const std::vector<Step> steps = {
        {kStatusDownloadPaused, 1}, {kStatusDownloadPaused, 2}, {kStatusDownloadPaused, 3},
        {kStatusUpdateNeeded, 0},   {kStatusDownloadPaused, 1}, {kStatusDownloadInProgress, 0},
        {kStatusDownloadPaused, 1}, {kStatusDownloadPaused, 2}, {kStatusDownloadPaused, 3},
        {kStatusDownloadPaused, 4}, {kStatusDownloadPaused, 5},
    };
    for (const Step& step : steps) {
        entry().installer.SetStatus(step.reported);
        window_->OnEvent({release_.sku, "soft"});
        EXPECT_EQ(window_->RetryCount(), step.retries);
        EXPECT_EQ(message(), "Downloading latest version...");
        EXPECT_FALSE(window_->Finished());
        // Each retry launched the download again.
        if (step.reported == kStatusDownloadPaused) {
            EXPECT_EQ(status(), kStatusDownloadInProgress);
        }
    }
    // The sixth pause in a row gives up.
    entry().installer.SetStatus(kStatusDownloadPaused);
    window_->OnEvent({release_.sku, "soft"});
    EXPECT_EQ(message(), "Update failed.");
    EXPECT_EQ(window_->Panel().Progress(), 0.0);
    EXPECT_TRUE(window_->Finished());
    EXPECT_EQ(status(), kStatusDownloadPaused);
    window_->timerCallback();
    EXPECT_TRUE(quitAsked());
    EXPECT_FALSE(window_->RelaunchRequested());
}

TEST_F(UpdaterWindowTest, AnInstalledUpdateRemovesTheDownloadAndAsksForTheRelaunch) {
    start();
    ASSERT_TRUE(tickUntil([&] { return window_->Finished(); }));
    EXPECT_EQ(runs(), "run /SILENT\n");
    EXPECT_TRUE(window_->InstallLaunched());
    EXPECT_TRUE(window_->RelaunchRequested());
    EXPECT_TRUE(quitAsked());
    EXPECT_FALSE(std::filesystem::exists(temp_ / "downloads" / release_.file));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "downloads" / (release_.file + ".confirm")));
}

TEST_F(UpdaterWindowTest, OneSilentInstallThenTheButtonsOfAFailedInstall) {
    release_.bytes = installer(1);
    UpdaterWindow& window = start();
    ASSERT_TRUE(tickUntil([&] { return window.InstallLaunched(); }));
    EXPECT_EQ(status(), kStatusInstallerStart);
    EXPECT_EQ(message(), "Install in progress...");
    EXPECT_EQ(window.Panel().Progress(), -1.0);
    // Installer available once more: no second install is asked for.
    entry().installer.SetStatus(kStatusInstallerAvailable);
    window.OnEvent({release_.sku, "soft"});
    EXPECT_EQ(status(), kStatusInstallerAvailable);
    entry().installer.SetStatus(kStatusInstallerStart);

    ASSERT_TRUE(tickUntil([&] { return window.Panel().QuitButton().isVisible(); }));
    EXPECT_EQ(message(), "Install failed.");
    EXPECT_TRUE(window.Panel().LaunchButton().isVisible());
    EXPECT_FALSE(window.Panel().Bar().isVisible());
    // The finished install is taken back and its files found again: the
    // installer is available, and nothing runs it until asked.
    ASSERT_TRUE(tickUntil([&] { return status() == kStatusInstallerAvailable; }));
    for (int i = 0; i < 10; ++i) window.timerCallback();
    EXPECT_EQ(runs(), "run /SILENT\n");
    EXPECT_EQ(message(), "Install failed.");
    EXPECT_FALSE(window.Finished());
    EXPECT_FALSE(quitAsked());

    // "Launch Installer" runs it again with its own window, not on top of it.
    window.Panel().buttonClicked(&window.Panel().LaunchButton());
    EXPECT_FALSE(window.isAlwaysOnTop());
    ASSERT_TRUE(tickUntil([&] { return runs() == "run /SILENT\nrun \n"; }));
    ASSERT_TRUE(tickUntil([&] { return message() == "Install failed."; }));
    EXPECT_FALSE(window.Finished());

    window.Panel().buttonClicked(&window.Panel().QuitButton());
    EXPECT_TRUE(quitAsked());
    EXPECT_FALSE(window.RelaunchRequested());
}

TEST_F(UpdaterWindowTest, ADownloadErrorBeforeAnyInstallEndsTheUpdate) {
    start(ostinar::test::routeWith([](Route& r) { r.corruptAt = 5; }));
    ASSERT_TRUE(tickUntil([&] { return window_->Finished(); }));
    EXPECT_EQ(status(), kStatusDownloadError);
    EXPECT_EQ(message(), "Update failed.");
    EXPECT_TRUE(quitAsked());
    EXPECT_FALSE(std::filesystem::exists(temp_ / "runs"));
}

TEST_F(UpdaterWindowTest, AProductTheManagerDoesNotKnowFailsTheUpdate) {
    window_ = std::make_unique<UpdaterWindow>("OST", server_.url(""));
    ::testing::internal::CaptureStdout();
    window_->timerCallback();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error: Product OST not found");
    EXPECT_EQ(message(), "Update failed.");
    EXPECT_TRUE(quitAsked());
}

TEST_F(UpdaterWindowTest, StatusesWithoutAReactionAreReported) {
    start();
    for (const UpdateStatus s :
         {kStatusUnknown, kStatusUpToDate, kStatusInstallerStart, kStatusOsNotSupported}) {
        entry().installer.SetStatus(s);
        ::testing::internal::CaptureStdout();
        window_->OnEvent({release_.sku, "soft"});
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Update status not handled: " + std::to_string(s));
    }
    EXPECT_FALSE(window_->Finished());
}

}  // namespace
}  // namespace Corvane::Updater
