#pragma once

// The updater as a JUCE application: it reads its command line, shows the
// update window and, when the window ends the message loop, keeps what the
// program needs to start the product again.

#include "updater/app/updater_look_and_feel.h"
#include "updater/app/updater_window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvane::Updater {

class JUCEUpdaterApplication : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return "Updater"; }
    const juce::String getApplicationVersion() override { return "1.1.0.598"; }
    // Several updaters may run at once, each for its own product.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    // Ends the process with status 1 on a usage error.
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;

private:
    std::unique_ptr<UpdaterWindow> window_;
    std::unique_ptr<UpdaterLookAndFeel> lookAndFeel_;
};

// What the application leaves for the program once its loop has ended: the
// command line after "--" and whether the update was installed.
const std::vector<std::string>& RelaunchArguments();
bool RelaunchRequested();

}  // namespace Corvane::Updater
