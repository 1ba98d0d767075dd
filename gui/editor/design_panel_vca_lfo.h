// The right-hand and bottom parts of the front panel: both VCAs, LFO 2, the
// bottom row of keyboard, sequencer, joystick, external-input and master
// jacks, the three lamps, and the trigger outputs that exist only in the
// cable menus. The VCA knobs are added left column first; the VCA jacks come
// later, so where they overlap the top of the level knobs they take the
// click.
#pragma once

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable.h"

namespace ostinar::design_panel {

// clang-format off
inline constexpr ControlRow kVcaKnobs[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 0, .x = 871, .y = 294},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 2, .x = 871, .y = 337},
    {.widget = Widget::kKnob, .style = kitStyle(6023), .id = 5, .x = 874, .y = 425},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 3, .x = 872, .y = 380},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 8, .x = 932, .y = 294},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 10, .x = 932, .y = 337},
    {.widget = Widget::kKnob, .style = kitStyle(6023), .id = 13, .x = 935, .y = 425},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 11, .x = 933, .y = 380},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 1, .x = 873, .y = 468},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 4, .x = 899, .y = 468},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 161, .x = 899, .y = 524},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 6, .x = 874, .y = 569},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 9, .x = 933, .y = 468},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 12, .x = 959, .y = 468},
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 162, .x = 959, .y = 524},
    {.widget = Widget::kKnob, .style = kitStyle(6022), .id = 14, .x = 934, .y = 569},
    {.widget = Widget::kKnob, .style = kitStyle(6003), .id = 230, .x = 814, .y = 311},
};

inline constexpr ControlRow kLfo2Controls[] = {
    {.widget = Widget::kSwitch, .style = kitStyle(4004), .id = 386, .x = 760, .y = 325},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 232, .x = 818, .y = 372},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 231, .x = 771, .y = 429},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 233, .x = 818, .y = 429},
};

inline constexpr ControlRow kBottomRowOutputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 84, .x = 45, .y = 646, .name = "Velocity", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 85, .x = 91, .y = 646, .name = "After Touch", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 83, .x = 137, .y = 646, .name = "Modulation Wheel", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 73, .x = 203, .y = 646, .name = "Keyboard follow 1", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 74, .x = 226, .y = 646, .name = "Keyboard follow 2", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 75, .x = 249, .y = 646, .name = "Keyboard follow 3", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 76, .x = 272, .y = 646, .name = "Keyboard follow 4", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 104, .x = 338, .y = 646, .name = "Sequencer output 1", .module = "Sequencer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 105, .x = 361, .y = 646, .name = "Sequencer output 2", .module = "Sequencer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 106, .x = 384, .y = 646, .name = "Sequencer output 3", .module = "Sequencer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 107, .x = 407, .y = 646, .name = "Sequencer output 4", .module = "Sequencer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 117, .x = 503, .y = 646, .name = "Joystick 1 X", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 118, .x = 526, .y = 646, .name = "Joystick 1 Y", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 119, .x = 549, .y = 646, .name = "Joystick 2 X", .module = "Keyboard", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 120, .x = 572, .y = 646, .name = "Joystick 2 Y", .module = "Keyboard", .family = kSignalJack},
};

inline constexpr ControlRow kSequencerFmInput[] = {
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 754, .x = 430, .y = 646, .secondId = 242, .name = "Sequencer FM", .module = "Sequencer", .family = kSignalJack},
};

inline constexpr ControlRow kLfo2Outputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 99, .x = 754, .y = 486, .name = "SIN", .module = "LFO 2", .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 102, .x = 776, .y = 486, .name = "TRI", .module = "LFO 2", .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 100, .x = 798, .y = 486, .name = "SAW", .module = "LFO 2", .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 101, .x = 820, .y = 486, .name = "SQR", .module = "LFO 2", .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 103, .x = 842, .y = 486, .name = "S&H", .module = "LFO 2", .family = kSignalJack, .colour = kGreenCable},
};

inline constexpr ControlRow kVcaJacks[] = {
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 660, .x = 901, .y = 552, .name = "Input", .module = "VCA 1", .family = kSignalJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 661, .x = 962, .y = 552, .name = "Input", .module = "VCA 2", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 662, .x = 875, .y = 552, .secondId = 7, .name = "Mod", .module = "VCA 1", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 663, .x = 935, .y = 552, .secondId = 15, .name = "Mod", .module = "VCA 2", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 49, .x = 902, .y = 498, .name = "Out", .module = "VCA 1", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 50, .x = 962, .y = 498, .name = "Out", .module = "VCA 2", .family = kSignalJack},
};

inline constexpr ControlRow kLfo2Inputs[] = {
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 716, .x = 772, .y = 383, .secondId = 234, .name = "FM", .module = "LFO 2", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 717, .x = 751, .y = 442, .secondId = 235, .name = "PWM", .module = "LFO 2", .family = kSignalJack},
};

inline constexpr ControlRow kVcaTriggerInputs[] = {
    {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = 699, .x = 875, .y = 498, .name = "Envelope VCA 1", .module = "Trigg", .family = kTriggerJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = 700, .x = 935, .y = 498, .name = "Envelope VCA 2", .module = "Trigg", .family = kTriggerJack},
};

inline constexpr ControlRow kTriggerOutputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 121, .name = "External Sequencer Start", .module = "External Sequencer", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 122, .name = "External Sequencer Stop", .module = "External Sequencer", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 123, .name = "LFO 1 sync", .module = "LFO 1", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 124, .name = "LFO 2 sync", .module = "LFO 2", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 125, .name = "Osc 1 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 126, .name = "Osc 2 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 127, .name = "Osc 3 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 128, .name = "Osc 4 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 129, .name = "Osc 5 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 130, .name = "Osc 6 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 131, .name = "Osc 7 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 132, .name = "Osc 8 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 133, .name = "Osc 9 sync", .module = "Oscillator", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 134, .name = "VCA Envelope 1 end", .module = "VCA Envelope", .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 135, .name = "VCA Envelope 2 end", .module = "VCA Envelope", .family = kTriggerJack, .menuOnly = true},
};

inline constexpr ControlRow kSoftClipSwitches[] = {
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 354, .x = 878, .y = 527},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 355, .x = 939, .y = 527},
};

inline constexpr ControlRow kA440Switch[] = {
    {.widget = Widget::kSwitch, .style = kitStyle(4008), .id = 356, .x = 612, .y = 650},
};

inline constexpr ControlRow kExternalOutputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 136, .x = 692, .y = 646, .name = "Ext Left", .module = "Ext audio", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 137, .x = 751, .y = 646, .name = "Ext Right", .module = "Ext audio", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 157, .x = 892, .y = 646, .name = "Out TOS Left", .module = "Ext audio", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 158, .x = 951, .y = 646, .name = "Out TOS Right", .module = "Ext audio", .family = kSignalJack, .colour = kRedCable},
};

// Lit by the panel's idle: LFO 2's cycle tick, then the external input's
// left and right activity.
inline constexpr ControlRow kLfo2Lamp[] = {
    {.widget = Widget::kLamp, .style = kitStyle(5001), .x = 773, .y = 307},
};
inline constexpr ControlRow kInputLamps[] = {
    {.widget = Widget::kLamp, .style = kitStyle(5001), .x = 711, .y = 647},
    {.widget = Widget::kLamp, .style = kitStyle(5001), .x = 770, .y = 647},
};

// clang-format on

}  // namespace ostinar::design_panel
