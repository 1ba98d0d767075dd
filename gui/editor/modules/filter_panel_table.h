// The filter module panel's records, its controls and its four faces. The
// panel creates every control once; each face (multimode, low-pass,
// high-pass, coupler) shows some of them, in its own order and places, with
// its own background. Positions are relative to the 115 x 237 panel.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::filter_panel {

inline constexpr int kFilters = 3;
inline constexpr int kLayouts = 4;
inline constexpr const char* kNames[kFilters] = {"Filter 1", "Filter 2", "Filter 3"};
// The word FILTER with the filter's number, 33 x 5, at (41, 3).
inline constexpr int kFirstHeaderBitmap = 2600;
inline constexpr int kHeaderX = 41;
inline constexpr int kHeaderY = 3;
inline constexpr int kHeaderWidth = 33;
inline constexpr int kHeaderHeight = 5;

// Style keys of the panel's own records (their bitmap ids).
inline constexpr int kBigKnob = 6050;
inline constexpr int kKnob = 6004;
inline constexpr int kModeKnob = 6052;
inline constexpr int kBandKnob = 6053;
inline constexpr int kSmallKnob = 6005;
inline constexpr int kJack = 9000;
inline constexpr int kModJack = 9002;
inline constexpr int kChoiceSelect = 4020;

// Label arrays of the two selects.
inline constexpr int kKeyboardLabels = 0;
inline constexpr int kSequencerLabels = 1;
inline constexpr const char* kKeyboardChoices[] = {"No", "K1", "K2", "K3", "K4"};
inline constexpr const char* kSequencerChoices[] = {"No", "S1", "S2", "S3", "S4"};

std::span<const StyleRow> styles();

// The controls in the order the panel creates them, which is the order their
// jacks enter the cable menus: the five inputs, the output, the selects, the
// knobs.
enum Part : std::uint8_t {
    kInput,
    kFreqMod1,
    kFreqMod2,
    kFreqMod3,
    kResMod,
    kOutput,
    kKeyboardSelect,
    kSequencerSelect,
    kFrequency,
    kResonance,
    kGain,
    kType,
    kPartCount,
};
inline constexpr int kInputCount = 5;

// Filter f's rows (f from 0).
std::span<const ControlRow> controls(int filter);

// Shown in every face, in this order, after the header cadre.
inline constexpr Part kAlwaysShown[] = {kInput, kOutput, kFreqMod2, kFreqMod3};

struct Placed {
    Part part;
    int x;
    int y;
};

struct Layout {
    int background;
    // The face's own controls, in the order they become children.
    std::array<Placed, 7> shown;
    std::size_t shownCount;
    // Style keys set on entry, 0 keeps the style.
    int resonanceStyle;
    int typeStyle;
    bool namesResonance;
    // The modulation input that shares its place with the one shown; a
    // click on the title into this face removes its cable.
    Part hidden;
    int freqMod2X;
};

inline constexpr int kFreqMod2Y = 191;
// Where "Freq. modulation 2" stands outside the low- and high-pass faces.
inline constexpr int kFreqMod2DefaultX = 54;
inline constexpr const char* kResonanceName = "Filter Resonance";

// clang-format off
inline constexpr Layout kLayoutTable[kLayouts] = {
    // Multimode: seven-position type knob, resonance, frequency, gain.
    {2503, {{{kResMod, 20, 191}, {kKeyboardSelect, 76, 226}, {kSequencerSelect, 95, 226}, {kResonance, 2, 97},
             {kGain, 47, 158}, {kType, 36, 41}, {kFrequency, 59, 97}}}, 7,
     kBigKnob, kModeKnob, true, kFreqMod1, 54},
    // Low-pass: frequency, resonance.
    {2500, {{{kFreqMod1, 20, 191}, {kKeyboardSelect, 76, 226}, {kSequencerSelect, 95, 226}, {kResonance, 70, 103},
             {kFrequency, 30, 43}}}, 5,
     kKnob, 0, true, kResMod, 49},
    // High-pass: frequency.
    {2501, {{{kFreqMod1, 20, 191}, {kKeyboardSelect, 76, 226}, {kSequencerSelect, 95, 226}, {kFrequency, 29, 43}}}, 4,
     0, 0, true, kResMod, 49},
    // Coupler: band reject or band pass, band width on the resonance knob, frequency.
    {2502, {{{kResMod, 20, 191}, {kKeyboardSelect, 76, 226}, {kSequencerSelect, 95, 226}, {kResonance, 2, 97},
             {kType, 36, 41}, {kFrequency, 59, 97}}}, 6,
     kBigKnob, kBandKnob, false, kFreqMod1, 54},
};
// clang-format on

// The face a select value shows: value x 3 + 0.5 truncated towards zero
// (-1 for NaN); a face outside 0..3 shows none of the face controls.
int layoutFor(float selectValue);

}  // namespace ostinar::filter_panel
