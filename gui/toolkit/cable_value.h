// What a cable parameter holds: the number of the output jack plugged into
// its input, -1 when nothing is, or -2 when nothing is and the input's default
// connection is bypassed as well.
//
// Cable values arrive from chunks and preset files as plain floats, so a NaN,
// an infinity or a number far out of range must never reach a float-to-int
// conversion (undefined for those): every reading that looks an output up goes
// through cableOutputOf, which takes the engine's own rule for what plugs.
#pragma once

#include "engine/engine_constants.h"

namespace ostinar {

inline constexpr float kCableUnplugged = -1.0f;
inline constexpr float kCableBypassed = -2.0f;

// The output jack a cable value names (truncated), or -1 when the value is no
// output jack: negative, not finite, or past the last output.
constexpr int cableOutputOf(float value) noexcept {
    if (!(value >= 0.0f) || !(value < static_cast<float>(kOutputJackCount))) return kNoJack;
    return static_cast<int>(value);
}

// The cable value that plugs output `outputId` (comparisons with stored
// values use this exact float).
constexpr float cableValueOf(int outputId) noexcept { return static_cast<float>(outputId); }

}  // namespace ostinar
