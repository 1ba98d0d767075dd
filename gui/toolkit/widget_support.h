// What the bitmap widgets share: their receptor registration, the drawing of
// a strip frame, the learn outline, the place of a popup beside its widget
// and the button bits that select a fine range or a second parameter.
#pragma once

#include <cstdint>

#include "platform/widgetkit/geometry.h"

namespace ostinar {

class AComponent;
class AParameterReceptor;
class AWindow;
class CBitmap;
class CDrawContext;
class InstrumentInterface;

// Register and unregister `receptor` for `id` with the instrument's GUI
// interface (nothing without an instrument or a GUI interface).
void registerReceptor(InstrumentInterface* instrument, int id, AParameterReceptor* receptor);
void unregisterReceptor(InstrumentInterface* instrument, int id, AParameterReceptor* receptor);

// One frame of a strip at `source`, leaving out the key colour when
// `transparent`; nothing without a strip.
void drawStripFrame(CBitmap* strip, CDrawContext* context, const CRect& rect, const CPoint& source,
                    bool transparent);

// The learn outline around (x, y, x + width - 1, y + height - 1): states 0..3
// red, yellow, green, blue; any other state draws nothing.
void drawLearnOutline(CDrawContext* context, int x, int y, int width, int height, int state);
// A learn state as the widgets keep it (negative, or not a number: none).
int learnOutlineOf(float state);

// Takes a learn state into `outline`: a widget whose outline goes away
// repaints its panel (only the panel can paint over the outline's place),
// any other change only the widget.
void applyLearnState(AComponent& widget, int& outline, float state);

// Reads the value and dimmed flag of `id`, hands the value to the widget's
// own receptor and invalidates the widget when the flag changed.
void refreshDimmed(InstrumentInterface* instrument, int id, AComponent& widget, AParameterReceptor& receptor,
                   bool& dimmed);

// Places `window` in the widget's parent beside it: right of it while the
// widget's absolute x is below `leftFromX`, else left; below it while its
// absolute y is below `aboveFromY`, else above.
void placeBeside(AComponent& widget, AWindow& window, int leftFromX, int aboveFromY);

// The right button or Shift: a fine range, a second parameter, a step back.
bool isRightOrShift(long buttons);

// The delay of a widget's hover popup: armed when the pointer first moves
// over the widget, due once it has rested there a second, cleared when the
// popup shows or hides.
class HoverDelay {
public:
    static constexpr int64_t kDelayMs = 1000;
    bool armed() const { return startMs_ > 0; }
    void arm(int64_t nowMs) { startMs_ = nowMs; }
    void clear() { startMs_ = 0; }
    // True once, clearing the delay, when it has run out; reads the clock
    // only while armed.
    template <typename Clock>
    bool takeDue(Clock&& nowMs) {
        if (startMs_ <= 0 || nowMs() - startMs_ <= kDelayMs) return false;
        startMs_ = 0;
        return true;
    }

private:
    int64_t startMs_ = 0;
};

// How much of the panel's background shows through over an inactive widget.
constexpr uint8_t kOverlayVeilAlpha = 128;

}  // namespace ostinar
