#pragma once
// Voltage-controlled filter: per voice, the audio input through one of twelve responses chosen per
// voice by its type code (engine/dsp/biquad_design.h):
//   - the Biquad family (4..11): bell, high-pass, low-pass, band-pass, shelves, notch, bypass,
//     designed once per block and glided toward per sample (0.1 % a sample), the voices run side
//     by side (engine/dsp/biquad_lanes.h);
//   - the Zorm family (12..15): the ladder low-pass at twice the rate (engine/dsp/zorm_ladder.h) and
//     the one-pole high-pass, band-pass and band-reject models (engine/dsp/zorm_sections.h),
//     driven from filter_zorm.cpp.
// The cutoff arrives from the render once per block and voice; three FM inputs move it by 512^cv
// (nine octaves a unit, cv held to +/-3 by the table), the RM input moves the Biquad resonance (or
// the Zorm band width). A slow logistic-map drift wanders the Biquad cutoff.
//
// The audio input is read through a window 40 samples long, so the output lags the input by 40
// samples. Voices that do not run keep their last block; a voice is set up afresh (memories zeroed,
// coefficients started at their targets) when its type or family changes or it was skipped.
#include <cstdint>

#include "engine/dsp/biquad.h"
#include "engine/dsp/biquad_design.h"
#include "engine/dsp/biquad_lanes.h"
#include "engine/dsp/range_table.h"
#include "engine/dsp/zorm_ladder.h"
#include "engine/dsp/zorm_sections.h"
#include "engine/modules/module_jacks.h"

namespace ostinar {

// Module-local command codes.
inline constexpr int32_t kFilterCodePitch = 3;       // cutoff, resonance, width, type, gain of settings.voice
inline constexpr int32_t kFilterCodeVoiceState = 4;  // voiceState of settings.voice
inline constexpr int32_t kFilterCodeAmounts = 5;     // FM and RM amounts
inline constexpr int32_t kFilterCodeVoiceCount = 6;  // voiceCount
inline constexpr int32_t kFilterCodeEveryVoice = 9;  // run every active voice each block
inline constexpr int32_t kFilterCodeSoundingVoices = 10;  // run only sounding voices
inline constexpr int32_t kFilterCodeDrift = 11;           // driftRate, driftDepth

// Engine-owned, shared by the four filters; filled before each handleMessage.
struct FilterSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float cutoff = 0;     // Hz
    float resonance = 0;  // 0..20
    float width = 0;      // Zorm band width: the raw resonance parameter 0..1
    int32_t type = 0;     // FilterType
    float gainDb = 0;
    float fmAmount1 = 0, fmAmount2 = 0, fmAmount3 = 0, spareAmount = 0, rmAmount = 0;
    float driftRate = 0;
    float driftDepth = 0;
    // Read by init only: the engine's shared tables (a table without data makes the module build its own).
    RangeTable exp512Table, exp8Table, exp10Table, tangentTable, sineTable;
};

class FilterModule {
public:
    static constexpr int32_t kFm1Slot = 13, kFm2Slot = 14, kFm3Slot = 15, kRmSlot = 16, kAudioSlot = 17;
    static constexpr int32_t kInitialType = static_cast<int32_t>(FilterType::LowPass);
    // Samples by which the output lags the audio input.
    static constexpr int32_t kLookback = 40;

    FilterModule() = default;
    FilterModule(const FilterModule&) = delete;
    FilterModule& operator=(const FilterModule&) = delete;
    ~FilterModule() { freeBuffers(); }

