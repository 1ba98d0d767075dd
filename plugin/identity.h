#pragma once
// What tells the two builds of the plug-in apart: the instrument and the audio
// effect are the same code announced under different names and ids. Each
// library links its own definition (identity.cpp, built with or without
// OSTINAR_EFFECT_BUILD).

#include "platform/vst2/vst2_types.h"

namespace ostinar {

struct PluginIdentity {
    const char* effectName;  // what effGetEffectName answers
    VstInt32 uniqueId;
    bool isInstrument;  // announced with the synth flag
};

const PluginIdentity& pluginIdentity();

// The ids are the three-letter codes 'K4I' and 'K4X' as numbers.
inline constexpr VstInt32 kInstrumentUniqueId = ('K' << 16) | ('4' << 8) | 'I';
inline constexpr VstInt32 kEffectUniqueId = ('K' << 16) | ('4' << 8) | 'X';

}  // namespace ostinar
