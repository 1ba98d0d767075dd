#pragma once
// Frequency shifter: per voice, the band-limited input split into two signals 90 degrees apart
// (engine/dsp/quadrature_split.h) and multiplied by a quadrature oscillator at the shift frequency:
//
//   A = I cos + Q sin   (input shifted up)     B = I cos - Q sin   (shifted down)
//   M = (1 - mix) A + mix B
//
// The shift target comes from the base frequency and the summed FM inputs t under one of six
// ranges: 0 none, 1 base x 1024^t, 2..5 base + 5 t, 50 t, 500 t, 5000 t Hz (held within +/-5000 Hz;
// t = 0 gives the base). Base and shift glide (60 microseconds) per voice, so each voice keeps its
// own shift; base and shift snap onto their targets once within a millihertz, so a shift of 0 is
// reached exactly (the oscillator then stands still, A = B = I). Non-finite FM values count as 0.
#include <cstdint>

#include "engine/dsp/quadrature_split.h"
#include "engine/dsp/range_table.h"
#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct BodeShifterSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voiceCount = 0;
    RangeTable sineTable;
    float baseFrequency = 0;
    int32_t range = 0;
    float mix = 0;  // crossfade of output M from A (0) to B (1)
    float fmAmount1 = 0;
    float fmAmount2 = 0;
    float fmAmount3 = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
};

// Module-local codes of BodeShifterModule::handleMessage.
enum BodeShifterLocalCode : int32_t {
    kBodeCodeSettings = 34,    // baseFrequency, range, mix
    kBodeCodeVoiceCount = 35,  // voiceCount
    kBodeCodeVoiceState = 36,  // voice, voiceState
    kBodeCodeFmAmounts = 37,   // fmAmount1..3
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kBodeShifterOutputSelectors[3] = {5, 6, 7};
inline constexpr int32_t kBodeShifterInputSlots[4] = {1, 2, 3, 4};

class BodeShifterModule : public SelectorJacks<3, 4, kBodeShifterOutputSelectors, kBodeShifterInputSlots> {
public:
    static constexpr int32_t kPortA = 5, kPortB = 6, kPortM = 7;
    static constexpr int32_t kSlotAudio = 1, kSlotFm1 = 2, kSlotFm2 = 3, kSlotFm3 = 4;
    static constexpr int32_t kInitCode = kBodeCodeVoiceCount;
    static constexpr int32_t kFmInputs = 3;
    static constexpr float kMaxShiftHz = 5000.0f;
    static constexpr float kGlideTimeSeconds = 0.6e-4f;
    static constexpr float kShiftSnapHz = 1e-3f;
    static constexpr float kInitialBaseHz = 100.0f;
    static constexpr float kInputLimit = 1.0e6f;

    BodeShifterModule() = default;
    ~BodeShifterModule() { freeBuffers(); }
    BodeShifterModule(const BodeShifterModule&) = delete;
    BodeShifterModule& operator=(const BodeShifterModule&) = delete;

    int32_t init(const BodeShifterSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const BodeShifterSettings& s, int32_t localCode);
    // Letting go of the last output zeroes every voice's buffers at once: the render stops
    // calling process while nothing is taken, and the next cable must not start from the
    // history of the last one.
    void releaseOutput(int32_t selector, int32_t voice);

    float shift(int32_t voice) const { return shift_[voice]; }

private:
    float shiftTarget(int32_t v, float t) const;
    float glideOnto(float value, float target) const;
    void glideShift(int32_t v, float t);
    void splitVoices();
    void runVoice(int32_t v);

    float sampleRate_ = 0;
    float glideCoef_ = 0;
    RangeTable sine_;
    RangeTable ownSine_;  // built when init gets no engine table
    int32_t range_ = 1;
    float mix_ = 0.5f;
    float baseTarget_ = kInitialBaseHz;
    float fmAmount_[kFmInputs] = {1.0f, 1.0f, 1.0f};
    float fmSum_[kBlockSize] = {};
    QuadratureSplitLanes split_;
    // This block's I and Q of every running voice, lane by lane, a chunk of kLaneChunk samples each.
    static constexpr int kChunks = (kBlockSize + kLaneChunk - 1) / kLaneChunk;
    alignas(64) LaneBlock splitI_[kChunks];
    alignas(64) LaneBlock splitQ_[kChunks];
    float phaseI_[kVoiceSlots] = {};
    float phaseQ_[kVoiceSlots] = {};
    float base_[kVoiceSlots] = {};
    float shift_[kVoiceSlots] = {};
    float increment_[kVoiceSlots] = {};
    int32_t running_[kVoiceSlots] = {};
};

}  // namespace ostinar