    int32_t init(const FilterSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const FilterSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t voice);
    void releaseOutput(int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void bindAudioInput(const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    const SignalPort& port(int32_t voice) const { return out_.ports[0][voice]; }
    const SignalPort* input(int32_t slot, int32_t voice) const { return in_.slots[slot - kFm1Slot][voice]; }

private:
    // Rows of the input bank.
    static constexpr int kFm1 = 0, kFm2 = 1, kFm3 = 2, kRm = 3, kAudio = 4;
    static constexpr int32_t kFamilyZorm = 1, kFamilyBiquad = 2;
    static constexpr float kMinCutoffHz = 30.0f;
    static constexpr float kKickAboveQ = 3.99f;

    int32_t buildOwnTables(const FilterSettings& config);
    void setRate(float sr);
    void runVoice(int32_t v);
    void fillWindow(int32_t v);
    void sumModulation(int32_t v, int32_t needed);
    double nextChaos();
    void stepDrift();
    void runBiquad(int32_t v);
    void runQueuedBiquads();
    BiquadRate biquadRate() const { return BiquadRate{sampleRate_, samplePeriod_, tangent_}; }
    // Zorm family (filter_zorm.cpp).
    void runZorm(int32_t v);
    void setUpZorm(int32_t v);
    void injectKick(int32_t v);
    void queueLadder(int32_t v);
    void runQueuedLadders();
    void runZormHighPass(int32_t v);
    // Band-pass and band-reject voices: set up in the voice loop, run side by side after it.
    struct ZormBandVoice {
        int32_t v = 0;
        bool reject = false;
        bool perSample = false;  // the edges glide sample by sample
        const SignalPort* rm = nullptr;
        const float* cv = nullptr;
        const float* in = nullptr;
        float* out = nullptr;
        float base = 0, narrowStatic = 0, wideStatic = 0, lower = 0, upper = 0;
        ZormHighPassPole pole;
        double q = 0;
        ZormSectionMemory m;
    };
    void queueBand(int32_t v, bool reject);
    void bandTargets(const ZormBandVoice& b, int32_t i, float& lowerTarget, float& upperTarget) const;
    void runQueuedBands();
    ZormSectionLimits sectionLimits() const {
        return ZormSectionLimits{maxCutoff_, maxCutoffInverse_, samplePeriod_};
    }
    // hz held to 30 .. hi, NaN to 30.
    static float limitCutoff(float hz, float hi) {
        return hz > hi ? hi : (hz < kMinCutoffHz || hz != hz ? kMinCutoffHz : hz);
    }
    // Blocks of kick noise for the ladder: three periods of the cutoff, plus a tenth of a block.
    float kickBlocks(int32_t v) const;
    // Replaces non-finite output samples by 0; true when there were any.
    bool scrubNonFinite(int32_t v);

    float* window(int32_t v) const { return windows_ + v * windowLength_; }
    float* cv(int32_t v) const { return cv_ + v * blockSize_; }
    const float* audioIn(int32_t v) const { return window(v) + 1; }
    float* audioOut(int32_t v) { return out_.samples(0, v); }

    OutputBank<1> out_;
    InputBank<5> in_;
    VoiceStates voices_;

    float sampleRate_ = 0, msSamples_ = 0, samplePeriod_ = 0;
    int32_t blockSize_ = kBlockSize;
    float blockPeriod_ = 0;
    float maxCutoff_ = 0, maxCutoffInverse_ = 0;
    float zormLimit_ = 1.0f;
    float sampleSmoothing_ = 0;
    int32_t windowLength_ = 0;
    int32_t allVoices_ = 0;

    // Per-voice memories: Biquad x1 x2 / y1 y2, or the Zorm high-pass inputs / outputs.
    float stateA_[4][kVoiceSlots] = {};
    float stateB_[4][kVoiceSlots] = {};
    double lowPassState_[4][kVoiceSlots] = {};
    ZormLadderState ladder_;
    BiquadCoefficients current_[kVoiceSlots];
    BiquadCoefficients target_[kVoiceSlots];
    ZormHighPassPole highPassPole_[kVoiceSlots];
    double lowPassPole_[kVoiceSlots] = {};

    float baseQ_[kVoiceSlots] = {};
    float smoothedCutoff_[kVoiceSlots] = {};
    float blockQ_[kVoiceSlots] = {};
    int32_t type_[kVoiceSlots] = {};
    int32_t lastType_[kVoiceSlots] = {};
    int32_t family_[kVoiceSlots] = {};
    int32_t lastFamily_[kVoiceSlots] = {};
    float baseCutoff_[kVoiceSlots] = {};
    float targetCutoff_[kVoiceSlots] = {};
    float lowerCutoff_[kVoiceSlots] = {};
    float upperCutoff_[kVoiceSlots] = {};
    float gainDb_[kVoiceSlots] = {};
    float kick_[kVoiceSlots] = {};
    float kickPeriod_[kVoiceSlots] = {};
    int32_t runState_[kVoiceSlots] = {};
    int32_t cvStatic_[kVoiceSlots] = {};
    float width_ = 0;
    float fmAmount_[3] = {1, 1, 1};
    float rmAmount_ = 1;

    float driftRate_ = 0, driftDepth_ = 0;
    double chaos_ = 0, chaosRate_ = 0;
    float drift_ = 0;

    float* windows_ = nullptr;  // per voice: w[0] previous sample, then 40 + blockSize samples
    float* cv_ = nullptr;       // per voice: the summed FM of the block

    // Biquad voices of the block, designed and run side by side after the voice loop.
    FilterBiquadRequest biquadDesign_[kVoiceSlots];
    BiquadLaneVoice biquadQueue_[kVoiceSlots];
    BiquadMemory biquadMemory_[kVoiceSlots];
    int32_t biquadSlot_[kVoiceSlots] = {};
    int32_t biquadCount_ = 0;

    ZormLadderVoice ladderQueue_[kVoiceSlots];
    int32_t ladderCount_ = 0;
    ZormBandVoice bandQueue_[kVoiceSlots];
    int32_t bandCount_ = 0;
    float saturation_[kZormSaturationSize] = {};

    ScaledRangeLookup exp512_, exp8_, tangent_;
    RangeTable ownExp512_, ownExp8_, ownTangent_;
};

}  // namespace ostinar
