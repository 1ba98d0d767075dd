#pragma once
// The editor window's height: the width is fixed, the height (toolbar
// included) steps by 40 pixels between a floor and the patch panel's own
// height; the keyboard-only view uses a shorter window of its own.

#include <algorithm>

namespace ostinar::window {

inline constexpr int kWidth = 1016;
inline constexpr int kToolbarHeight = 24;
inline constexpr int kPanelHeight = 1360;
inline constexpr int kDefaultHeight = 646;
inline constexpr int kMinHeight = 400;
inline constexpr int kMaxHeight = kPanelHeight;
inline constexpr int kStepHeight = 40;
inline constexpr int kKeyboardOnlyHeight = 348;

// A height read from the preferences file, which anyone may have edited.
constexpr int clampStoredHeight(int height) { return std::clamp(height, kMinHeight, kMaxHeight); }

}  // namespace ostinar::window
