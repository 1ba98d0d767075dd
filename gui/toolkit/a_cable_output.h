// An output jack: the source of cables, carrying their colour. It shows no
// plugged state (an output feeds any number of inputs) and listens to no
// parameter.
#pragma once

#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class ACableOutput : public ACable, public AParameterReceptor {
public:
    ACableOutput(JackStyle* style, InstrumentInterface* instrument, int outputJackId, const std::string& name,
                 int families);

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;

    void parameterChanged(int, float) override {}
    void learnStateChanged(float) override {}

    void setColour(int c) { colour = c; }
    int getColour() const { return colour; }

private:
    int colour = kWhiteCable;
};

}  // namespace ostinar
