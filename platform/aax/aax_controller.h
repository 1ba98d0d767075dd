#pragma once

// What the host offers an effect's parameters object once it is
// initialised: a change request for a parameter, which the host records and
// answers later with UpdateParameterNormalizedValue; the touch and release
// around a user's edit of a parameter, between which a host in touch mode
// writes the changes as automation; and the packets that carry parameter
// values into the algorithm's context fields. All may be called from any
// thread, the audio thread included, and never wait.

#include <cstdint>

#include "platform/aax/aax_types.h"

namespace ostinar {

class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
    // The rate the instance runs at, in hertz.
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
};

}  // namespace ostinar
