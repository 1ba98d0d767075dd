#pragma once

// MIDI and transport as the host hands them to an algorithm: a node per
// declared MIDI field, whose buffer holds the packets of the block being
// processed and to which the algorithm may post packets of its own; a
// transport node also answers tempo, meter, position and play state. All of
// it is read and written on the audio thread only and never waits.

#include <cstdint>

#include "platform/aax/aax_types.h"

namespace ostinar {

struct AAX_CMidiPacket {
    std::uint32_t mTimestamp;  // frame offset within the block
    std::uint32_t mLength;     // MIDI bytes in mData
    std::uint8_t mData[4];
    bool mIsImmediate;  // played live rather than from the timeline
};

struct AAX_CMidiStream {
    std::uint32_t mBufferSize;  // packets in mBuffer
    AAX_CMidiPacket* mBuffer;
};

// Ticks are counted at kAAXTicksPerQuarter to the quarter note.
inline constexpr double kAAXTicksPerQuarter = 960000.0;

class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
    virtual AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const = 0;
    virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sample) const = 0;
};

class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    // The packets of this block; never null.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    // Null for a node that is no transport node.
    virtual AAX_ITransport* GetTransport() = 0;
};

}  // namespace ostinar
