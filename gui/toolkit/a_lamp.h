// An indicator lamp: shows one frame of a switch strip, 0 being off. Its
// owner lights it (the front panel, for example, while a jack has a cable),
// or it polls the plug-in at every idle. A lamp switched on stays lit for at
// least kHoldMs, however soon it is switched off: the first idle after the
// hold puts it out.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/a_component.h"

namespace ostinar {

class InstrumentInterface;
struct SwitchStyle;

class ALamp : public AComponent {
public:
    static constexpr int64_t kHoldMs = 100;

    // Lit by its owner.
    explicit ALamp(SwitchStyle* style);
    // Reads its state from the plug-in at every idle.
    ALamp(SwitchStyle* style, InstrumentInterface* source, int sourceId);

    void setLit(int state);
    int getLit() const { return lit; }
    void setStyle(SwitchStyle* style);
    // The strip frame shown.
    int shownFrame() const;

    void draw(CDrawContext* context, int x, int y) override;
    void idle() override;

protected:
    virtual int64_t now() const;

private:
    SwitchStyle* style;
    InstrumentInterface* source = nullptr;
    int sourceId = 0;
    int lit = 0;
    int64_t holdUntil = 0;
    bool pendingOff = false;
};

}  // namespace ostinar
