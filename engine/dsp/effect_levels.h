#pragma once
// Level settings of the bus effects: decibels become linear gains, and settings are held within
// the range the effect can use.
#include <cmath>

namespace ostinar {

// A level command far beyond what the controls reach (they stop at +12 dB) is held here, so no
// setting can turn a gain into infinity.
inline constexpr double kMaxEffectLevelDb = 24.0;

// gain = 10^(dB/20), computed in double and stored as float; NaN mutes.
inline float gainFromDb(float dB) {
    if (dB != dB) return 0.0f;
    const double bounded = dB > kMaxEffectLevelDb ? kMaxEffectLevelDb : static_cast<double>(dB);
    return static_cast<float>(std::pow(10.0, bounded * 0.05));
}

// x held within lo..hi; NaN becomes `fallback`.
inline float boundedOr(float x, float lo, float hi, float fallback) {
    if (x != x) return fallback;
    return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace ostinar
