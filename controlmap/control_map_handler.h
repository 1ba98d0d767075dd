#pragma once
// How smoothed control-map values reach the plug-in: straight into its
// setParameter, so the host is not told of them as automation. The smoother
// also reads a parameter's present value once, when a newly tracked parameter
// receives its first value, so that the glide starts where the parameter is.

#include "plugin/params/parameter_ids.h"

namespace ostinar {

class ControlMapHandler {
public:
    virtual ~ControlMapHandler() = default;
    virtual void setMappedParameter(ParameterId id, float value) = 0;
    virtual float getMappedParameter(ParameterId id) = 0;
};

}  // namespace ostinar
