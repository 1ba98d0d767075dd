/*
 * Glides controller values towards their targets. The tracked parameters live in one vector sorted
 * by id, which the map fills through resetFrom or follow; setTarget then wakes an entry, and tick
 * steps it until it lands and goes idle. A parameter has to be tracked before a target reaches it.
 */
#include "controlmap/parameter_smoother.h"

#include <algorithm>
#include <cmath>

#include "controlmap/control_map.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

constexpr float kFastDistance = 0.05f;  // above it the fast step, at or below it the slow one
constexpr float kSnapDistance = 0.005f;

// Compares an entry with a bare id, so lower_bound can search without building a SmoothedValue.
auto byId = [](const std::pair<ParameterId, SmoothedValue>& entry, ParameterId id) {
    return entry.first < id;
};

}  // namespace

float smoothStep(float target, float current) {
    const float difference = target - current;
    // A distance of exactly 0.05 already takes the slow step.
    const float k =
        std::fabs(difference) > kFastDistance ? smoothingFastCoefficient : smoothingSlowCoefficient;
    return current + k * difference;
}

void ParameterSmoother::add(ParameterId param) {
    const auto at = std::lower_bound(values_.begin(), values_.end(), param, byId);
    if (at != values_.end() && at->first == param) return;
    // Inserting at the lower bound keeps the ids sorted and unique.
    values_.insert(at, {param, SmoothedValue{}});
}

void ParameterSmoother::remove(ParameterId param) {
    const auto at = std::lower_bound(values_.begin(), values_.end(), param, byId);
    if (at != values_.end() && at->first == param) values_.erase(at);
}

void ParameterSmoother::resetFrom(const ControlMap* map) {
    if (map == nullptr) return;
    values_.clear();
    for (ParameterId param : map->parameters()) add(param);
}

void ParameterSmoother::follow(const ControlMap* map) {
    if (map == nullptr) return;
    const std::vector<int> params = map->parameters();
    values_.erase(std::remove_if(values_.begin(), values_.end(),
                                 [&](const auto& entry) {
                                     // The binary search relies on the map listing its parameters
                                     // in ascending order.
                                     return !std::binary_search(params.begin(), params.end(), entry.first);
                                 }),
                  values_.end());
    for (ParameterId param : params) add(param);
}

const SmoothedValue* ParameterSmoother::state(ParameterId param) const {
    const auto at = std::lower_bound(values_.begin(), values_.end(), param, byId);
    return at != values_.end() && at->first == param ? &at->second : nullptr;
}

// The cast is sound because find is a non-const method, so the entry itself is not const.
SmoothedValue* ParameterSmoother::find(ParameterId param) { return const_cast<SmoothedValue*>(state(param)); }

void ParameterSmoother::setTarget(ParameterId param, float value) {
    if (SmoothedValue* v = find(param)) {
        v->target = value;
        v->active = true;
    }
}

void ParameterSmoother::tick(ControlMapHandler* handler) {
    for (auto& [param, v] : values_) {
        if (!v.active) continue;
        if (!v.started) {
            if (handler) v.current = handler->getMappedParameter(param);
            // A NaN or infinite start would carry over into each later step.
            if (!std::isfinite(v.current)) v.current = 0.0f;
            v.started = true;
        }
        const float next = smoothStep(v.target, v.current);
        // With target 0.5, a next value of 0.496 is 0.004 away, so current becomes exactly 0.5 and
        // this last value still goes to the handler below.
        if (std::fabs(next - v.target) >= kSnapDistance) {
            v.current = next;
        } else {
            v.current = v.target;
            v.active = false;
        }
        if (handler) handler->setMappedParameter(param, v.current);
    }
}

}  // namespace ostinar
