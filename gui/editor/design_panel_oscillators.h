// The oscillator bank of the front panel: three drivers, each leading three
// oscillators. A driver's controls are composite: their control ids act on
// the matching parameter of all three oscillators of its group. Each table
// is in the order its controls are added to the panel; the oscillators'
// sync outputs exist only in the cable menus of synchro inputs.
#pragma once

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable.h"

namespace ostinar::design_panel {

// Label arrays of the driver selects, by their key in the panel's kit.
inline constexpr int kKeyboardSourceLabels = 1;
inline constexpr int kSequencerSourceLabels = 2;
inline constexpr const char* kKeyboardSourceTexts[] = {"LFO", "No", "K1", "K2", "K3", "K4"};
inline constexpr const char* kSequencerSourceTexts[] = {"No", "S1", "S2", "S3", "S4"};

// clang-format off
inline constexpr ControlRow kDriverFrequencyKnobs[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6010), .id = 932, .x = 29, .y = 306, .width = 52, .height = 51, .name = "Osc Driver 1 Frequency"},
    {.widget = Widget::kKnob, .style = kitStyle(6010), .id = 974, .x = 270, .y = 306, .width = 52, .height = 51, .name = "Osc Driver 2 Frequency"},
    {.widget = Widget::kKnob, .style = kitStyle(6010), .id = 1016, .x = 510, .y = 306, .width = 52, .height = 51, .name = "Osc Driver 3 Frequency"},
};

inline constexpr ControlRow kTuneKnobs[] = {
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 64, .x = 89, .y = 306, .secondId = 62, .name = "Osc 1 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 75, .x = 150, .y = 306, .secondId = 73, .name = "Osc 2 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 86, .x = 210, .y = 306, .secondId = 84, .name = "Osc 3 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 97, .x = 330, .y = 306, .secondId = 95, .name = "Osc 4 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 108, .x = 390, .y = 306, .secondId = 106, .name = "Osc 5 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 119, .x = 450, .y = 306, .secondId = 117, .name = "Osc 6 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 130, .x = 570, .y = 306, .secondId = 128, .name = "Osc 7 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 141, .x = 630, .y = 306, .secondId = 139, .name = "Osc 8 Tune"},
    {.widget = Widget::kDoubleKnob, .style = kitStyle(6011), .id = 152, .x = 690, .y = 306, .secondId = 150, .name = "Osc 9 Tune"},
};

inline constexpr ControlRow kTransposeKnobs[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 391, .x = 89, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 392, .x = 149, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 393, .x = 209, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 394, .x = 330, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 395, .x = 390, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 396, .x = 450, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 397, .x = 570, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 398, .x = 630, .y = 367},
    {.widget = Widget::kKnob, .style = kitStyle(6012), .id = 399, .x = 690, .y = 367},
};

inline constexpr ControlRow kDriverWidthKnobs[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6003), .id = 934, .x = 31, .y = 386},
    {.widget = Widget::kKnob, .style = kitStyle(6003), .id = 976, .x = 272, .y = 386},
    {.widget = Widget::kKnob, .style = kitStyle(6003), .id = 1018, .x = 513, .y = 386},
};

