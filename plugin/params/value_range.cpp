#include "plugin/params/value_range.h"

#include <cmath>

#include "engine/engine_constants.h"
#include "plugin/params/default_patch.h"

namespace ostinar {
namespace {

// How many choices an id holding a choice has; 0 for a normalised id.
int choiceCount(ParameterId id) noexcept {
    if (isCableParameter(id)) return kOutputJackCount;
    if (id >= kFirstRackSlotId && id < kFirstRackSlotId + 4) return kRack2UModuleCount;
    if (id >= kFirstRackSlotId + 4 && id <= kLastRackSlotId) return kRack1UModuleCount;
    return 0;
}

// Whether a number names one of an id's choices as its reader reads it: the router takes a cable
// from 0 up and nothing below; a rack truncates its value toward zero, so anything above -1 names a
// module.
bool namesChoice(ParameterId id, float value, int count) noexcept {
    const bool fromZero = isCableParameter(id);
    return (fromZero ? value >= 0.0f : value > -1.0f) && value < static_cast<float>(count);
}

}  // namespace

float heldParameterValue(ParameterId id, float value) noexcept {
    if (!isStoredParameter(id)) return value;
    if (!std::isfinite(value)) return defaultParameterValue(id);
    if (const int count = choiceCount(id); count > 0)
        return namesChoice(id, value, count) ? value : kNoChoiceValue;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

}  // namespace ostinar
