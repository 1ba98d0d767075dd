// Preset selection: by index from the editor and the test interface (with the
// render held off, so the audio callbacks stay silent while the preset loads),
// and by MIDI bank select, which only moves the selector parameters and lets
// parameter application load when a program change is pending.

#include "plugin/ostinar.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/selection_math.h"

namespace ostinar {

// Runs a move of the position and the load at its end with the render held
// off. A load that fails (its file cannot be opened) puts the position and
// the three selectors back, so they keep describing the sound that plays.
template <typename Move>
int COstinar::moveAndLoad(Move move) {
    // The state lock first, then the render held off: the order every loader keeps.
    StateGuard state(*this);
    RenderHold hold(renderGate());
    const PresetPosition before = position;
    const float selectors[3] = {programs[0].value(kBankSelector), programs[0].value(kSubBankSelector),
                                programs[0].value(kPresetSelector)};
    move();
    const int result = loadCurrentPreset();
    if (result != 0) {
        position = before;
        programs[0].setValue(kBankSelector, selectors[0]);
        programs[0].setValue(kSubBankSelector, selectors[1]);
        programs[0].setValue(kPresetSelector, selectors[2]);
    }
    return result;
}

int COstinar::selectPreset(int bank, int subBank, int preset) {
    return moveAndLoad([&] {
        position.bankCount = bankCountWithAll();
        position.bankIndex = wrapIndex(bank, position.bankCount);
        programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
        position.subBankCount = subBankCountOf(position.bankIndex);
        position.subBankIndex = wrapIndex(subBank, position.subBankCount);
        programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
        position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
        position.presetIndex = wrapIndex(preset, position.presetCount);
        programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    });
}

int COstinar::selectPresetIndex(int preset) {
    return moveAndLoad([&] {
        position.presetIndex = wrapIndex(preset, position.presetCount);
        programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    });
}

int COstinar::selectSubBank(int subBank) {
    return moveAndLoad([&] {
        position.subBankIndex = wrapIndex(subBank, position.subBankCount);
        position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
        // The preset index is kept when the new sub-bank has that many presets.
        if (position.presetIndex >= position.presetCount) position.presetIndex = 0;
        programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
        programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    });
}

namespace {

// The selector value that bank select asks for: entry `requested` of `count`,
// the last one when past the end. Requests count from 0 here.
float midiSelectorTarget(int requested, int count) {
    const float step = 1.0f / static_cast<float>(count);
    const int index = requested < count ? requested : count - 1;
    return static_cast<float>(index) * step;
}

}  // namespace

void COstinar::midiBankSelect(int controller, int value) {
    ParameterId selector = 0;
    int count = 0;
    if (controller == 0) {
        selector = kBankSelector;
        count = position.bankCount;
    } else if (controller == 32) {
        selector = kSubBankSelector;
        count = position.subBankCount;
    } else {
        return;
    }
    if (count <= 0) return;
    const float step = 1.0f / static_cast<float>(count);
    // Value 0 gives a negative target, which the selector decodes as the first entry.
    const float target = static_cast<float>(value - 1) * step;
    if (getParameter(selector) == target) return;
    setParameter(selector, value - 1 < count ? target : midiSelectorTarget(count, count));
    if (PluginEditor* editor = pluginEditor()) editor->presetChanged();
}

void COstinar::newBank() {
    newBankRequest = 1;
    saveCurrentPreset();
    programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
}

void COstinar::newSubBank() {
    newSubBankRequest = 1;
    saveCurrentPreset();
    programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
}

void COstinar::newPreset() {
    newPresetRequest = 1;
    saveCurrentPreset();
    programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
}

}  // namespace ostinar
