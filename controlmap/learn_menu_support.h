#pragma once
// The toolbar's MIDI-learn controls without their widgets: the contents of
// the configuration menu (three commands, a separator, then one entry per
// configuration with a check mark on the instance's own), what its commands
// do, and the learn button's toggle. The name prompt and the alerts go
// through LearnMenuDialogs, which the editor shows as modal windows.
//
// Editor (GUI) thread only.

#include <juce_core/juce_core.h>

#include <vector>

namespace ostinar {

class ControlMapState;

class LearnMenuSupportListener {
public:
    virtual ~LearnMenuSupportListener() = default;
    // Before the name prompt, and when learning is switched off: the editor
    // closes its learn window.
    virtual void learnMenuActivity() = 0;
};

class LearnMenuDialogs {
public:
    virtual ~LearnMenuDialogs() = default;
    // "New configuration name": true with the entered text when the user saves.
    virtual bool askConfigurationName(juce::String& name) = 0;
    // An information box with one button.
    virtual void showMessage(const juce::String& title, const juce::String& text) = 0;
    // A question with the buttons "Yes" (true) and "No".
    virtual bool confirm(const juce::String& title, const juce::String& text) = 0;
};

struct LearnMenuEntry {
    juce::String text;
    bool separator = false;
    bool checked = false;
    bool operator==(const LearnMenuEntry&) const = default;
};

class LearnMenuSupport {
public:
    static constexpr int kLearnButtonTag = 99000;
    static constexpr int kMenuTag = 99001;
    static constexpr int kNewConfig = 0;
    static constexpr int kSaveConfigAs = 1;
    static constexpr int kDeleteCurrentConfig = 2;
    static constexpr int kSeparator = 3;
    static constexpr int kFirstConfiguration = 4;

    LearnMenuSupport(LearnMenuSupportListener* listener, LearnMenuDialogs& dialogs);

    // The menu's entries afresh from the state.
    void rebuildMenu(ControlMapState& state);
    const std::vector<LearnMenuEntry>& entries() const { return entries_; }
    // The learn button's value: 1 while learn mode is on, else 0.
    float learnButtonValue() const { return learnButtonValue_; }

    // A control's new value: the learn button (its value does not matter, a
    // click toggles) or the menu (the index picked). Other tags do nothing.
    void valueChanged(int tag, float value, ControlMapState& state);
    void handleMenuCommand(int index, ControlMapState& state);

private:
    bool askConfigurationName(juce::String& name);
    void deleteCurrent(ControlMapState& state);

    LearnMenuSupportListener* listener_;
    LearnMenuDialogs& dialogs_;
    std::vector<LearnMenuEntry> entries_;
    float learnButtonValue_ = 0.0f;
};

}  // namespace ostinar
