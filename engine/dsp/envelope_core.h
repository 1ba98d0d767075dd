#pragma once
// Envelope generator kernel: one envelope per voice slot, built from exponential
// one-pole segments (optional fast discharge, attack, optional slope, decay,
// sustain, release), with a loop mode, a hard-restart mode and a release hold.
//
//   x <- x + (target - x) * coef,   coef = 1 - e^(-1 / (t * samplesPerMs))
//
// so a segment of time constant t ms covers 63% of its way in t ms. Transitions
// are tested after every sample and take effect from the next one, so a short
// envelope can pass attack, slope and decay inside one block.
//
// The kernel knows nothing of ports, cables or the engine record: the envelope
// module resolves each voice's trigger source into an EnvelopeGateInput per
// block, owns the output buffers (history in front of the block) and hands both
// to process(). All state lives in fixed 32-slot arrays; nothing allocates.
#include <array>
#include <cstdint>

namespace ostinar {

inline constexpr int kEnvelopeVoiceSlots = 32;

// Stage of one voice's envelope. The numbers are compared by the voice logic and
// the render, so they are part of the interface.
enum class EnvelopeStage : std::int32_t {
    Discharge = 65,  // hard restart: fall to 0 for one block before the attack
    Attack = 66,     // rise toward the voice's peak
    Decay = 67,      // fall toward the sustain level
    Sustain = 68,    // hold at the sustain level
    Release = 70,    // fall toward 0 after the gate closed
    Finished = 72,   // release ended
    Idle = 73,       // never started or silenced
    Slope = 74,      // fall from the peak toward the slope level
};

// Release or over: what the voice allocator looks for when it steals a voice.
constexpr bool isReleaseStage(EnvelopeStage s) {
    return s == EnvelopeStage::Release || s == EnvelopeStage::Finished;
}
// The voice's envelope is over (or never ran).
constexpr bool isRestingStage(EnvelopeStage s) {
    return s == EnvelopeStage::Finished || s == EnvelopeStage::Idle;
}

// Module-local command codes.
inline constexpr std::int32_t kEnvelopeCodeVoiceCount = 52;   // voiceCount <- settings.voiceCount
inline constexpr std::int32_t kEnvelopeCodeSilenceVoice = 53; // idle settings.voice
inline constexpr std::int32_t kEnvelopeCodeSettings = 54;     // times, levels, loop, retrigger
inline constexpr std::int32_t kEnvelopeCodeReleaseHold = 55;  // releaseHold <- settings.releaseHold

// envelopeKind values.
inline constexpr std::int32_t kEnvelopeKindAux = 1;
inline constexpr std::int32_t kEnvelopeKindVca = 2;

// Settings block of the envelopes: the command dispatcher writes cells here and
// then calls handleMessage with a local code. Cells in their fixed order.
struct EnvelopeSettings {
    std::int32_t voiceCount = 0;    // active voice count (code 52; also read by init)
    std::int32_t blockSize = 0;     // samples per block (init only)
    std::int32_t history = 0;       // history samples in front of each block (init only)
    float attackTime = 0.0f;        // ms
    float slopeTime = 0.0f;         // ms
    float decayTime = 0.0f;         // ms
    float releaseTime = 0.0f;       // ms
    float slopeLevel = 1.0f;        // exactly 1.0 skips the slope segment
    float sustainLevel = 1.0f;
    std::int32_t loop = 0;          // non-zero: loop mode
    std::int32_t voice = 0;         // voice slot for code 53
    std::int32_t retrigger = 0;     // non-zero: hard restart
    std::int32_t envelopeKind = 0;  // kEnvelopeKindVca or kEnvelopeKindAux (init only)
    std::int32_t releaseHold = 0;   // non-zero: released voices hold at sustain (code 55)
};

// What the envelope module reads from a voice's trigger source for one block.
// `bound` is 0 when nothing of trigger kind is patched into that voice's input
// (the voice is then left alone); gate and retrigger are the gate record's cells.
struct EnvelopeGateInput {
    std::int32_t bound = 0;
    std::int32_t gate = 0;
    std::int32_t retrigger = 0;
};

class EnvelopeCore {
public:
    static constexpr float kMinAttackMs = 0.3f;
    static constexpr float kMinSlopeMs = 1.0f;
    static constexpr float kMinDecayMs = 1.0f;
    static constexpr float kMinReleaseMs = 10.0f;
    static constexpr float kDischargeMs = 0.2f;
    static constexpr float kSustainGlideMs = 2.0f;
    static constexpr float kSegmentMargin = 0.001f;
    static constexpr float kReleaseFloor = 0.0001f;
    static constexpr float kMaxPeak = 1.05f;

