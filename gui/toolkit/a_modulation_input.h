// A modulation input: an input jack with a second parameter, the modulation
// amount (0..1), dragged up and down on the jack itself. A press in the 8 x 8
// centre square, or any press while unplugged, is a cable gesture as on a
// plain input; a press elsewhere on a plugged jack drags the amount, with a
// value popup beside the jack for as long as the drag lasts. The strip shows
// the amount as its frame while plugged, and the middle frame while not.
#pragma once

#include <memory>

#include "gui/toolkit/a_cable_input.h"

namespace ostinar {

class AControlPopup;

class AModulationInput : public ACableInput {
public:
    static constexpr int kCentreFirstPx = 6;
    static constexpr int kCentreLastPx = 13;
    static constexpr int kUnpluggedFrame = 31;
    static constexpr double kDragRangePx = 128.0;
    static constexpr double kFineDragRangePx = 2000.0;

    enum Gesture : int { kNoGesture = 0, kCableGesture = 1, kAmountGesture = 2 };

    AModulationInput(JackStyle* style, InstrumentInterface* instrument, int inputJackId,
                     int amountParameterId, const std::string& name, int families);
    ~AModulationInput() override;

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    void endGestures() override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float state) override;

    int getAmountParameterId() const { return amountParameterId; }
    int getGesture() const { return gesture; }
    int getLearnState() const { return learnState; }
    // The strip frame that the current values show.
    int frameIndex();
    AControlPopup* getPopup() const { return popup.get(); }

private:
    void endAmountDrag();

    int amountParameterId;
    int gesture = kNoGesture;
    int pressX = 0;
    int pressY = 0;
    double amountAtPress = 0.0;
    std::unique_ptr<AControlPopup> popup;
    double dragRange = kDragRangePx;
    int learnState = -1;
};

}  // namespace ostinar
