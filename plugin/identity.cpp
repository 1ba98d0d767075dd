/*
 * Chooses one constant identity at compile time, handed out by reference.
 */
#include "plugin/identity.h"

namespace ostinar {

const PluginIdentity& pluginIdentity() {
#ifdef OSTINAR_EFFECT_BUILD
    // With false, the constructor never calls isSynth.
    static constexpr PluginIdentity identity{"Ostinar Efx", kEffectUniqueId, false};
#else
    static constexpr PluginIdentity identity{"Ostinar", kInstrumentUniqueId, true};
#endif
    return identity;
}

}  // namespace ostinar
