#pragma once
// Internal names of the jacks, the vocabulary under which presets store cables.
// The tables are generated (engine/jack_names.cpp by tools/gen/jack_names.py).
#include <cstdint>
#include <string_view>

#include "engine/engine_constants.h"

namespace ostinar {

struct InputJackName {
    const char* name;        // the cable parameter's internal name; null: no cable parameter
    int32_t cableParameter;  // its parameter id, -1 when none
};

extern const char* const kOutputJackNames[kOutputJackCount];  // null for output 48
extern const InputJackName kInputJackNames[kInputJackCount];

// Name of an output jack; null for ids outside 0..158 and for the unnamed output 48.
inline const char* outputJackName(int32_t out) {
    return out >= 0 && out < kOutputJackCount ? kOutputJackNames[out] : nullptr;
}

// Output jack of a name (exact, case-sensitive); -1 for no match. "OUT_TRIGG_ON_CLAVIER" is the
// older name of the keyboard gate output.
inline int32_t outputJackFromName(std::string_view name) {
    if (name == "OUT_TRIGG_ON_CLAVIER") return 77;
    for (int32_t i = 0; i < kOutputJackCount; ++i)
        if (kOutputJackNames[i] && name == kOutputJackNames[i]) return i;
    return kNoJack;
}

// Name of an input jack's cable parameter; null when it has none.
inline const char* inputJackName(int32_t in) {
    return in >= 0 && in < kInputJackCount ? kInputJackNames[in].name : nullptr;
}

// Input jack whose cable parameter has that name (exact, case-sensitive); -1 for no match.
inline int32_t inputJackFromName(std::string_view name) {
    for (int32_t i = 0; i < kInputJackCount; ++i)
        if (kInputJackNames[i].name && name == kInputJackNames[i].name) return i;
    return kNoJack;
}

}  // namespace ostinar
