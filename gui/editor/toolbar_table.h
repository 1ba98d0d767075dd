// Where the toolbar's captioned controls and their neighbours stand (left,
// top, right, bottom in toolbar coordinates): plain data, shared by the
// toolbar that places the controls and by the bitmap generator, which prints
// their captions on the toolbar's background beside them.
#pragma once

namespace ostinar::toolbar {

struct Place {
    int left;
    int top;
    int right;
    int bottom;
};

inline constexpr int kBackground = 9100;
inline constexpr int kWidth = 1016;
inline constexpr int kHeight = 24;

inline constexpr Place kExportMenu{469, 1, 499, 23};
inline constexpr Place kMidiChannelMenu{534, 3, 557, 19};
inline constexpr Place kMidiLamp{562, 6, 572, 16};
inline constexpr Place kCableMenu{618, 7, 633, 16};
inline constexpr Place kTensionSlider{634, 13, 677, 23};
inline constexpr Place kNewtonButton{678, 1, 701, 23};

}  // namespace ostinar::toolbar
