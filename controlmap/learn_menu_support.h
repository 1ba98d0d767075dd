#pragma once
// The toolbar's MIDI-learn controls without their widgets: the contents of
// the configuration menu (three commands, a separator, then one entry per
// configuration with a check mark on the instance's own), what its commands
// do, and the learn button's toggle. The name prompt and the alerts go
// through LearnMenuDialogs, which the editor shows as windows that do not
// block: a command that asks finishes when the answer comes, and an answer
// that comes after this object went is dropped.
//
// Editor (GUI) thread only.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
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

// Each call returns at once; the answer, if any, comes later on the GUI
// thread (or at once, from a test's dialogs).
class LearnMenuDialogs {
public:
    using NameAnswer = std::function<void(bool saved, const juce::String& name)>;
    using ConfirmAnswer = std::function<void(bool yes)>;

    virtual ~LearnMenuDialogs() = default;
    // "New configuration name": saved with the entered text, or cancelled.
    virtual void askConfigurationName(NameAnswer answer) = 0;
    // An information box with one button; nothing answers.
    virtual void showMessage(const juce::String& title, const juce::String& text) = 0;
    // A question with the buttons "Yes" (true) and "No".
    virtual void confirm(const juce::String& title, const juce::String& text, ConfirmAnswer answer) = 0;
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
    // Counts the rebuilds: the toolbar shows the entries again when it moved,
    // an answer that came later included.
    int revision() const { return revision_; }

    // A control's new value: the learn button (its value does not matter, a
    // click toggles) or the menu (the index picked). Other tags do nothing.
    void valueChanged(int tag, float value, ControlMapState& state);
    void handleMenuCommand(int index, ControlMapState& state);

private:
    using NameCommand = void (ControlMapState::*)(const juce::String&);
    // Asks for a name, then runs the command with it on the state.
    void askAndRun(NameCommand command, ControlMapState& state);
    void deleteCurrent(ControlMapState& state);
    // Runs one step of a command: a refusal from the state is shown, and
    // the menu is rebuilt in any case.
    void runCommand(ControlMapState& state, const std::function<void()>& step);

    LearnMenuSupportListener* listener_;
    LearnMenuDialogs& dialogs_;
    std::vector<LearnMenuEntry> entries_;
    float learnButtonValue_ = 0.0f;
    int revision_ = 0;
    std::shared_ptr<LearnMenuSupport*> alive_;
};

}  // namespace ostinar
