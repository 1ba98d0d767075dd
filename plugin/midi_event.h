#pragma once
// One MIDI event as the host handed it: the three bytes and its frame offset
// in the host block it came with.

#include <cstdint>

namespace ostinar {

struct MidiEvent {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t deltaFrames = 0;
};

}  // namespace ostinar
