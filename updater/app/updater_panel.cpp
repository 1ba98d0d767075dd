/*
 * Lays out the status text, the bar and two buttons, and passes clicks to the handlers given at
 * construction. Bar and buttons share one area, so ShowButtons switches them against each other.
 */
#include "updater/app/updater_panel.h"

#include <algorithm>

namespace Corvane::Updater {

UpdaterPanel::UpdaterPanel(const juce::String& name, std::function<void()> launchHandler,
                           std::function<void()> quitHandler)
    : juce::Component(name), launchHandler_(std::move(launchHandler)), quitHandler_(std::move(quitHandler)) {
    message_.setJustificationType(juce::Justification::centred);
    launch_.addListener(this);
    quit_.addListener(this);
    addAndMakeVisible(message_);
    addAndMakeVisible(bar_);
    // Added without being made visible: the buttons wait for ShowButtons(true).
    addChildComponent(launch_);
    addChildComponent(quit_);
}

UpdaterPanel::~UpdaterPanel() {
    launch_.removeListener(this);
    quit_.removeListener(this);
}

void UpdaterPanel::SetMessage(const juce::String& text) {
    message_.setText(text, juce::sendNotificationAsync);
}

void UpdaterPanel::ShowButtons(bool show) {
    launch_.setVisible(show);
    quit_.setVisible(show);
    bar_.setVisible(!show);
}

void UpdaterPanel::resized() {
    const int w = getWidth(), h = getHeight();
    // At 300 by 100 the bar is 30 high and spans y 45 to 75; the buttons start at x 20 and 170 and
    // also end at y 75.
    const int barHeight = std::min(h / 2, 30);
    message_.setBounds(0, 0, w, h / 2);
    bar_.setBounds(10, 3 * h / 4 - barHeight, w - 20, barHeight);
    launch_.setBounds(w / 4 - 55, 3 * h / 4 - 24, 110, 24);
    quit_.setBounds(3 * w / 4 - 55, 3 * h / 4 - 24, 110, 24);
}

void UpdaterPanel::buttonClicked(juce::Button* button) {
    // Any button other than launch_ selects quitHandler_ here, so the next line checks the sender
    // again.
    const std::function<void()>& handler = button == &launch_ ? launchHandler_ : quitHandler_;
    if ((button == &launch_ || button == &quit_) && handler) handler();
}

}  // namespace Corvane::Updater
