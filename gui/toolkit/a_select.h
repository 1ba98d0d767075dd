// A labelled selector of `count` named positions bound to one parameter:
// position p holds the value p / (count - 1). A click steps to the next
// position (the right button or Shift to the previous one), wrapping both
// ways; a vertical drag moves one position every 256 / count pixels (up
// advances). It keeps no value of its own and sets its parameter without a
// begin and end edit. A selector with fewer than two labels has nothing to
// step to: it shows its label and leaves its parameter alone.
//
// Threads: the GUI thread; the receptor is only called there.
#pragma once

#include "gui/toolkit/a_component.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class InstrumentInterface;
struct SelectStyle;

class ASelect : public AComponent, public AParameterReceptor {
public:
    // Pixels of vertical drag that cover all positions.
    static constexpr int kDragRangePx = 256;

    // `labels` (count texts) belong to the caller and outlive the selector.
    ASelect(SelectStyle* style, InstrumentInterface* instrument, int parameterId, const char* const* labels,
            int count);
    ~ASelect() override;

    void setValue(float value);
    // The position the parameter's value stands for (not limited).
    int position();
    int getParameterId() const { return parameterId; }

    void drawRect(CDrawContext* context, int x, int y, const CRect& area) override;
    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

private:
    bool canStep() const { return count >= 2 && instrument; }
    float valueOf(int p) const { return static_cast<float>(p) / static_cast<float>(count - 1); }

    SelectStyle* style;
    const char* const* labels;
    int parameterId;
    int count;
    InstrumentInterface* instrument;
    bool moved = false;
    long buttonsAtDown = 0;
    float positionAtDown = 0.0f;
    int downY = 0;
};

}  // namespace ostinar
