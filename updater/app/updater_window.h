#pragma once

// The updater's one small window: it owns the update manager, asks it about
// one product, starts the download and drives everything from a 50 ms
// timer; it answers the manager's product changes with messages, progress,
// retries of a paused download and the silent install, and ends the
// application when the update is installed (asking for the product to be
// started again), when it failed, or when it is closed.

#include "updater/app/updater_panel.h"
#include "updater/update_manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Corvane::Updater {

class UpdaterWindow : public juce::DocumentWindow,
                      public IEventListener<UpdateManager::ProductChangedEvent>,
                      public juce::Timer {
public:
    // An empty `server` stands for the built-in default.
    UpdaterWindow(const std::string& sku, const std::string& server);
    ~UpdaterWindow() override;

    // Asks about the product, starts its download from byte 0 and shows the
    // window; ends the process with status 1 when the product has no
    // release for this system or the download cannot start.
    virtual void Start();

    void closeButtonPressed() override;
    void OnEvent(const UpdateManager::ProductChangedEvent& event) override;
    void timerCallback() override;

    bool RelaunchRequested() const { return relaunch_; }
    bool Finished() const { return finished_; }
    bool InstallLaunched() const { return installLaunched_; }
    int RetryCount() const { return retryCount_; }
    UpdaterPanel& Panel() { return panel_; }
    UpdateManager::UpdateManager& Manager() { return manager_; }
    const UpdateManager::ProductKey& Product() const { return product_; }

    static constexpr int kTimerMs = 50;
    static constexpr int kMaxRetries = 5;

private:
    // Never shown: closing it only hides it.
    class SecondaryWindow : public juce::DocumentWindow {
    public:
        SecondaryWindow();
        void closeButtonPressed() override { setVisible(false); }
    };

    // The product's entry; null, with "Update failed." and the end asked
    // for, when the manager does not know it.
    UpdateManager::ProductEntry* FindProduct();
    // The "Launch Installer" button: the installer left by a failed install
    // runs again, this time with its own window.
    void LaunchInstaller();

    UpdaterPanel panel_;
    SecondaryWindow logWindow_;
    UpdateManager::UpdateManager manager_;
    bool finished_ = false;
    UpdateManager::ProductKey product_;
    bool relaunch_ = false;
    bool installLaunched_ = false;
    int retryCount_ = 0;
};

}  // namespace Corvane::Updater
