// The style records the GUI interface shares among every panel, by index:
// jacks, knobs and switches. Plain data, shared by the interface that creates
// the records and by the bitmap generator, which needs their sizes to keep
// printed labels clear of the widgets.
#pragma once

#include <array>

#include "gui/toolkit/styles.h"

namespace ostinar::shared_styles {

inline constexpr int kJackStyleCount = 4;
inline constexpr int kKnobStyleCount = 10;
inline constexpr int kSwitchStyleCount = 6;

struct JackRow {
    int bitmap, width, height, frames;
    bool connectedFrame;
};
inline constexpr std::array<JackRow, kJackStyleCount> kJackRows{{
    {9000, 19, 19, 1, false},
    {9002, 20, 20, 64, false},
    {9001, 21, 21, 2, true},
    {9003, 21, 21, 2, true},
}};

struct KnobRow {
    int bitmap, width, height, frames;
    bool jump;
    bool clickStep;
    bool followKnobMode;
    float angleMin, angleMax;
};
inline constexpr float kMin = KnobStyle::kAngleMinRad;
inline constexpr float kMax = KnobStyle::kAngleMaxRad;
inline constexpr std::array<KnobRow, kKnobStyleCount> kKnobRows{{
    {6004, 44, 45, 64, false, false, true, kMin, kMax},
    {6020, 49, 44, 64, false, false, true, kMin, kMax},
    {6021, 44, 42, 64, false, false, true, kMin, kMax},
    // Three positions over a short arc around the top.
    {6041, 46, 44, 3, true, false, true, 2.6179938f, 3.6651914f},
    {6040, 44, 42, 64, false, false, true, kMin, kMax},
    {6005, 27, 24, 64, false, false, true, kMin, kMax},
    {6100, 95, 95, 64, false, false, true, kMin, kMax},
    {6101, 62, 50, 5, false, false, true, kMin, kMax},
    {6102, 46, 44, 2, false, true, true, kMin, kMax},
    {6103, 18, 11, 5, false, true, false, kMin, kMax},
}};

struct SwitchRow {
    int bitmap, width, height;
    bool reversed;
};
inline constexpr std::array<SwitchRow, kSwitchStyleCount> kSwitchRows{{
    {4013, 29, 24, false},
    {5000, 18, 17, false},
    {4014, 15, 15, true},
    {4015, 15, 15, true},
    {4016, 15, 15, true},
    {4017, 32, 33, false},
}};

}  // namespace ostinar::shared_styles
