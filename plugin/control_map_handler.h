#pragma once
// How smoothed control-map values reach the plug-in: straight into its
// setParameter, so the host is not told of them as automation.

#include "plugin/params/parameter_ids.h"

namespace ostinar {

class ControlMapHandler {
public:
    virtual ~ControlMapHandler() = default;
    virtual void setMappedParameter(ParameterId id, float value) = 0;
};

}  // namespace ostinar