inline constexpr ControlRow kOscillatorOutputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 2, .x = 116, .y = 422, .name = "Osc 1 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 3, .x = 116, .y = 443, .name = "Osc 1 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 0, .x = 116, .y = 464, .name = "Osc 1 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 1, .x = 116, .y = 485, .name = "Osc 1 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 7, .x = 176, .y = 422, .name = "Osc 2 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 8, .x = 176, .y = 443, .name = "Osc 2 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 5, .x = 176, .y = 464, .name = "Osc 2 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 6, .x = 176, .y = 485, .name = "Osc 2 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 12, .x = 236, .y = 422, .name = "Osc 3 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 13, .x = 236, .y = 443, .name = "Osc 3 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 10, .x = 236, .y = 464, .name = "Osc 3 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 11, .x = 236, .y = 485, .name = "Osc 3 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 17, .x = 357, .y = 422, .name = "Osc 4 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 18, .x = 357, .y = 443, .name = "Osc 4 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 15, .x = 357, .y = 464, .name = "Osc 4 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 16, .x = 357, .y = 485, .name = "Osc 4 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 22, .x = 417, .y = 422, .name = "Osc 5 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 23, .x = 417, .y = 443, .name = "Osc 5 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 20, .x = 417, .y = 464, .name = "Osc 5 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 21, .x = 417, .y = 485, .name = "Osc 5 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 27, .x = 477, .y = 422, .name = "Osc 6 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 28, .x = 477, .y = 443, .name = "Osc 6 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 25, .x = 477, .y = 464, .name = "Osc 6 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 26, .x = 477, .y = 485, .name = "Osc 6 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 32, .x = 597, .y = 422, .name = "Osc 7 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 33, .x = 597, .y = 443, .name = "Osc 7 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 30, .x = 597, .y = 464, .name = "Osc 7 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 31, .x = 597, .y = 485, .name = "Osc 7 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 37, .x = 658, .y = 422, .name = "Osc 8 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 38, .x = 658, .y = 443, .name = "Osc 8 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 35, .x = 658, .y = 464, .name = "Osc 8 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 36, .x = 658, .y = 485, .name = "Osc 8 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 42, .x = 718, .y = 422, .name = "Osc 9 SIN", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 43, .x = 718, .y = 443, .name = "Osc 9 TRI", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 40, .x = 718, .y = 464, .name = "Osc 9 SAW", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 41, .x = 718, .y = 485, .name = "Osc 9 SQR", .module = "Osc", .family = kSignalJack, .colour = kRedCable},
};

inline constexpr ControlRow kOscillatorSyncOutputs[] = {
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 4, .name = "Osc 1 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 9, .name = "Osc 2 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 14, .name = "Osc 3 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 19, .name = "Osc 4 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 24, .name = "Osc 5 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 29, .name = "Osc 6 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 34, .name = "Osc 7 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 39, .name = "Osc 8 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 44, .name = "Osc 9 sync", .module = "Osc", .family = kSyncJack, .colour = kRedCable, .menuOnly = true},
};

inline constexpr ControlRow kSynchroInputs[] = {
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 595, .x = 90, .y = 442, .name = "Osc 1 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 603, .x = 151, .y = 442, .name = "Osc 2 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 611, .x = 211, .y = 442, .name = "Osc 3 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 619, .x = 332, .y = 442, .name = "Osc 4 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 627, .x = 392, .y = 442, .name = "Osc 5 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 635, .x = 452, .y = 442, .name = "Osc 6 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 643, .x = 572, .y = 442, .name = "Osc 7 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 651, .x = 633, .y = 442, .name = "Osc 8 synchro", .module = "Osc", .family = kSyncJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(3), .id = 659, .x = 693, .y = 442, .name = "Osc 9 synchro", .module = "Osc", .family = kSyncJack},
};

inline constexpr ControlRow kOscillatorFmInputs[] = {
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 591, .x = 91, .y = 464, .secondId = 68, .name = "Osc 1 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 599, .x = 152, .y = 464, .secondId = 79, .name = "Osc 2 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 607, .x = 212, .y = 464, .secondId = 90, .name = "Osc 3 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 615, .x = 333, .y = 464, .secondId = 101, .name = "Osc 4 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 623, .x = 393, .y = 464, .secondId = 112, .name = "Osc 5 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 631, .x = 453, .y = 464, .secondId = 123, .name = "Osc 6 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 639, .x = 573, .y = 464, .secondId = 134, .name = "Osc 7 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 647, .x = 634, .y = 464, .secondId = 145, .name = "Osc 8 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 655, .x = 694, .y = 464, .secondId = 156, .name = "Osc 9 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 592, .x = 91, .y = 485, .secondId = 69, .name = "Osc 1 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 600, .x = 152, .y = 485, .secondId = 80, .name = "Osc 2 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 608, .x = 212, .y = 485, .secondId = 91, .name = "Osc 3 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 616, .x = 333, .y = 485, .secondId = 102, .name = "Osc 4 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 624, .x = 393, .y = 485, .secondId = 113, .name = "Osc 5 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 632, .x = 453, .y = 485, .secondId = 124, .name = "Osc 6 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 640, .x = 573, .y = 485, .secondId = 135, .name = "Osc 7 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 648, .x = 634, .y = 485, .secondId = 146, .name = "Osc 8 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 656, .x = 694, .y = 485, .secondId = 157, .name = "Osc 9 FM 2", .module = "Osc", .family = kSignalJack},
};

