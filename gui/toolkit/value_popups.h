// The small windows that show a control's name and current value beside it:
// one or two parameters for a knob, coarse and fine tune for a double knob.
// Texts are asked of the instrument when drawn.
#pragma once

#include <string>

#include "gui/toolkit/a_window.h"

namespace ostinar {

class AControlPopup : public AWindow {
public:
    static constexpr int kWidth = 192;
    static constexpr int kHeightOne = 30;
    static constexpr int kHeightTwo = 43;

    AControlPopup(InstrumentInterface* instrument, int parameterId, int secondParameterId);

    void draw(CDrawContext* context, int x, int y) override;

private:
    InstrumentInterface* instrument;
    int parameterId;
    int secondParameterId;
};

class AOscFreqPopup : public AWindow {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 43;

    // `name` is the owning knob's and lives as long as it.
    AOscFreqPopup(const std::string* name, InstrumentInterface* instrument, int coarseId, int fineId);

    void draw(CDrawContext* context, int x, int y) override;

private:
    const std::string* name;
    InstrumentInterface* instrument;
    int coarseId;
    int fineId;
};

}  // namespace ostinar
