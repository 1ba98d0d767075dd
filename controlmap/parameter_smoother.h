#pragma once
// Controller values do not set parameters at once: each becomes the target of
// a tracked parameter, and every tick (once per engine block) moves each
// active parameter one one-pole step towards its target and hands the new
// value to the plug-in. Far from the target the step is fast (1 ms at 44.1 kHz
// steps), within 0.05 of it slow (8 ms), and within 0.005 the value snaps to
// the target and the parameter goes idle. The coefficients follow neither the
// host's sample rate nor the block rate.
//
// A newly tracked parameter has no value of its own yet: its first tick reads
// the parameter's present value from the handler and glides from there, so
// the first controller value does not drop the parameter to 0 first.
//
// No lock of its own: callers hold the control-map state lock around every
// call. Tracking allocates; setTarget and tick never do.

#include <utility>
#include <vector>

#include "controlmap/control_map_handler.h"

namespace ostinar {

class ControlMap;

struct SmoothedValue {
    bool active = false;
    float target = 0.0f;
    float current = 0.0f;
    // False until the first tick has read the parameter's present value.
    bool started = false;
};

// One step of current towards target.
float smoothStep(float target, float current);

class ParameterSmoother {
public:
    // Tracks param (inactive) unless it is tracked already.
    void add(ParameterId param);
    void remove(ParameterId param);
    // Forgets every parameter and tracks those the map ties; a null map leaves
    // the smoother alone.
    void resetFrom(const ControlMap* map);
    // Tracks exactly the map's parameters, keeping the glides of those it
    // tracked already; a null map leaves the smoother alone.
    void follow(const ControlMap* map);
    // A new target for a tracked parameter; nothing for any other.
    void setTarget(ParameterId param, float value);
    // One step for every active parameter, in ascending id order; each new
    // value goes to handler (when given).
    void tick(ControlMapHandler* handler);

    bool isTracked(ParameterId param) const { return state(param) != nullptr; }
    // The tracked parameter's state, null for any other.
    const SmoothedValue* state(ParameterId param) const;
    std::size_t size() const { return values_.size(); }

private:
    SmoothedValue* find(ParameterId param);
    // Sorted by id: ticks walk it in order, look-ups bisect it.
    std::vector<std::pair<ParameterId, SmoothedValue>> values_;
};

}  // namespace ostinar
