#include "gui/editor/design_panel_table.h"

#include <numbers>

namespace ostinar::design_panel {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

constexpr StyleRow kStyles[] = {
    {.kind = StyleKind::kKnob, .key = 6001, .bitmap = 6001, .width = 44, .height = 42, .count = 64},
    {.kind = StyleKind::kKnob, .key = 6010, .bitmap = 6010, .width = 52, .height = 51, .count = 64},
    {.kind = StyleKind::kKnob, .key = 6011, .bitmap = 6011, .width = 50, .height = 50, .count = 64},
    // Six transpose positions over the upper half-turn, jumping between its ends.
    {.kind = StyleKind::kKnob,
     .key = 6012,
     .bitmap = 6012,
     .width = 53,
     .height = 41,
     .count = 6,
     .jump = true,
     .angleMin = 1.57f,
     .angleMax = 4.71f},
    {.kind = StyleKind::kKnob, .key = 6022, .bitmap = 6022, .width = 49, .height = 43, .count = 64},
    {.kind = StyleKind::kKnob, .key = 6023, .bitmap = 6023, .width = 44, .height = 39, .count = 64},
    {.kind = StyleKind::kKnob,
     .key = 6024,
     .bitmap = 6024,
     .width = 26,
     .height = 25,
     .count = 64,
     .angleMin = 0.3f * kPi,
     .angleMax = 1.7f * kPi,
     .centreX = 10,
     .centreY = 9},
    {.kind = StyleKind::kKnob,
     .key = 6003,
     .bitmap = 6003,
     .width = 46,
     .height = 45,
     .count = 64,
     .angleMin = kPi / 3.0f,
     .angleMax = 5.0f * kPi / 3.0f},
    {.kind = StyleKind::kSwitch, .key = 4004, .bitmap = 4004, .width = 44, .height = 26, .count = 3},
    {.kind = StyleKind::kSwitch, .key = 4005, .bitmap = 4005, .width = 30, .height = 15, .count = 2},
    {.kind = StyleKind::kSwitch, .key = 4006, .bitmap = 4006, .width = 22, .height = 29, .count = 2},
    {.kind = StyleKind::kSwitch, .key = 5001, .bitmap = 5001, .width = 17, .height = 15, .count = 2},
    {.kind = StyleKind::kSwitch,
     .key = 4008,
     .bitmap = 4008,
     .width = 30,
     .height = 14,
     .count = 2,
     .reversed = true},
    {.kind = StyleKind::kSelect,
     .key = 4020,
     .bitmap = 4020,
     .width = 18,
     .height = 11,
     .count = 10,
     .textColour = {255, 224, 0, 255}},
};

constexpr std::span<const ControlRow> kBuildOrder[] = {
    kDriverFrequencyKnobs,
    kTuneKnobs,
    kTransposeKnobs,
    kVcaKnobs,
    kDriverWidthKnobs,
    kLfo2Controls,
    kMixerJacks,
    kOscillatorOutputs,
    kOscillatorSyncOutputs,
    kSynchroInputs,
    kOscillatorFmInputs,
    kDriverInputs,
    kBottomRowOutputs,
    kSequencerFmInput,
    kLfo2Outputs,
    kVcaJacks,
    kLfo2Inputs,
    kVcaTriggerInputs,
    kTriggerOutputs,
    kDriverRangeSwitches,
    kOscillatorSyncSwitches,
    kLinkSwitches,
    kInvertSwitches,
    kClipSwitches,
    kSoftClipSwitches,
    kGainKnobs,
    kDriverSelects,
    kLfo2Lamp,
    kA440Switch,
    kExternalOutputs,
    kInputLamps,
};

}  // namespace

std::span<const StyleRow> styles() { return kStyles; }

std::span<const std::span<const ControlRow>> buildOrder() { return kBuildOrder; }

}  // namespace ostinar::design_panel
