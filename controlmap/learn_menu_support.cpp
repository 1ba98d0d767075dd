/*
 * Turns clicks on the learn button and picks from the configuration menu into calls on a
 * ControlMapState. A pick reaches handleMenuCommand() as an index, which relies on the entry order
 * that rebuildMenu() lays down. Creating, saving and deleting finish in a dialog's answer that may
 * come later, so those answers hold only a weak reference to this object. They act on the state
 * through runCommand(), which shows a refusal and rebuilds the menu.
 */
#include "controlmap/learn_menu_support.h"

#include "controlmap/control_map_errors.h"
#include "controlmap/control_map_state.h"

namespace ostinar {

namespace {

constexpr const char* kErrorTitle = "Error";
// Well below the largest 32-bit int, so a non-negative float under this limit can be cast without
// overflow.
constexpr float kLargestMenuValue = 1.0e6f;

}  // namespace

// alive_ goes with this object, and the weak copies held by waiting dialogs then expire.
LearnMenuSupport::LearnMenuSupport(LearnMenuSupportListener* listener, LearnMenuDialogs& dialogs)
    : listener_(listener), dialogs_(dialogs), alive_(std::make_shared<LearnMenuSupport*>(this)) {}

void LearnMenuSupport::rebuildMenu(ControlMapState& state) {
    // The four fixed entries take indexes 0 to 3, matching the command constants in the header.
    // With configurations A and B stored, A is index 4 and B is 5; a change to one side needs the
    // same change to the other.
    entries_ = {{"New Config"}, {"Save Config As"}, {"Delete Current Config"}, {{}, true}};
    for (const juce::String& name : state.configurationNames()) {
        const ControlMap* map = state.configurationByName(name);
        entries_.push_back({name, false, map != nullptr && state.isCurrent(*map)});
    }
    learnButtonValue_ = state.learnMode() ? 1.0f : 0.0f;
    ++revision_;
}

void LearnMenuSupport::valueChanged(int tag, float value, ControlMapState& state) {
    if (tag == kLearnButtonTag) {
        const bool on = !state.learnMode();
        state.setLearnMode(on);
        if (!on && listener_ != nullptr) listener_->learnMenuActivity();
        rebuildMenu(state);
    } else if (tag == kMenuTag && value >= 0.0f && value < kLargestMenuValue) {
        // Checked before the conversion: a value beyond int (or NaN) picks nothing.
        handleMenuCommand(static_cast<int>(value), state);
    }
}

void LearnMenuSupport::handleMenuCommand(int index, ControlMapState& state) {
    switch (index) {
        case kNewConfig:
            askAndRun(&ControlMapState::createConfiguration, state);
            break;
        case kSaveConfigAs:
            askAndRun(&ControlMapState::saveCurrentAs, state);
            break;
        case kDeleteCurrentConfig:
            deleteCurrent(state);
            break;
        default:
            if (index >= kFirstConfiguration && index < static_cast<int>(entries_.size())) {
                const juce::String name = entries_[static_cast<std::size_t>(index)].text;
                runCommand(state, [&state, &name] {
                    state.setLearnMode(false);
                    state.selectConfiguration(name);
                });
                // runCommand() has already rebuilt the menu.
                return;
            }
            break;
    }
    // Also reached by the separator and by an index past the end. A command still waiting for its
    // answer rebuilds once more when the answer is acted on.
    rebuildMenu(state);
}

// Only std::runtime_error is caught; another exception leaves without the rebuild.
void LearnMenuSupport::runCommand(ControlMapState& state, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::runtime_error& e) {
        // An existing or unusable name, or a configuration that is not stored:
        // shown, and the selection is as it was.
        dialogs_.showMessage(kErrorTitle, e.what());
    }
    rebuildMenu(state);
}

void LearnMenuSupport::askAndRun(NameCommand command, ControlMapState& state) {
    if (listener_ != nullptr) listener_->learnMenuActivity();
    // The state belongs to the plug-in instance, which outlives the editor
    // and so this object; the answer checks this object still lives.
    dialogs_.askConfigurationName([alive = std::weak_ptr<LearnMenuSupport*>(alive_), command, &state](
                                      bool saved, const juce::String& name) {
        const auto self = alive.lock();
        // A cancelled prompt changes nothing, so it needs no rebuild.
        if (!self || !saved) return;
        (*self)->runCommand(state, [&state, command, &name] { (state.*command)(name); });
    });
}

void LearnMenuSupport::deleteCurrent(ControlMapState& state) {
    const int count = state.configurationCount();
    if (count == 0) return;
    if (count == 1) {
        dialogs_.showMessage("Cannot remove the last configuration",
                             "There must be one configuration at least");
        return;
    }
    const ControlMap* current = state.current();
    if (current == nullptr) return;
    // Kept by value: the map may be removed through another instance while the question is open.
    const juce::String name = current->getName();
    dialogs_.confirm("Remove " + name + "?", "Are you sure you want to remove " + name + "?",
                     [alive = std::weak_ptr<LearnMenuSupport*>(alive_), &state, name](bool yes) {
                         const auto self = alive.lock();
                         if (!self || !yes) return;
                         (*self)->runCommand(state, [&state, &name] {
                             // Another instance may have changed the selection
                             // while the question was up: remove only what was asked.
                             const ControlMap* now = state.current();
                             if (now != nullptr && now->getName() == name) state.removeCurrentConfiguration();
                         });
                     });
}

}  // namespace ostinar
