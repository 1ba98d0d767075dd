#pragma once
// What parameter application asks of the plug-in object around it: the editor's
// parameter notification, the host tempo, the preset selection and loading.

#include <cstdint>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

// The preset interface's selection, as references to the fields it keeps:
// counts of the current level lists (banks include the merged "All" bank) and
// the selected indices.
struct PresetSelectionRef {
    int32_t& bankCount;
    int32_t& subBankCount;
    int32_t& presetCount;
    int32_t& bankIndex;
    int32_t& subBankIndex;
    int32_t& presetIndex;
};

class ApplierHost {
public:
    virtual ~ApplierHost() = default;
    // The editor's notification of an id and value; the plug-in drops it while it
    // has no editor object. Called on the thread that changed the parameter.
    virtual void notifyEditor(ParameterId id, float value) = 0;
    // Beats per minute, kept within 1..350 by the audio callback.
    virtual double hostTempo() const = 0;
    virtual PresetSelectionRef presetSelection() = 0;
    virtual int32_t subBankCountOf(int32_t bank) = 0;
    virtual int32_t presetCountOf(int32_t bank, int32_t subBank) = 0;
    // True once after a MIDI program change asked for a load (the request is consumed).
    virtual bool takeProgramChangeRequest() = 0;
    // Loads the preset at the selected indices and re-sends every parameter; the
    // result is not looked at.
    virtual int32_t loadCurrentPreset() = 0;
};

}  // namespace ostinar
