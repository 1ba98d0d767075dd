#include "gui/editor/modules/filter_panel_table.h"

#include <algorithm>

namespace ostinar::filter_panel {

namespace {

namespace p = param;

constexpr CColor kYellowText{255, 224, 0, 255};

constexpr StyleRow knob(int key, int width, int height, int frames, bool jump = false,
                        bool clickStep = false) {
    StyleRow r{StyleKind::kKnob, key, key, width, height, frames};
    r.jump = jump;
    r.clickStep = clickStep;
    return r;
}

constexpr StyleRow choiceSelect() {
    StyleRow r{StyleKind::kSelect, kChoiceSelect, kChoiceSelect, 18, 11, 10};
    r.textColour = kYellowText;
    return r;
}

constexpr StyleRow kStyles[] = {
    knob(kBigKnob, 54, 52, 64),
    knob(kKnob, 44, 45, 64),
    knob(kModeKnob, 46, 44, 7, true),
    knob(kBandKnob, 46, 44, 2, true, true),
    knob(kSmallKnob, 27, 24, 64),
    {StyleKind::kJack, kJack, kJack, 19, 19, 1},
    {StyleKind::kJack, kModJack, kModJack, 20, 20, 64},
    choiceSelect(),
};

// Per filter, the select and its two choices step by 4, the knob parameters
// by 7, the cable parameters by 5, the type knob and the output by 1.
constexpr auto makeRows(int f) {
    const char* module = kNames[f];
    auto input = [&](Widget w, int key, int id, int x, int amount, const char* name) {
        return ControlRow{.widget = w,
                          .style = kitStyle(key),
                          .id = id + 5 * f,
                          .x = x,
                          .y = 191,
                          .secondId = amount < 0 ? -1 : amount + 7 * f,
                          .name = name,
                          .module = module,
                          .family = kSignalJack};
    };
    auto knobRow = [&](int key, int id) {
        return ControlRow{.widget = Widget::kKnob, .style = kitStyle(key), .id = id};
    };
    std::array<ControlRow, kPartCount> rows{};
    rows[kInput] = input(Widget::kInput, kJack, p::INPUT_FILTRE1, 4, -1, "Input");
    rows[kInput].y = 168;
    rows[kFreqMod1] = input(Widget::kModulationInput, kModJack, p::IN_FM1_FILTRE1, 20, p::AMOUNT_FM1_FILTRE1,
                            "Freq. modulation 1");
    rows[kFreqMod2] = input(Widget::kModulationInput, kModJack, p::IN_FM1_FILTRE1 + 1, kFreqMod2DefaultX,
                            p::AMOUNT_FM2_FILTRE1, "Freq. modulation 2");
    rows[kFreqMod3] = input(Widget::kModulationInput, kModJack, p::IN_FM1_FILTRE1 + 2, 77,
                            p::AMOUNT_FM3_FILTRE1, "Freq. modulation 3");
    rows[kResMod] = input(Widget::kModulationInput, kModJack, p::IN_RM1_FILTRE1, 20, p::AMOUNT_RES_FILTRE1,
                          "Res. modulation");
    constexpr int kFirstOutput = 45;  // OUT_FILT1_OUTPUT
    rows[kOutput] = {.widget = Widget::kOutput,
                     .style = kitStyle(kJack),
                     .id = kFirstOutput + f,
                     .x = 92,
                     .y = 168,
                     .name = "Output",
                     .module = module,
                     .family = kSignalJack,
                     .colour = kYellowCable};
    rows[kKeyboardSelect] = {.widget = Widget::kSelect,
                             .style = kitStyle(kChoiceSelect),
                             .id = p::CHOIX_KEYB_FILTRE1 + 4 * f,
                             .x = 76,
                             .y = 226,
                             .name = "Keyboard source",
                             .labels = kKeyboardLabels};
    rows[kSequencerSelect] = {.widget = Widget::kSelect,
                              .style = kitStyle(kChoiceSelect),
                              .id = p::CHOIX_SEQ_FILTRE1 + 4 * f,
                              .x = 95,
                              .y = 226,
                              .name = "Sequencer source",
                              .labels = kSequencerLabels};
    rows[kFrequency] = knobRow(kBigKnob, p::FREQ_FILTRE1 + 7 * f);
    rows[kResonance] = knobRow(kKnob, p::RES_FILTRE1 + 7 * f);
    rows[kGain] = knobRow(kSmallKnob, p::GAIN_FILTRE1 + 7 * f);
    rows[kType] = knobRow(kModeKnob, p::TYPE_FILTRE1 + f);
    return rows;
}

constexpr std::array<std::array<ControlRow, kPartCount>, kFilters> kRows{makeRows(0), makeRows(1),
                                                                         makeRows(2)};

}  // namespace

std::span<const StyleRow> styles() { return kStyles; }

std::span<const ControlRow> controls(int filter) {
    if (filter < 0 || filter >= kFilters) return {};
    return kRows[static_cast<std::size_t>(filter)];
}

int layoutFor(float selectValue) {
    constexpr float kFar = 1.0e6f;
    const float scaled = selectValue * 3.0f + 0.5f;
    if (scaled != scaled) return -1;
    // Truncation towards zero, kept where an int holds it.
    return static_cast<int>(std::clamp(scaled, -kFar, kFar));
}

}  // namespace ostinar::filter_panel
