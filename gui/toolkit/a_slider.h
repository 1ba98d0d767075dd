// A fader bound to one parameter: a handle travelling along a slot,
// continuous or in steps, vertical or horizontal (value 1 at the top or the
// right). Drags cover the range in dragRange pixels (fineDragRange with the
// right button or Shift; a stepped slider uses its height for both); a click
// without a drag may step, the wheel steps by a sixteenth or one step; a
// value popup shows on hover or press; the MIDI-learn state is drawn as the
// knobs draw it. A click step needs a stepped style. Every gesture is bracketed by begin and end edit, and
// the editor's close ends a gesture still open. A stepped style needs two steps at least: one with fewer is
// taken as continuous.
//
// Threads: the GUI thread; the receptor is only called there.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/a_assignable_component.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "gui/toolkit/widget_support.h"

namespace ostinar {

class AWindow;
class InstrumentInterface;
struct SliderStyle;

class ASlider : public AAssignableComponent, public AParameterReceptor {
public:
    static constexpr float kWheelStep = 0.0625f;
    static constexpr int kPopupLeftFromX = 501;
    static constexpr int kPopupAboveFromY = 401;

    ASlider(SliderStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable);
    ~ASlider() override;

    virtual void refresh();
    virtual void showPopup();
    virtual void hidePopup();
    void setValue(float value);
    void setName(const char* text) { name = text; }
    const char* getName() const { return name; }
    float getValue();
    int getParameterId() const { return parameterId; }

    // Handle offset in pixels for a value: from the top, or from the right
    // of a horizontal slider.
    int positionFor(float value) const;
    int getPosition() const { return position; }
    AWindow* getPopupWindow() const { return popup.get(); }
    int getOutline() const { return outline; }

    void draw(CDrawContext* context, int x, int y) override;
    void idle() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    bool mouseExited() override;
    bool mouseWheel(int x, int y, float distance) override;
    void endGestures() override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float state) override;

    float dragRange;
    float fineDragRange;

protected:
    virtual int64_t now() const;

private:
    // Steps of a stepped style; 0 for a continuous one.
    int steps() const;
    bool isHorizontal() const;
    void endGesture();

    SliderStyle* style;
    InstrumentInterface* instrument;
    int parameterId;
    int position = 0;
    float valueAtDown = 0.0f;
    int downPosition = 0;
    bool dragging = false;
    float currentRange;
    std::unique_ptr<AWindow> popup;
    const char* name = "Unnamed slider";
    int outline = -1;
    bool dimmed = false;
    bool learnable = false;
    HoverDelay hoverDelay;
};

}  // namespace ostinar
