#pragma once
// Index arithmetic of the preset position, shared by the selections and the
// loader: the wrap of a requested index into its list and the selector
// parameter's value (index / count).

namespace ostinar {

// Past the end wraps to the first entry, below 0 to the last; 0 for an empty list.
inline int wrapIndex(int index, int count) {
    if (count <= 0) return 0;
    if (index >= count) return 0;
    if (index < 0) return count - 1;
    return index;
}

inline float selectorValue(int index, int count) {
    return count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

}  // namespace ostinar
