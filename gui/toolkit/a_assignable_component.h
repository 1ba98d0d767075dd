// The base of every widget that may be given a MIDI controller: knobs,
// sliders, switches, the joystick, displays and jacks.
#pragma once

#include "gui/toolkit/a_component.h"

namespace ostinar {

class AAssignableComponent : public AComponent {
public:
    explicit AAssignableComponent(bool assignable) : assignable(assignable) {}

    // A learn window opened from the press: the release is not a click.
    void markMoved() { moved = true; }

protected:
    bool assignable;
    // A press became a drag or a double click.
    bool moved = false;
};

}  // namespace ostinar
