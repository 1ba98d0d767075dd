#pragma once
// The sequencer panel's style records (its own and those of the effects
// section beside it) and its controls, in build order: the rows before the
// effects section and those after it. Build order is drawing order and the
// order its jacks enter the cable menus.

#include <span>

#include "gui/editor/panel_controls.h"

namespace ostinar::sequencer_panel {

// Keys of the panel's label arrays.
inline constexpr int kOutput4Labels = 0;
inline constexpr int kWaitLabels = 1;
inline constexpr int kNextStepLabels = 2;

// Style keys (the bitmap ids), shared with the effects section.
inline constexpr int kKnob = 6004;
inline constexpr int kRateKnob = 6050;
inline constexpr int kSmallKnob = 6005;
inline constexpr int kBus1 = 4000;
inline constexpr int kBus2 = 4001;
inline constexpr int kTempoSync = 4002;
inline constexpr int kChorusType = 4007;
inline constexpr int kPhaserType = 4008;
inline constexpr int kJack = 9001;
inline constexpr int kButton = 4012;
inline constexpr int kRepeat = 4011;
inline constexpr int kStepSelect = 4020;
inline constexpr int kOutput4Select = 4021;
inline constexpr int kLamp = 5001;

inline constexpr int kSteps = 8;
inline constexpr const char* kModule = "Sequencer";

std::span<const StyleRow> styles();
// Step values, next-step knobs and glides.
std::span<const ControlRow> leadingControls();
// Jacks, buttons, switches, selects, step lamps, clock, trigger outputs and
// the clock lamp (the last row).
std::span<const ControlRow> trailingControls();

std::span<const char* const> output4Labels();
std::span<const char* const> waitLabels();
std::span<const char* const> nextStepLabels();

}  // namespace ostinar::sequencer_panel
