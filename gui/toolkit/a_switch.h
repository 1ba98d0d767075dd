// Film-strip switches bound to one parameter. An ASwitch's positions divide
// 0..1 evenly; a click advances to the next position (wrapping) or, in the
// style's click mode 1, takes the value from the click's height. An
// AKickButton holds its parameter at 1 while pressed and at 0 otherwise.
// Neither brackets its changes with begin and end edit. With `invert` set the
// parameter holds 1 - the switch's value.
//
// Threads: the GUI thread; the receptor is only called there.
#pragma once

#include "gui/toolkit/a_assignable_component.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class InstrumentInterface;
struct SwitchStyle;

class ASwitch : public AAssignableComponent, public AParameterReceptor {
public:
    ASwitch(SwitchStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable);
    ~ASwitch() override;

    // Hands the current parameter value to the switch's own receptor.
    virtual void refresh();
    void setValue(float value);
    float getValue();
    void setStyle(SwitchStyle* style);
    void setParameterId(int id);
    int getParameterId() const { return parameterId; }
    // The strip frame the switch shows now.
    int shownFrame();

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

    // Non-zero: the parameter holds 1 - the switch's value.
    double invert = 0.0;

protected:
    // In learn mode a press opens the learn menu for the parameter instead.
    bool startLearnIfLearning();
    // The panel behind, then the overlay frame under a half-transparent veil.
    void drawBehind(CDrawContext* context, const CRect& rect, const CPoint& source);

    SwitchStyle* style;
    InstrumentInterface* instrument;
    int parameterId;
    bool learnable = false;
};

class AKickButton : public ASwitch {
public:
    AKickButton(SwitchStyle* style, InstrumentInterface* instrument, int parameterId);

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    // A button still held when the editor closes is let go, so its parameter
    // does not stay at 1 (starting the sequencer, flattening a filter bank).
    void endGestures() override;

    bool isPressed() const { return pressed; }

private:
    void release();

    bool pressed = false;
};

}  // namespace ostinar
