// The exported entry of a plug-in library.
//
// A plug-in writes, in exactly one of its source files,
//
//   OSTINAR_VST2_PLUGIN_ENTRY(createMyEffect)
//
// where `createMyEffect` is `AudioEffect* (audioMasterCallback)` and may
// return null to refuse. This defines the two exported symbols a host looks
// for, `VSTPluginMain` and the older `main`; both ask the host for its
// version first (a host answering 0 gets no effect and nothing is
// allocated), then build the object and hand out its AEffect.
//
// Build the library with ostinar_add_vst2_plugin() (platform/CMakeLists.txt),
// which hides every other symbol of the library.
#pragma once

#include "platform/vst2/audio_effect.h"

namespace ostinar {

using EffectFactory = AudioEffect* (*)(audioMasterCallback audioMaster);

// The body shared by both exports.
AEffect* createVst2Effect(audioMasterCallback audioMaster, EffectFactory factory);

}  // namespace ostinar

#define OSTINAR_VST2_PLUGIN_ENTRY(factory)                                                                \
    extern "C" __attribute__((visibility("default"))) ::ostinar::AEffect* VSTPluginMain(                  \
        ::ostinar::audioMasterCallback audioMaster) {                                                     \
        return ::ostinar::createVst2Effect(audioMaster, (factory));                                       \
    }                                                                                                     \
    /* `main` cannot be declared as a C++ function of this type; give it its name at the symbol level. */ \
    extern "C" __attribute__((visibility("default"))) ::ostinar::AEffect* ostinarVst2LegacyMain(          \
        ::ostinar::audioMasterCallback audioMaster) __asm__("main");                                      \
    extern "C" ::ostinar::AEffect* ostinarVst2LegacyMain(::ostinar::audioMasterCallback audioMaster) {    \
        return ::ostinar::createVst2Effect(audioMaster, (factory));                                       \
    }
