// The oscillator tuning knob: one knob driving a coarse and a fine
// parameter. The picture follows coarse + (fine - 0.5) * 0.08, so the fine
// parameter moves it by at most 4 % of the range; Shift or the right button
// edits the fine parameter. It edits whichever parameter changed last.
#pragma once

#include <string>

#include "gui/toolkit/a_knob.h"

namespace ostinar {

class ADoubleKnob : public AKnob {
public:
    // Longest name kept, in bytes; a longer long name is cut.
    static constexpr std::size_t kNameBytes = 31;
    static constexpr float kFineSpan = 0.04f;

    ADoubleKnob(KnobStyle* style, InstrumentInterface* instrument, int coarseId, int fineId, bool assignable);
    ~ADoubleKnob() override;

    void setValue(float value) override;
    float getValue() override;
    virtual void updateFrame();

    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    bool mouseWheel(int x, int y, float distance) override;
    void parameterChanged(int id, float value) override;

    const std::string& getName() const { return name; }
    int getEditing() const { return editing; }

private:
    int editedParameter() const { return editing == 2 ? fineParameterId : parameterId; }

    int fineParameterId;
    int editing = 1;  // 1 coarse, 2 fine
    std::string name;
};

}  // namespace ostinar
