#pragma once
// The AAX transport as both hosted formats need it: play state, tempo,
// meter and position in quarters and samples, read once per block on the
// audio thread. Each format copies it into its own time record.

#include <cstdint>

#include "platform/aax/aax_midi.h"
#include "plugshell/algorithm_context.h"

namespace ostinar {

struct TransportReading {
    bool playing = false;
    double tempo = 0.0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    double quarters = 0.0;
    std::int64_t samples = 0;
};

// False (and `out` untouched) when the host gave no transport.
inline bool ReadTransport(const Plugshell_AlgorithmContext& context, TransportReading& out) {
    AAX_ITransport* transport =
        context.mTransportNode == nullptr ? nullptr : context.mTransportNode->GetTransport();
    if (transport == nullptr) return false;
    transport->IsTransportPlaying(&out.playing);
    transport->GetCurrentTempo(&out.tempo);
    transport->GetCurrentMeter(&out.numerator, &out.denominator);
    std::int64_t ticks = 0;
    transport->GetCurrentTickPosition(&ticks);
    out.quarters = static_cast<double>(ticks) / kAAXTicksPerQuarter;
    transport->GetCurrentNativeSampleLocation(&out.samples);
    return true;
}

}  // namespace ostinar
