// Preset selection: by index from the editor and the test interface (with the
// render held off, so the audio callbacks stay silent while the preset loads),
// and by MIDI bank select, which only moves the selector parameters and lets
// parameter application load when a program change is pending.

#include "plugin/ostinar.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/selection_math.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

namespace ostinar {

// Runs a move of the position and the load at its end with the render held
// off. A load that fails (its file cannot be opened) puts the position and
// the three selectors back, so they keep describing the sound that plays.
//
// bank, subBank and preset name the preset to load by the tree the caller
// saw. The library is held first: when another process changed it, the tree
// is read again and the numbers are found again there by the names they had,
// so an entry another process inserted before it never stands in for the
// one asked for; a preset that is gone by its name loads nothing.
template <typename Move>
int COstinar::moveAndLoad(int bank, int subBank, int preset, Move move) {
    const int reloads = presetStore().reloadCount();
    const PresetStore::LibraryHold library(presetStore(), bank, subBank, preset);
    if (presetStore().reloadCount() != reloads &&
        (library.bank() < 0 || library.subBank() < 0 || library.preset() < 0))
        return reportGone("load the preset chosen");
    // The state lock next, then the render held off: the order every loader keeps.
    StateGuard state(*this);
    RenderHold hold(renderGate());
    const PresetPosition before = position;
    const float selectors[3] = {programs[0].value(kBankSelector), programs[0].value(kSubBankSelector),
                                programs[0].value(kPresetSelector)};
    move(library.bank(), library.subBank(), library.preset());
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
    // Wrapped in the lists the caller saw.
    const int b = wrapIndex(bank, bankCountWithAll());
    const int s = wrapIndex(subBank, subBankCountOf(b));
    const int p = wrapIndex(preset, presetCountOf(b, s));
    return moveAndLoad(b, s, p, [&](int heldBank, int heldSubBank, int heldPreset) {
        position.bankCount = bankCountWithAll();
        position.bankIndex = wrapIndex(heldBank, position.bankCount);
        programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
        position.subBankCount = subBankCountOf(position.bankIndex);
        position.subBankIndex = wrapIndex(heldSubBank, position.subBankCount);
        programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
        position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
        position.presetIndex = wrapIndex(heldPreset, position.presetCount);
        programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    });
}

PresetPosition COstinar::seenPosition() {
    StateGuard state(*this);
    return position;
}

int COstinar::selectPresetIndex(int preset) {
    const PresetPosition seen = seenPosition();
    const int p = wrapIndex(preset, seen.presetCount);
    return moveAndLoad(
        seen.bankIndex, seen.subBankIndex, p, [&](int heldBank, int heldSubBank, int heldPreset) {
            position.bankIndex = heldBank;
            position.subBankIndex = heldSubBank;
            refreshPositionCounts();
            position.presetIndex = wrapIndex(heldPreset, position.presetCount);
            programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
        });
}

int COstinar::selectSubBank(int subBank) {
    const PresetPosition seen = seenPosition();
    const int s = wrapIndex(subBank, seen.subBankCount);
    // The preset index is kept when the new sub-bank has that many presets.
    const int p = seen.presetIndex < presetCountOf(seen.bankIndex, s) ? seen.presetIndex : 0;
    return moveAndLoad(seen.bankIndex, s, p, [&](int heldBank, int heldSubBank, int heldPreset) {
        position.bankIndex = heldBank;
        position.subBankIndex = heldSubBank;
        refreshPositionCounts();
        position.presetIndex = wrapIndex(heldPreset, position.presetCount);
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

int32_t COstinar::newBank() {
    newBankRequest = 1;
    const int32_t saved = saveCurrentPreset();
    programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
    return saved;
}

int32_t COstinar::newSubBank() {
    newSubBankRequest = 1;
    const int32_t saved = saveCurrentPreset();
    programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
    return saved;
}

int32_t COstinar::newPreset() {
    newPresetRequest = 1;
    const int32_t saved = saveCurrentPreset();
    programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    return saved;
}

}  // namespace ostinar
