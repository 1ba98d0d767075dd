#pragma once

// The updater window's content: one centred line of status text above a
// progress bar, and the two buttons shown in the bar's place once an
// install has failed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Updater {

class UpdaterPanel : public juce::Component, public juce::Button::Listener {
public:
    // Either handler may be empty: its button then does nothing.
    UpdaterPanel(const juce::String& name, std::function<void()> launchHandler,
                 std::function<void()> quitHandler);
    ~UpdaterPanel() override;

    void SetMessage(const juce::String& text);
    void SetProgress(double value) { progress_ = value; }
    // The buttons in place of the progress bar, or the bar again.
    void ShowButtons(bool show);

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    double Progress() const { return progress_; }
    const juce::Label& Message() const { return message_; }
    const juce::ProgressBar& Bar() const { return bar_; }
    juce::TextButton& LaunchButton() { return launch_; }
    juce::TextButton& QuitButton() { return quit_; }

private:
    double progress_ = 0.0;  // the bar reads it on its own timer
    juce::Label message_{"message"};
    juce::ProgressBar bar_{progress_};
    juce::TextButton launch_{"Launch Installer"};
    juce::TextButton quit_{"Quit"};
    std::function<void()> launchHandler_;
    std::function<void()> quitHandler_;
};

}  // namespace Corvane::Updater
