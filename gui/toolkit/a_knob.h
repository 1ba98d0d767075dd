// Film-strip knobs bound to a plug-in parameter (optionally a second one,
// edited with Shift or the right button): circular or linear dragging, a
// fine range, double click to a default, wheel steps, spring-back, a hover
// or click value popup and an outline showing the MIDI-learn state.
//
// A gesture is press (begins an edit), drags (set the value), release (ends
// the edit); the editor's close ends a gesture still open. Timing comes from
// now(): hover after 1000 ms, spring-back over springMs.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/a_assignable_component.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "gui/toolkit/widget_support.h"

namespace ostinar {

class AWindow;
class InstrumentInterface;
struct KnobStyle;

class AKnob : public AAssignableComponent, public AParameterReceptor {
public:
    enum Mode : int { kCircular = 0, kRelativeCircular = 1, kLinear = 2 };
    static constexpr float kWheelStep = 0.0625f;  // 16 notches cover the range
    // Absolute positions right of / below which the popup opens on the other side.
    static constexpr int kPopupLeftFromX = 501;
    static constexpr int kPopupAboveFromY = 401;

    AKnob(KnobStyle* style, InstrumentInterface* instrument, int parameterId, int secondParameterId,
          bool assignable);
    ~AKnob() override;

    virtual void setStyle(KnobStyle* style);
    virtual void setValue(float value);
    virtual float getValue();
    virtual void setParameterId(int id);
    virtual void refresh();
    virtual void showPopup();
    virtual void hidePopup();
    void setName(const char* text) { name = text; }
    const char* getName() const { return name; }
    KnobStyle* getStyle() const { return style; }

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

    int getFrameIndex() const { return frame; }
    int getOutline() const { return outline; }
    int getEditedId() const { return editedId; }
    AWindow* getPopupWindow() const { return popup.get(); }
    // The value the pointer at (x, y) gives in the gesture's mode; `current`
    // is the value before the move, -1 for none.
    float angleValue(int x, int y, float current);

    // Set by the front panel on some knobs.
    bool springBack;
    float springTarget = 0.5f;
    int64_t springMs = 200;
    float dragRange = 128.0f;       // pixels of travel for the whole range
    float fineDragRange = 2000.0f;  // the same with Shift or the right button

protected:
    virtual int64_t now() const;
    // Begins a gesture's drag mode from the instrument's knob mode and Alt.
    int gestureMode(long buttons) const;
    void showWindow(AWindow* window);
    InstrumentInterface* instrument() const { return instrumentInterface; }
    KnobStyle* knobStyle() const { return style; }
    void setFrame(int index);

    bool learnable = false;
    const char* name = "Unnamed knob";
    int editedId;
    int parameterId;
    int secondParameterId;
    float valueAtDown = 0.0f;
    float circularOffset = 0.0f;
    int downY = 0;
    bool dragging = false;
    double currentRange = 128.0;
    bool springActive = false;
    int64_t springStart = 0;
    float springFrom = 0.0f;
    std::unique_ptr<AWindow> popup;
    int outline = -1;
    int mode = kLinear;
    bool dimmed = false;
    int64_t lastClickMs = 0;
    HoverDelay hoverDelay;

private:
    KnobStyle* style;
    InstrumentInterface* instrumentInterface;
    int frame = 0;
};

}  // namespace ostinar
