/*
 * Builds the style records and turns values and button states into positions on a film strip. The
 * constructors mostly copy their arguments, then set the key colour on the images that need
 * see-through pixels. That setting lands on the bitmap itself, so every style sharing the bitmap
 * is affected.
 */
#include "gui/toolkit/styles.h"

#include <algorithm>

#include "platform/widgetkit/bitmap.h"

namespace ostinar {

int frameFromValue(float value, int frames) {
    // Written as a negated comparison so that NaN also ends at frame 0.
    if (frames <= 0 || !(value > 0.0f)) return 0;
    if (value >= 1.0f) return frames - 1;
    // Each frame covers an equal share of the range: 0.5 on 101 frames gives 50.5, so frame 50.
    // The value is below 1 here, so the product stays small enough for the cast.
    return std::clamp(static_cast<int>(static_cast<float>(frames) * value), 0, frames - 1);
}

void setKeyColour(CBitmap* bitmap) {
    if (bitmap) bitmap->setTransparentColor(kKeyGreenCColor);
}

KnobStyle::KnobStyle(CBitmap* s, int w, int h, int f, bool t, CBitmap* o)
    : strip(s), overlay(o), width(w), height(h), frames(f), transparent(t), centreX(w / 2), centreY(h / 2) {
    // An opaque knob leaves the strip's key colour alone, while the overlay gets one either way.
    if (transparent) setKeyColour(strip);
    setKeyColour(overlay);
}

SwitchStyle::SwitchStyle(CBitmap* s, int w, int h, int f, bool t, CBitmap* o)
    : strip(s),
      overlay(o),
      width(w),
      height(h),
      frames(f),
      transparent(t),
      hasInactiveFrame(s && s->getHeight() > h * f) {
    setKeyColour(strip);
    setKeyColour(overlay);
}

SelectStyle::SelectStyle(CBitmap* b, int w, int h, int size, const CColor& colour)
    : background(b), width(w), height(h), fontSize(size), textColour(colour) {}

SliderStyle::SliderStyle(CBitmap* b, CBitmap* hd, int w, int h, int hw, int hh, int hx, int hy, int t, int st,
                         CBitmap* o)
    : background(b),
      handle(hd),
      overlay(o),
      steps(st),
      width(w),
      height(h),
      handleWidth(hw),
      handleHeight(hh),
      handleX(hx),
      handleY(hy),
      travel(t) {
    setKeyColour(handle);
    setKeyColour(overlay);
}

ADisplayStyle::ADisplayStyle(CBitmap* b, int w, int h, int size, const CColor& colour, int align, int face)
    : background(b),
      width(w),
      height(h),
      fontSize(size),
      alignment(align),
      fontStyle(face),
      textColour(colour) {}

// The arguments put the handle size before the travel, the members the other way round; all are
// plain ints, so a swapped pair still compiles.
JoystickStyle::JoystickStyle(CBitmap* b, CBitmap* hd, CBitmap* sh, int w, int h, int ox, int oy, int hw,
                             int hh, int tx, int ty, int grid)
    : background(b),
      handle(hd),
      shaft(sh),
      width(w),
      height(h),
      originX(ox),
      originY(oy),
      travelX(tx),
      travelY(ty),
      handleWidth(hw),
      handleHeight(hh),
      gridSize(grid) {
    setKeyColour(handle);
}

// At least one frame is kept, whatever count is passed.
JackStyle::JackStyle(CBitmap* b, int w, int h, bool t, int f)
    : bitmap(b), width(w), height(h), transparent(t), frames(std::max(f, 1)) {
    setKeyColour(bitmap);
}

ButtonStyle::ButtonStyle(CBitmap* s, int w, int h, CBitmap* pressed, CBitmap* inactive)
    : strip(s), pressedOverlay(pressed), inactiveImage(inactive), width(w), height(h) {
    // Without a strip, negative sizes stay as they were given.
    if (strip) {
        setKeyColour(strip);
        if (width < 0) width = strip->getWidth();
        if (height < 0) height = strip->getHeight() / 2;
    }
    setKeyColour(pressedOverlay);
}

int ButtonStyle::frameOffset(int state, int subState) const {
    // With sub-states, each state owns two consecutive frames: state 1, sub-state 1 at height 20
    // starts at 60. Without them, state 1 starts at 20.
    return (subState < 0 ? state : subState + 2 * state) * height;
}

}  // namespace ostinar
