// Style records of the bitmap widgets: which images a widget draws, its size
// and a few behaviour switches. Many widgets share one style; a widget only
// points to its style, whoever made the style frees it after the widgets.
// Bitmaps come from the shared cache and are not owned by the styles.
// Film strips stack their frames vertically, frame n at (0, n * height).
#pragma once

#include "platform/widgetkit/color.h"

namespace ostinar {

class CBitmap;

// The frame a value in 0..1 shows on a strip of `frames` frames, truncated
// and kept in 0..frames - 1 (0 for a strip without frames).
int frameFromValue(float value, int frames);

struct KnobStyle {
    // Angular travel, clockwise on screen from straight down, in radians.
    static constexpr float kAngleMinRad = 0.5233333f;
    static constexpr float kAngleMaxRad = 5.7566667f;

    KnobStyle(CBitmap* strip, int width, int height, int frames, bool transparent,
              CBitmap* overlay = nullptr);

    CBitmap* strip;
    CBitmap* overlay;  // drawn under a half-transparent layer of background; may be null
    int width;
    int height;
    int frames;
    bool transparent;
    // Moves in whole frames; also turns off the end-stop guard of circular dragging.
    bool stepped = false;
    float angleMin = kAngleMinRad;
    float angleMax = kAngleMaxRad;
    int centreX;  // pivot of circular dragging, knob coordinates
    int centreY;
    bool rotary = true;  // false forces linear dragging
    bool reversed = false;
    bool clickStep = false;  // a click without drag advances by one frame, wrapping
    float defaultValue = 0.5f;
    int doubleClickMs = 0;  // 0: no double clicks
    bool springBack = false;
};

struct SwitchStyle {
    SwitchStyle(CBitmap* strip, int width, int height, int frames, bool transparent,
                CBitmap* overlay = nullptr);

    CBitmap* strip;
    CBitmap* overlay;
    int width;
    int height;
    int frames;
    bool transparent;
    bool reversed = false;
    // 0 advance, 1 value from the click's height; anything else: clicks change nothing.
    int clickMode = 0;
    // The strip holds one more frame, shown while the switch is not active.
    bool hasInactiveFrame;
};

struct SelectStyle {
    SelectStyle(CBitmap* background, int width, int height, int fontSize, const CColor& textColour);

    CBitmap* background;
    int width;
    int height;
    int fontSize;
    CColor textColour;
};

struct SliderStyle {
    SliderStyle(CBitmap* background, CBitmap* handle, int width, int height, int handleWidth,
                int handleHeight, int handleX, int handleY, int travel, int steps,
                CBitmap* overlay = nullptr);

    CBitmap* background;  // may be null: the panel shows through
    CBitmap* handle;
    CBitmap* overlay;
    int steps;  // 0 or less: continuous
    int width;
    int height;
    int handleWidth;
    int handleHeight;
    int handleX;
    int handleY;
    int travel;  // pixels the handle moves over the whole range
    bool horizontal = false;
    int backgroundOffsetX = 0;
    bool clickStep = false;
};

struct ADisplayStyle {
    ADisplayStyle(CBitmap* background, int width, int height, int fontSize, const CColor& textColour,
                  int alignment, int fontStyle);
    virtual ~ADisplayStyle() = default;

    CBitmap* background;
    int width;
    int height;
    int fontSize;
    int alignment;  // 0 left, 1 centre, 2 right
    int fontStyle;  // bold, italic, underline bits
    CColor textColour;
};

struct JoystickStyle {
    JoystickStyle(CBitmap* background, CBitmap* handle, CBitmap* shaft, int width, int height, int originX,
                  int originY, int handleWidth, int handleHeight, int travelX, int travelY, int gridSize);

    CBitmap* background;
    CBitmap* handle;  // 9 x 9 grid of positions, 81 frames
    CBitmap* shaft;
    int width;
    int height;
    int originX;  // handle centre for x value 0 and y value 1
    int originY;
    int travelX;
    int travelY;
    int handleWidth;
    int handleHeight;
    int gridSize;
};

struct JackStyle {
    // A strip of one frame unless told otherwise.
    JackStyle(CBitmap* bitmap, int width, int height, bool transparent, int frames = 1);

    CBitmap* bitmap;
    CBitmap* overlayBitmap = nullptr;  // shown while an input's default connection is bypassed
    int width;
    int height;
    bool transparent;
    int frames;
    bool connectedFrame = false;  // a connected input shows the second frame
};

struct ButtonStyle {
    // A negative width takes the strip's width, a negative height half the
    // strip's height (a two-frame strip).
    ButtonStyle(CBitmap* strip, int width, int height, CBitmap* pressedOverlay = nullptr,
                CBitmap* inactiveImage = nullptr);

    // Source y of the frame for a state and sub-state (negative: none).
    int frameOffset(int state, int subState) const;

    CBitmap* strip;
    CBitmap* pressedOverlay;
    CBitmap* inactiveImage;
    int width;
    int height;
};

// Green marks transparent pixels on every style's strips.
void setKeyColour(CBitmap* bitmap);

}  // namespace ostinar
