#pragma once
// Saturating float-to-int conversion. Stored values come from hosts, chunks and
// preset files unchecked, so a NaN or a huge number must still become a sane
// index: the plain cast is undefined behaviour for those.

#include <climits>
#include <cmath>

namespace ostinar {

// Truncates toward zero like a cast; NaN gives 0, values beyond the int range
// give INT_MIN or INT_MAX.
constexpr int saturatingToInt(double value) noexcept {
    if (value != value) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

constexpr int saturatingToInt(float value) noexcept { return saturatingToInt(static_cast<double>(value)); }

// Stored values reach the engine through curves, table positions and
// conversions to whole numbers that are defined only for sane numbers, while
// hosts, chunks and preset files may store anything. Every stored value passes
// here on its way into the engine: NaN gives 0 and magnitudes past
// kStoredValueLimit are cut to it. Meaningful values (0..1, cable jacks up to
// 158) lie far inside, so no sound that was meant changes.
inline constexpr float kStoredValueLimit = 1000.0f;

constexpr float boundedStoredValue(float value) noexcept {
    if (value != value) return 0.0f;
    if (value > kStoredValueLimit) return kStoredValueLimit;
    if (value < -kStoredValueLimit) return -kStoredValueLimit;
    return value;
}

// Truncated conversion clamped to 0..count-1 (0 when count is not positive).
constexpr int clampedIndex(double value, int count) noexcept {
    if (count <= 0) return 0;
    const int i = saturatingToInt(value);
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

// A bank, sub-bank or preset selector stores index / count; it decodes as
// int(count * value + 0.5) kept within the valid indices.
constexpr int selectorIndex(float value, int count) noexcept {
    return clampedIndex(static_cast<double>(static_cast<float>(count) * value + 0.5f), count);
}

}  // namespace ostinar
