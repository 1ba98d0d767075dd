#pragma once
// The controls of the 1U rack's modules, one table per module in the order
// the controls become children of the panel (the drawing order, the mouse
// taking the last first, and the order the jacks enter the cable menus).
// Numbered modules take their ids from their number n (0-based). Every style
// is one of the editor's shared records by index.

#include <array>
#include <span>

#include "gui/editor/panel_controls.h"

namespace ostinar::rack_1u {

inline constexpr int kEnvelopes = 6;
inline constexpr int kFollowers = 4;
inline constexpr int kSampleAndHolds = 2;

// Backgrounds and headers (bitmap ids); numbered modules add n to the header.
inline constexpr int kEnvelopeBackground = 2512;
inline constexpr int kEnvelopeHeader = 2604;
inline constexpr int kTrigBackground = 2513;
inline constexpr int kNoiseBackground = 2514;
inline constexpr int kRingModBackground = 2508;
inline constexpr int kFollowerBackground = 2509;
inline constexpr int kFollowerHeader = 2610;
inline constexpr int kSampleAndHoldBackground = 2510;
inline constexpr int kSampleAndHoldHeader = 2614;

std::array<ControlRow, 6> envelopeRows(int n);
std::span<const ControlRow> trigRows();
std::span<const ControlRow> noiseRows();
std::span<const ControlRow> ringModRows();
// The gate lamp is the last row.
std::array<ControlRow, 9> followerRows(int n);
std::array<ControlRow, 6> sampleAndHoldRows(int n);

}  // namespace ostinar::rack_1u
