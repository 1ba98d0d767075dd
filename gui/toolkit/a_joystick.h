// A two-axis pad bound to an x and a y parameter, drawn from a strip of 81
// handle frames (a 9 x 9 grid run back and forth row by row) so that the
// handle leans towards its position. A drag of 200 pixels covers an axis
// (up increases y); every gesture brackets both parameters with begin and
// end edit, and the editor's close ends a gesture still open.
//
// Threads: the GUI thread; the receptor is only called there.
#pragma once

#include "gui/toolkit/a_assignable_component.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class InstrumentInterface;
struct JoystickStyle;

class AJoystick : public AAssignableComponent, public AParameterReceptor {
public:
    static constexpr float kValuePerPixel = 0.005f;
    // The handle strip's grid: kGrid x kGrid frames.
    static constexpr int kGrid = 9;

    AJoystick(JoystickStyle* style, InstrumentInterface* instrument, int xParameterId, int yParameterId,
              bool assignable);
    ~AJoystick() override;

    void setX(float value);
    void setY(float value);
    float getX() const { return xValue; }
    float getY() const { return yValue; }
    int getXParameterId() const { return xParameterId; }
    int getYParameterId() const { return yParameterId; }
    // The handle frame for the values shown.
    int handleFrame() const;

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseMoved(int /*x*/, int /*y*/) override { return true; }
    bool mouseExited() override { return true; }
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    void endGestures() override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

private:
    float parameter(int id) const;
    // Sends the value, stores it and invalidates when it changed.
    void move(int id, float& stored, float value);

    JoystickStyle* style;
    InstrumentInterface* instrument;
    int xParameterId;
    int yParameterId;
    float xValue = 0.0f;
    float yValue = 0.0f;
    float xAtDown = 0.0f;
    float yAtDown = 0.0f;
    int downX = 0;
    int downY = 0;
    bool dragging = false;
};

}  // namespace ostinar