inline constexpr ControlRow kDriverInputs[] = {
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 937, .x = 30, .y = 436, .secondId = 940, .name = "Driver 1 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 938, .x = 30, .y = 457, .secondId = 941, .name = "Driver 1 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 939, .x = 30, .y = 478, .secondId = 942, .name = "Driver 1 FM 3", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 935, .x = 57, .y = 436, .secondId = 943, .name = "Driver 1 PWM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 936, .x = 57, .y = 457, .secondId = 944, .name = "Driver 1 PWM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 979, .x = 272, .y = 436, .secondId = 982, .name = "Driver 2 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 980, .x = 272, .y = 457, .secondId = 983, .name = "Driver 2 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 981, .x = 272, .y = 478, .secondId = 984, .name = "Driver 2 FM 3", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 977, .x = 299, .y = 436, .secondId = 985, .name = "Driver 2 PWM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 978, .x = 299, .y = 457, .secondId = 986, .name = "Driver 2 PWM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 1021, .x = 513, .y = 436, .secondId = 1024, .name = "Driver 3 FM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 1022, .x = 513, .y = 457, .secondId = 1025, .name = "Driver 3 FM 2", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 1023, .x = 513, .y = 478, .secondId = 1026, .name = "Driver 3 FM 3", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 1019, .x = 539, .y = 436, .secondId = 1027, .name = "Driver 3 PWM 1", .module = "Osc", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 1020, .x = 539, .y = 457, .secondId = 1028, .name = "Driver 3 PWM 2", .module = "Osc", .family = kSignalJack},
};

inline constexpr ControlRow kDriverRangeSwitches[] = {
    {.widget = Widget::kSwitch, .style = kitStyle(4005), .id = 933, .x = 40, .y = 363},
    {.widget = Widget::kSwitch, .style = kitStyle(4005), .id = 975, .x = 281, .y = 363},
    {.widget = Widget::kSwitch, .style = kitStyle(4005), .id = 1017, .x = 521, .y = 363},
};

inline constexpr ControlRow kOscillatorSyncSwitches[] = {
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 400, .x = 89, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 401, .x = 150, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 402, .x = 210, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 403, .x = 331, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 404, .x = 391, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 405, .x = 451, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 406, .x = 571, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 407, .x = 632, .y = 412},
    {.widget = Widget::kSwitch, .style = kitStyle(4006), .id = 408, .x = 692, .y = 412},
};

inline constexpr ControlRow kDriverSelects[] = {
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 930, .x = 35, .y = 499, .name = "Keyboard source", .labels = kKeyboardSourceLabels},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 931, .x = 54, .y = 499, .name = "Sequencer source", .labels = kSequencerSourceLabels},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 972, .x = 277, .y = 499, .name = "Keyboard source", .labels = kKeyboardSourceLabels},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 973, .x = 296, .y = 499, .name = "Sequencer source", .labels = kSequencerSourceLabels},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 1014, .x = 519, .y = 499, .name = "Keyboard source", .labels = kKeyboardSourceLabels},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 1015, .x = 538, .y = 499, .name = "Sequencer source", .labels = kSequencerSourceLabels},
};

// clang-format on

}  // namespace ostinar::design_panel
