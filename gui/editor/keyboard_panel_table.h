#pragma once
// The keyboard panel's style records and controls, in build order (which is
// drawing order and the order its jacks enter the cable menus).

#include <span>

#include "gui/editor/panel_controls.h"

namespace ostinar::keyboard_panel {

// Keys of the panel's label arrays.
inline constexpr int kNoteLabels = 0;
inline constexpr int kVoiceLabels = 1;

// The wheels, the pitch-bend wheel springing back to its centre.
inline constexpr int kPitchBendWheel = 243;
inline constexpr float kPitchBendCentre = 0.5f;
inline constexpr int kPitchBendSpringMs = 200;

// The jacks and the module they are listed under in the cable menus.
inline constexpr const char* kModule = "Keyboard";

std::span<const StyleRow> styles();
std::span<const ControlRow> controls();
// The number of voices the select 798 offers.
std::span<const char* const> voiceLabels();

}  // namespace ostinar::keyboard_panel
