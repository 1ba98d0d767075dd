#pragma once

// The record the AAX host hands Plugshell's render callback for one
// instance: one pointer per field, the field index being the member's
// position. The description declares each field at that index.

#include <cstddef>
#include <cstdint>

#include "platform/aax/aax_types.h"

namespace ostinar {

class AAX_IMIDINode;
class Plugshell_Parameters;

struct Plugshell_AlgorithmContext {
    std::int32_t* mBypass;                // non-zero: bypassed (the "MasterBypassID" packet)
    float* mSampleRate;                   // hertz
    AAX_IMIDINode* mMidiInNode;           // MIDI input
    AAX_IMIDINode* mMidiOutNode;          // MIDI output
    AAX_IMIDINode* mTransportNode;        // tempo, meter, position, play state
    float** mInputs;                      // kInputChannels channels
    float** mOutputs;                     // kOutputChannels channels
    std::int32_t* mBufferSize;            // samples in this block
    Plugshell_Parameters** mPrivateData;  // the instance's parameters object
};

enum Plugshell_Field : AAX_CFieldIndex {
    kFieldBypass = offsetof(Plugshell_AlgorithmContext, mBypass) / sizeof(void*),
    kFieldSampleRate = offsetof(Plugshell_AlgorithmContext, mSampleRate) / sizeof(void*),
    kFieldMidiIn = offsetof(Plugshell_AlgorithmContext, mMidiInNode) / sizeof(void*),
    kFieldMidiOut = offsetof(Plugshell_AlgorithmContext, mMidiOutNode) / sizeof(void*),
    kFieldTransport = offsetof(Plugshell_AlgorithmContext, mTransportNode) / sizeof(void*),
    kFieldInputs = offsetof(Plugshell_AlgorithmContext, mInputs) / sizeof(void*),
    kFieldOutputs = offsetof(Plugshell_AlgorithmContext, mOutputs) / sizeof(void*),
    kFieldBufferSize = offsetof(Plugshell_AlgorithmContext, mBufferSize) / sizeof(void*),
    kFieldPrivateData = offsetof(Plugshell_AlgorithmContext, mPrivateData) / sizeof(void*),
};
static_assert(kFieldBypass == 0 && kFieldSampleRate == 1 && kFieldMidiIn == 2 && kFieldMidiOut == 3 &&
              kFieldTransport == 4 && kFieldInputs == 5 && kFieldOutputs == 6 && kFieldBufferSize == 7 &&
              kFieldPrivateData == 8);

// Main stereo in; main stereo out followed by sixteen stereo stems.
inline constexpr int kInputChannels = 2;
inline constexpr int kOutputStems = 16;
inline constexpr int kOutputChannels = 2 + 2 * kOutputStems;

}  // namespace ostinar
