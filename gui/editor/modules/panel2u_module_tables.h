// The controls of the LFO 1, frequency shifter and formant filter panels of
// the 2U rack, in the order they become children (drawing order, the mouse
// taking the last first, and the order their jacks enter the cable menus).
// Positions are relative to the 115 x 237 module panel.
#pragma once

#include <array>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::panel2u {

// ---- LFO 1 ----

inline constexpr const char* kLfoModule = "LFO 1";
inline constexpr int kLfoBackground = 2511;
// Style keys of the LFO panel's own records (their bitmap ids).
inline constexpr int kLfoSmallKnob = 6004;
inline constexpr int kLfoRateKnob = 6030;
inline constexpr int kLfoSyncSwitch = 4004;
inline constexpr int kLfoLamp = 5001;

inline constexpr StyleRow kLfoStyles[] = {
    {StyleKind::kKnob, kLfoSmallKnob, kLfoSmallKnob, 44, 45, 64},
    {StyleKind::kKnob, kLfoRateKnob, kLfoRateKnob, 46, 46, 64},
    {StyleKind::kSwitch, kLfoSyncSwitch, kLfoSyncSwitch, 44, 26, 3},
    {StyleKind::kSwitch, kLfoLamp, kLfoLamp, 17, 15, 2},
};

// The tick lamp is the sixth row.
inline constexpr std::size_t kLfoLampRow = 5;

// clang-format off
inline constexpr ControlRow kLfoControls[] = {
    {.widget = Widget::kKnob, .style = kitStyle(kLfoRateKnob), .id = param::RATE_LFO1, .x = 69, .y = 37},
    {.widget = Widget::kKnob, .style = kitStyle(kLfoSmallKnob), .id = param::DELAI_LFO1, .x = 70, .y = 98},
    {.widget = Widget::kKnob, .style = kitStyle(kLfoSmallKnob), .id = param::WIDTH_LFO1, .x = 23, .y = 155},
    {.widget = Widget::kKnob, .style = kitStyle(kLfoSmallKnob), .id = param::FADE_LFO1, .x = 70, .y = 155},
    {.widget = Widget::kSwitch, .style = kitStyle(kLfoSyncSwitch), .id = param::SYNC_TEMPO_LFO1, .x = 10, .y = 51},
    {.widget = Widget::kLamp, .style = kitStyle(kLfoLamp), .x = 24, .y = 31},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = param::INPUT_FM_LFO1, .x = 24, .y = 109, .secondId = param::AMOUNT_FM_LFO1, .name = "FM", .module = kLfoModule, .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = param::INPUT_PWM_LFO1, .x = 3, .y = 168, .secondId = param::AMOUNT_PWM_LFO1, .name = "PWM", .module = kLfoModule, .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 94, .x = 4, .y = 211, .name = "SIN", .module = kLfoModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 97, .x = 26, .y = 211, .name = "TRI", .module = kLfoModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 95, .x = 48, .y = 211, .name = "SAW", .module = kLfoModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 96, .x = 70, .y = 211, .name = "SQR", .module = kLfoModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 98, .x = 92, .y = 211, .name = "S&H", .module = kLfoModule, .family = kSignalJack, .colour = kGreenCable},
};
// clang-format on

// ---- Frequency shifter ----

inline constexpr const char* kBodeModule = "Bode shifter";
inline constexpr int kBodeBackground = 2506;
inline constexpr int kBodeKnob = 6004;

inline constexpr StyleRow kBodeStyles[] = {
    {StyleKind::kKnob, kBodeKnob, kBodeKnob, 44, 45, 64},
};

// clang-format off
inline constexpr ControlRow kBodeControls[] = {
    {.widget = Widget::kKnob, .style = sharedKnobStyle(6), .id = param::BODSHIFT_FREQ, .x = 1, .y = 67},
    {.widget = Widget::kKnob, .style = kitStyle(kBodeKnob), .id = param::BODSHIFT_DEPTH, .x = 26, .y = 162},
    {.widget = Widget::kKnob, .style = sharedKnobStyle(7), .id = param::BODSHIFT_RANGE, .x = 51, .y = 17},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = param::INPUT_BOD_SHIFT, .x = 2, .y = 200, .name = "Input", .module = kBodeModule, .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = param::INPUT_FM1_BOD_SHIFT, .x = 26, .y = 212, .secondId = param::BODSHIFT_FM_AMOUNT1, .name = "FM 1", .module = kBodeModule, .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = param::INPUT_FM1_BOD_SHIFT + 1, .x = 47, .y = 212, .secondId = param::BODSHIFT_FM_AMOUNT2, .name = "FM 2", .module = kBodeModule, .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = param::INPUT_FM1_BOD_SHIFT + 2, .x = 68, .y = 212, .secondId = param::BODSHIFT_FM_AMOUNT3, .name = "FM 3", .module = kBodeModule, .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 156, .x = 94, .y = 154, .name = "OUT Mix", .module = kBodeModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 154, .x = 94, .y = 177, .name = "OUT A", .module = kBodeModule, .family = kSignalJack, .colour = kGreenCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 155, .x = 94, .y = 200, .name = "OUT B", .module = kBodeModule, .family = kSignalJack, .colour = kGreenCable},
};
// clang-format on

