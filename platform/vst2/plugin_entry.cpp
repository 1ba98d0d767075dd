/*
 * Runs the factory only once both pointers are non-null and the host reports a nonzero version;
 * otherwise the host gets null.
 */
#include "platform/vst2/plugin_entry.h"

namespace ostinar {

AEffect* createVst2Effect(audioMasterCallback audioMaster, EffectFactory factory) {
    if (!audioMaster || !factory) {
        return nullptr;
    }
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = factory(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace ostinar
