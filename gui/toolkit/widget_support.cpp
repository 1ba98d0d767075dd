/*
 * Holds the steps the bitmap widgets have in common, as free functions working on a widget's own
 * state. The learn outline and the dimmed flag live in the widget and come in by reference; the
 * functions update them and invalidate only on a change. Drawing then reads the stored state, with
 * drawLearnOutline using it as an index into the colours.
 */
#include "gui/toolkit/widget_support.h"

#include <cmath>
#include <iterator>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

namespace {

constexpr CColor kOutlineColours[] = {
    {255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
// Learn states are small whole numbers; anything far off is none.
constexpr float kLargestLearnState = 1.0e6f;

}  // namespace

void registerReceptor(InstrumentInterface* instrument, int id, AParameterReceptor* receptor) {
    // Nothing is remembered when the GUI interface does not exist yet, so a registration made too
    // early has to be repeated.
    if (instrument && instrument->getGui()) instrument->getGui()->addReceptor(id, receptor);
}

void unregisterReceptor(InstrumentInterface* instrument, int id, AParameterReceptor* receptor) {
    if (instrument && instrument->getGui()) instrument->getGui()->removeReceptor(id, receptor);
}

void drawStripFrame(CBitmap* strip, CDrawContext* context, const CRect& rect, const CPoint& source,
                    bool transparent) {
    if (!strip) return;
    if (transparent) {
        strip->drawTransparent(context, rect, source);
    } else {
        strip->draw(context, rect, source);
    }
}

void drawLearnOutline(CDrawContext* context, int x, int y, int width, int height, int state) {
    // The bound follows the size of the colour table, so a colour added there becomes a valid
    // state.
    if (state < 0 || state >= static_cast<int>(std::size(kOutlineColours))) return;
    // The frame colour and line width stay set on the context after the call.
    context->setFrameColor(kOutlineColours[state]);
    context->setLineWidth(1);
    context->drawRect(CRect(x, y, x + width - 1, y + height - 1), kDrawStroked);
}

int learnOutlineOf(float state) {
    // The range is checked before the cast because converting a float that does not fit an int is
    // undefined. 2.0 gives 2; NaN and infinities give -1.
    return std::isfinite(state) && std::fabs(state) < kLargestLearnState ? static_cast<int>(state) : -1;
}

void applyLearnState(AComponent& widget, int& outline, float state) {
    const int next = learnOutlineOf(state);
    if (next == outline) return;
    // Stored before invalidating, so that a repaint finds the new outline. Going from 1 to 2
    // repaints the widget, from 2 to -1 its parent.
    outline = next;
    if (state < 0.0f && widget.getParent()) {
        widget.getParent()->invalidate();
    } else {
        widget.invalidate();
    }
}

void refreshDimmed(InstrumentInterface* instrument, int id, AComponent& widget, AParameterReceptor& receptor,
                   bool& dimmed) {
    if (!instrument) return;
    float value = 0.0f;
    bool flag = false;
    instrument->getParameterWithFlag(id, value, flag);
    const bool wasDimmed = dimmed;
    // Set before the receptor is called, so that its parameterChanged already sees the new flag.
    // The old flag is kept for the comparison because `dimmed` refers to the widget's own
    // variable.
    dimmed = flag;
    receptor.parameterChanged(id, value);
    if (dimmed != wasDimmed) widget.invalidate();
}

void placeBeside(AComponent& widget, AWindow& window, int leftFromX, int aboveFromY) {
    // The absolute position only picks the side; the result is in the parent's coordinates. A
    // widget at x 400 with a window 192 wide puts it at 208 when it goes left, so the window needs
    // its final size before this call.
    const int wx = widget.absoluteX(true) < leftFromX ? widget.getX() + widget.getWidth()
                                                      : widget.getX() - window.getWidth();
    const int wy = widget.absoluteY(true) < aboveFromY ? widget.getY() + widget.getHeight()
                                                       : widget.getY() - window.getHeight();
    window.setPosition(wx, wy);
}

bool isRightOrShift(long buttons) { return (buttons & (kShift | kRButton)) != 0; }

}  // namespace ostinar