// ---- Formant filter ----
// Four bands, each with a frequency, a resonance and a gain row; a row is a
// modulation input with its knob 24 px to the right and 2 px lower. Bands
// 1 and 2 stand side by side above bands 3 and 4; rows are 27 px apart.

inline constexpr const char* kFormantModule = "Formant";
inline constexpr int kFormantBackground = 2507;
inline constexpr int kFormantBands = 4;
inline constexpr int kFormantRows = 3;

namespace formant_detail {

inline constexpr int kRowPitch = 27;
// The resonance row's jack stands a pixel lower than its row, so that the
// gap above it is wide enough for a name nearer to it than to the
// frequency jack over it.
inline constexpr int kNamedAboveRow = 1;
constexpr int bandX(int k) { return k % 2 == 0 ? 4 : 64; }
constexpr int bandY(int k) { return k < 2 ? 29 : 118; }

// Per row (frequency, resonance, gain): the knob of band 1, the input of band
// 1 and the modulation amount of band 1. Knobs and amounts step by 3 per
// band, inputs by 1.
struct RowIds {
    int knob;
    int input;
    int amount;
};
inline constexpr RowIds kRowIds[kFormantRows] = {
    {param::FORMANT1_FREQ, param::INPUT_FMOD1_FORMANT, param::FORMANT1_FM_AMOUNT},
    {param::FORMANT1_RES, param::INPUT_RMOD1_FORMANT, param::FORMANT1_RM_AMOUNT},
    {param::FORMANT1_GAIN, param::INPUT_GMOD1_FORMANT, param::FORMANT1_GM_AMOUNT},
};
inline constexpr const char* kJackNames[kFormantRows][kFormantBands] = {
    {"FM 1", "FM 2", "FM 3", "FM 4"},
    {"RM 1", "RM 2", "RM 3", "RM 4"},
    {"GM 1", "GM 2", "GM 3", "GM 4"},
};

// Knobs band by band, then the vowel knob; inputs band by band, then the
// vowel modulation and the audio input; then the output.
constexpr auto makeRows() {
    constexpr int kBandRows = kFormantBands * kFormantRows;
    std::array<ControlRow, 2 * kBandRows + 4> rows{};
    std::size_t knob = 0;
    std::size_t input = kBandRows + 1;
    for (int k = 0; k < kFormantBands; ++k) {
        for (int r = 0; r < kFormantRows; ++r) {
            const int x = bandX(k);
            const int y = bandY(k) + kRowPitch * r;
            const RowIds& ids = kRowIds[r];
            rows[knob++] = {.widget = Widget::kKnob,
                            .style = sharedKnobStyle(5),
                            .id = ids.knob + 3 * k,
                            .x = x + 24,
                            .y = y + 2};
            rows[input++] = {.widget = Widget::kModulationInput,
                             .style = sharedJackStyle(1),
                             .id = ids.input + k,
                             .x = x,
                             .y = y + (r == kNamedAboveRow ? 1 : 0),
                             .secondId = ids.amount + 3 * k,
                             .name = kJackNames[r][k],
                             .module = kFormantModule,
                             .family = kSignalJack};
        }
    }
    rows[knob] = {.widget = Widget::kKnob,
                  .style = sharedKnobStyle(9),
                  .id = param::FORMANT_VOYELLE,
                  .x = 69,
                  .y = 209};
    rows[input++] = {.widget = Widget::kModulationInput,
                     .style = sharedJackStyle(1),
                     .id = param::INPUT_VM_FORMANT,
                     .x = 49,
                     .y = 205,
                     .secondId = param::FORMANT_VM_AMOUNT,
                     .name = "VM",
                     .module = kFormantModule,
                     .family = kSignalJack};
    rows[input++] = {.widget = Widget::kInput,
                     .style = sharedJackStyle(0),
                     .id = param::INPUT_AUDIO_FORMANT,
                     .x = 4,
                     .y = 204,
                     .name = "Input",
                     .module = kFormantModule,
                     .family = kSignalJack};
    rows[input] = {.widget = Widget::kOutput,
                   .style = sharedJackStyle(0),
                   .id = 153,
                   .x = 92,
                   .y = 205,
                   .name = "Output",
                   .module = kFormantModule,
                   .family = kSignalJack,
                   .colour = kGreenCable};
    return rows;
}

}  // namespace formant_detail

inline constexpr auto kFormantControls = formant_detail::makeRows();

}  // namespace ostinar::panel2u
