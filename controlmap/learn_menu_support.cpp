#include "controlmap/learn_menu_support.h"

#include "controlmap/control_map_errors.h"
#include "controlmap/control_map_state.h"

namespace ostinar {

namespace {

constexpr const char* kErrorTitle = "Error";
constexpr float kLargestMenuValue = 1.0e6f;

}  // namespace

LearnMenuSupport::LearnMenuSupport(LearnMenuSupportListener* listener, LearnMenuDialogs& dialogs)
    : listener_(listener), dialogs_(dialogs) {}

void LearnMenuSupport::rebuildMenu(ControlMapState& state) {
    entries_ = {{"New Config"}, {"Save Config As"}, {"Delete Current Config"}, {{}, true}};
    for (const juce::String& name : state.configurationNames()) {
        const ControlMap* map = state.configurationByName(name);
        entries_.push_back({name, false, map != nullptr && state.isCurrent(*map)});
    }
    learnButtonValue_ = state.learnMode() ? 1.0f : 0.0f;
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
    juce::String name;
    try {
        switch (index) {
            case kNewConfig:
                if (askConfigurationName(name)) state.createConfiguration(name);
                break;
            case kSaveConfigAs:
                if (askConfigurationName(name)) state.saveCurrentAs(name);
                break;
            case kDeleteCurrentConfig:
                deleteCurrent(state);
                break;
            default:
                if (index >= kFirstConfiguration && index < static_cast<int>(entries_.size())) {
                    state.setLearnMode(false);
                    state.selectConfiguration(entries_[static_cast<std::size_t>(index)].text);
                }
                break;
        }
    } catch (const std::runtime_error& e) {
        // An existing or unusable name, or a configuration that is not stored:
        // shown, and the selection is as it was.
        dialogs_.showMessage(kErrorTitle, e.what());
    }
    rebuildMenu(state);
}

bool LearnMenuSupport::askConfigurationName(juce::String& name) {
    if (listener_ != nullptr) listener_->learnMenuActivity();
    return dialogs_.askConfigurationName(name);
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
    const juce::String name = current->getName();
    if (dialogs_.confirm("Remove " + name + "?", "Are you sure you want to remove " + name + "?"))
        state.removeCurrentConfiguration();
}

}  // namespace ostinar
