#pragma once
// Sending one local code to a module kind: write the cells into the kind's settings block, then call
// handleMessage on each instance (a single module or an array of them).
#include <cstddef>
#include <cstdint>

namespace ostinar {

template <typename Settings, typename Module>
void sendTo(Module& module, const Settings& settings, int32_t code) {
    module.handleMessage(settings, code);
}

template <typename Settings, typename Module, std::size_t N>
void sendTo(Module (&modules)[N], const Settings& settings, int32_t code) {
    for (auto& m : modules) m.handleMessage(settings, code);
}

// Voice v is now in `state`, for every instance of the kind.
template <typename Settings, typename Modules>
void sendVoiceState(Modules& modules, Settings& settings, int32_t Settings::*voiceCell,
                    int32_t Settings::*stateCell, int32_t code, int32_t voice, int32_t state) {
    settings.*voiceCell = voice;
    settings.*stateCell = state;
    sendTo(modules, settings, code);
}

// The active voice count, for every instance of the kind.
template <typename Settings, typename Modules>
void sendVoiceCount(Modules& modules, Settings& settings, int32_t code, int32_t count) {
    settings.voiceCount = count;
    sendTo(modules, settings, code);
}

}  // namespace ostinar
