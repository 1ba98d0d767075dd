// An input jack, bound to its input's cable parameter. It shows the plugged
// row of its style while the parameter names an output (read again at every
// drawing, so a change from any side shows), and the bypass overlay while
// the value is exactly -2.
#pragma once

#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class ACableInput : public ACable, public AParameterReceptor {
public:
    ACableInput(JackStyle* style, InstrumentInterface* instrument, int inputJackId, const std::string& name,
                int families);
    ~ACableInput() override;

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseDragged(int x, int y, long buttons) override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float) override {}

    // Only inputs whose style has an overlay offer to bypass their default connection.
    bool hasDefaultConnection() const;
    // Pulls the cable out: the parameter becomes -1.
    void unplug();
    bool isBypassed() const { return bypassed; }
    // The parameter names an output jack.
    bool isPlugged();

protected:
    // The plain input's press: the menu, or a cable drag.
    bool pressAsCable(int x, int y, long buttons);
    void registerFor(int parameterId);

    bool bypassed = false;
};

}  // namespace ostinar
