/*
 * Carries one product from download through silent install to the end of the message loop. Start
 * registers the product and starts the timer; from then on timerCallback updates the manager and
 * polls the status, while OnEvent reacts to product changes. Both share finished_, which asks for
 * the end, and installLaunched_, which decides whether a failure closes the window or offers the
 * buttons. relaunch_ is set on a completed install alone and is read by the application at
 * shutdown.
 */
#include "updater/app/updater_window.h"

#include "updater/app/build_settings.h"
#include "updater/app/process_end.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace Corvane::Updater {

namespace {

using namespace Corvane::UpdateManager;

constexpr int kWidth = 300;
constexpr int kHeight = 100;
constexpr std::chrono::milliseconds kRetryPause{200};
const char* const kDownloading = "Downloading latest version...";
const char* const kInstalling = "Install in progress...";
const char* const kUpdateFailed = "Update failed.";
const char* const kInstallFailed = "Install failed.";

}  // namespace

UpdaterWindow::SecondaryWindow::SecondaryWindow()
    : juce::DocumentWindow("Log window", juce::Colours::white, juce::DocumentWindow::allButtons, true) {}

// The handlers capture `this` but run on a click at the earliest, when the members declared after
// panel_ exist too.
UpdaterWindow::UpdaterWindow(const std::string& sku, const std::string& server)
    : juce::DocumentWindow("Auto Update", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true),
      panel_(
          "main", [this] { LaunchInstaller(); }, [this] { closeButtonPressed(); }),
      manager_("", server.empty() ? DefaultServer() : server, PlatformWord()),
      product_{sku, "soft"} {}

UpdaterWindow::~UpdaterWindow() {
    // Timer and listener go first, so that neither calls into a window being taken apart. The
    // content is detached because panel_, a member, is destroyed before the base class that points
    // to it.
    stopTimer();
    manager_.EventSource<ProductChangedEvent>::RemoveListener(this);
    clearContentComponent();
}

void UpdaterWindow::Start() {
    // The panel needs its size before setContentNonOwned below, which fits the window to its
    // content.
    panel_.setBounds(0, 0, kWidth, kHeight);
    retryCount_ = 0;
    // Any release above 0 is newer: the updater does not look for the
    // installed version.
    manager_.AddProduct(product_, "0.0");
    // Added after AddProduct, so changes raised during that call do not reach OnEvent; the status
    // is checked directly instead.
    manager_.EventSource<ProductChangedEvent>::AddListener(this);
    const UpdateStatus status = manager_.GetProduct(product_).installer.GetStatus();
    if (status == kStatusError || status == kStatusUnknown || status == kStatusOsNotSupported) EndProcess(1);
    if (!manager_.LaunchDownload(product_, true)) EndProcess(1);
    panel_.SetMessage(kDownloading);

    setUsingNativeTitleBar(true);
    centreWithSize(kWidth, kHeight);
    setVisible(true);
    setContentNonOwned(&panel_, true);
    toFront(true);
    setAlwaysOnTop(true);
    startTimer(kTimerMs);
}

void UpdaterWindow::closeButtonPressed() { juce::JUCEApplicationBase::quit(); }

// Callers must handle null. finished_ is set here but the loop is not ended; the check at the end
// of timerCallback does that.
ProductEntry* UpdaterWindow::FindProduct() {
    try {
        return &manager_.GetProduct(product_);
    } catch (const std::out_of_range&) {
        std::cout << "Error: Product " << product_.sku << " not found" << std::flush;
        panel_.SetMessage(kUpdateFailed);
        finished_ = true;
        return nullptr;
    }
}

// The manager is brought up to date before the status is read, so the switch sees this tick's
// state. Polling moves the bar even when no product change is reported.
void UpdaterWindow::timerCallback() {
    manager_.UpdateStates();
    manager_.ProcessCompletedInstaller();
    if (ProductEntry* entry = FindProduct()) {
        switch (entry->installer.GetStatus()) {
            case kStatusDownloadInProgress:
                panel_.SetProgress(entry->download->Progress());
                break;
            case kStatusInstallInProgress:
                // A negative value means the progress is unknown and leaves the bar as it stands.
                if (entry->installer.InstallProgress() >= 0)
                    panel_.SetProgress(entry->installer.InstallProgress());
                break;
            case kStatusDownloadError:
            case kStatusError:
                // Once an install was launched, a failure keeps the window open for the user's
                // choice; before that there is nothing to launch, so the window ends.
                if (installLaunched_) {
                    panel_.SetMessage(kInstallFailed);
                    panel_.ShowButtons(true);
                } else {
                    finished_ = true;
                }
                break;
            default:
                break;
        }
    }
    if (finished_) closeButtonPressed();
}

void UpdaterWindow::OnEvent(const ProductChangedEvent&) {
    ProductEntry* entry = FindProduct();
    if (entry == nullptr) return;
    const UpdateStatus status = entry->installer.GetStatus();
    switch (status) {
        case kStatusUpdateNeeded:
        case kStatusDownloadInProgress:
            retryCount_ = 0;
            panel_.SetMessage(kDownloading);
            panel_.SetProgress(entry->download->Progress());
            break;
        case kStatusDownloadPaused:
            // The count is compared before it grows: pauses one to five relaunch the download, the
            // sixth gives up. A status of update needed or download in progress sets it back to 0,
            // so the limit applies to pauses in a row.
            if (retryCount_++ < kMaxRetries) {
                manager_.LaunchDownload(product_, false);
                // Blocks the calling thread for 200 ms, spacing out the retries.
                std::this_thread::sleep_for(kRetryPause);
            } else {
                panel_.SetProgress(0.0);
                panel_.SetMessage(kUpdateFailed);
                finished_ = true;
            }
            break;
        case kStatusDownloadError:
        case kStatusError:
            panel_.SetProgress(0.0);
            if (installLaunched_) {
                panel_.SetMessage(kInstallFailed);
                panel_.ShowButtons(true);
            } else {
                panel_.SetMessage(kUpdateFailed);
                finished_ = true;
            }
            break;
        case kStatusInstallerAvailable:
            // A repeated report must not start a second silent install. The flag is set before
            // LaunchInstall, so an event raised within that call already finds it.
            if (installLaunched_) break;
            installLaunched_ = true;
            manager_.LaunchInstall(product_, true);
            panel_.SetMessage(kInstalling);
            // Below 0 the bar is drawn empty until a real install progress arrives.
            panel_.SetProgress(-1.0);
            break;
        case kStatusInstallInProgress:
            panel_.SetMessage(kInstalling);
            if (entry->installer.InstallProgress() >= 0)
                panel_.SetProgress(entry->installer.InstallProgress());
            break;
        case kStatusInstallComplete:
            manager_.RemoveDownload(product_);
            // Must be set before the loop ends, because shutdown copies it.
            relaunch_ = true;
            finished_ = true;
            closeButtonPressed();
            break;
        default:
            std::cout << "Update status not handled: " << status << std::flush;
            break;
    }
}

void UpdaterWindow::LaunchInstaller() {
    manager_.RescanProduct(product_);
    // The installer's own window could otherwise be hidden behind this one; if the launch fails,
    // this window stays on top.
    if (manager_.LaunchInstall(product_, false)) setAlwaysOnTop(false);
}

}  // namespace Corvane::Updater