    // 1 - e^(-1 / (max(timeMs, minMs) * msSamples)); 1.0 (instant) when the rate
    // is not positive. A NaN time counts as the minimum.
    static float timeCoefficient(float timeMs, float minMs, float msSamples);

    EnvelopeCore();

    // Preparation: reads voiceCount, blockSize, history and envelopeKind; every
    // voice Idle at 0, times instantaneous until the first code 54.
    void init(const EnvelopeSettings& settings, float sampleRate);

    // Recomputes every rate-dependent coefficient from the stored times, so the
    // envelope keeps its times in milliseconds at any rate.
    void setSampleRate(float sampleRate);

    // Local codes 52..55; any other code does nothing. Always returns 0.
    std::int32_t handleMessage(const EnvelopeSettings& settings, std::int32_t code);

    // Idles one voice slot (0..31, out-of-range values clamp to that range, not to
    // the voice count, so voices above a reduced count can still be silenced).
    // gateSeen is taken as the gate level already seen, so that a gate still on
    // at that moment does not start the voice again at the next block; 0 makes any
    // open gate start it.
    void silenceVoice(int voice, std::int32_t gateSeen = 0);

    // One block. gates and buffers are arrays of kEnvelopeVoiceSlots; buffers[v]
    // points at the start of voice v's buffer of bufferLength() floats (history
    // first, then the block). Only the slots that run are read or written.
    void process(const EnvelopeGateInput* gates, float* const* buffers);

    // What an envelope nobody listens to does once: zero the whole buffers of the
    // slots below the voice count and idle them.
    void silenceOutputs(float* const* buffers);

    // Voice slots that process() visits: the voice count, or more while voices
    // above a reduced count are still finishing their envelopes.
    int runningVoiceCount() const;

    EnvelopeStage stage(int voice) const { return stage_[slot(voice)]; }
    std::int32_t age(int voice) const { return age_[slot(voice)]; }
    std::int32_t releaseAge(int voice) const { return releaseAge_[slot(voice)]; }
    float lastValue(int voice) const { return lastValue_[slot(voice)]; }
    std::int32_t voiceCount() const { return voiceCount_; }
    std::int32_t blockSize() const { return blockSize_; }
    std::int32_t history() const { return history_; }
    std::int32_t bufferLength() const { return history_ + blockSize_; }
    std::int32_t envelopeKind() const { return envelopeKind_; }
    std::int32_t releaseHold() const { return releaseHold_; }
    float msSamples() const { return msSamples_; }

private:
    static int slot(int voice) {
        return voice < 0 ? 0 : (voice >= kEnvelopeVoiceSlots ? kEnvelopeVoiceSlots - 1 : voice);
    }
    void trigger(int v);
    void recomputeCoefficients();
    void runVoice(int v, float* buffer);
    float startBlock(float* buffer) const;

    float msSamples_ = 44.1f;
    std::int32_t voiceCount_ = 0;
    std::int32_t blockSize_ = 0;
    std::int32_t history_ = 0;
    std::int32_t envelopeKind_ = 0;

    // Stored settings; times are kept so a rate change can recompute from them.
    bool timesSet_ = false;
    float attackTime_ = 0.0f;
    float slopeTime_ = 0.0f;
    float decayTime_ = 0.0f;
    float releaseTime_ = 0.0f;
    float slopeLevel_ = 1.0f;
    float sustainLevel_ = 1.0f;
    std::int32_t loopSetting_ = 0;
    std::int32_t retriggerSetting_ = 0;
    std::int32_t releaseHold_ = 0;

    float attackCoef_ = 1.0f;
    float slopeCoef_ = 1.0f;
    float decayCoef_ = 1.0f;
    float releaseCoef_ = 1.0f;
    float dischargeCoef_ = 1.0f;
    float sustainCoef_ = 1.0f;

    std::array<EnvelopeStage, kEnvelopeVoiceSlots> stage_{};
    std::array<std::int32_t, kEnvelopeVoiceSlots> age_{};
    std::array<std::int32_t, kEnvelopeVoiceSlots> releaseAge_{};
    std::array<std::int32_t, kEnvelopeVoiceSlots> loopActive_{};
    std::array<std::int32_t, kEnvelopeVoiceSlots> lastGate_{};
    std::array<float, kEnvelopeVoiceSlots> peak_{};
    std::array<float, kEnvelopeVoiceSlots> lastValue_{};
};

}  // namespace ostinar
