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

#include "engine/dsp/envelope_lanes.h"
#include "engine/engine_constants.h"

namespace ostinar {

// Release or over: what the voice allocator looks for when it steals a voice.
constexpr bool isReleaseStage(std::int32_t s) { return s == kStageRelease || s == kStageFinished; }
// The voice's envelope is over (or never ran).
constexpr bool isRestingStage(std::int32_t s) { return s == kStageFinished || s == kStageIdle; }

// Module-local command codes.
inline constexpr std::int32_t kEnvelopeCodeVoiceCount = 52;    // voiceCount <- settings.voiceCount
inline constexpr std::int32_t kEnvelopeCodeSilenceVoice = 53;  // idle settings.voice
inline constexpr std::int32_t kEnvelopeCodeSettings = 54;      // times, levels, loop, retrigger
inline constexpr std::int32_t kEnvelopeCodeReleaseHold = 55;   // releaseHold <- settings.releaseHold

// envelopeKind values.
inline constexpr std::int32_t kEnvelopeKindAux = 1;
inline constexpr std::int32_t kEnvelopeKindVca = 2;

// The cells of one settings command (local code 54).
struct EnvelopeShape {
    float attackTime = 0.0f;   // ms
    float slopeTime = 0.0f;    // ms
    float decayTime = 0.0f;    // ms
    float releaseTime = 0.0f;  // ms
    float slopeLevel = 1.0f;   // exactly 1.0 skips the slope segment
    float sustainLevel = 1.0f;
    std::int32_t loop = 0;       // non-zero: loop mode
    std::int32_t retrigger = 0;  // non-zero: hard restart
};

// What the envelope module reads from a voice's trigger source for one block.
// `bound` is 0 when nothing of trigger kind is patched into that voice's input
// (the voice is then left alone); gate and retrigger are the gate record's cells.
// No member initialisers: the module's array of 32 for a block is then not cleared before it
// fills the slots that run; `EnvelopeGateInput{}` is still all zeros.
struct EnvelopeGateInput {
    std::int32_t bound;
    std::int32_t gate;
    std::int32_t retrigger;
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

    // Preparation: every voice Idle at 0, times instantaneous until the first
    // settings command.
    void init(std::int32_t voiceCount, std::int32_t blockSize, std::int32_t history,
              std::int32_t envelopeKind, float sampleRate);

    // The same from the envelopes' settings block (cells voiceCount, blockSize,
    // history, envelopeKind).
    template <typename Settings>
    void init(const Settings& s, float sampleRate) {
        init(s.voiceCount, s.blockSize, s.history, s.envelopeKind, sampleRate);
    }

    // Recomputes every rate-dependent coefficient from the stored times, so the
    // envelope keeps its times in milliseconds at any rate.
    void setSampleRate(float sampleRate);

    // Local codes 52..55 read from the envelopes' settings block; any other code
    // does nothing. Always returns 0.
    template <typename Settings>
    std::int32_t handleMessage(const Settings& s, std::int32_t code) {
        switch (code) {
            case kEnvelopeCodeVoiceCount:
                setVoiceCount(s.voiceCount);
                break;
            case kEnvelopeCodeSilenceVoice:
                silenceVoice(s.voice);
                break;
            case kEnvelopeCodeSettings:
                setShape(EnvelopeShape{s.attackTime, s.slopeTime, s.decayTime, s.releaseTime, s.slopeLevel,
                                       s.sustainLevel, s.loop, s.retrigger});
                break;
            case kEnvelopeCodeReleaseHold:
                setReleaseHold(s.releaseHold);
                break;
            default:
                break;
        }
        return 0;
    }

    // Code 52: at most 32 (negative counts as 0).
    void setVoiceCount(std::int32_t n);
    // Code 54: times below their floors run at the floor; a level that is not a
    // finite number keeps the previous one.
    void setShape(const EnvelopeShape& shape);
    // Code 55: this envelope's release hold.
    void setReleaseHold(std::int32_t hold) { releaseHold_ = hold; }

    // Idles one voice slot (0..31, out-of-range values clamp to that range, not to
    // the voice count, so voices above a reduced count can still be silenced).
    // gateSeen is taken as the gate level already seen, so that a gate still on
    // at that moment does not start the voice again at the next block; 0 makes any
    // open gate start it.
    void silenceVoice(int voice, std::int32_t gateSeen = 0);

    // One block. gates and buffers are arrays of kVoiceSlots; buffers[v]
    // points at the start of voice v's buffer of bufferLength() floats (history
    // first, then the block). Only the slots that run are read or written.
    void process(const EnvelopeGateInput* gates, float* const* buffers);

    // What an envelope nobody listens to does once: zero the whole buffers of the
    // slots below the voice count and idle them.
    void silenceOutputs(float* const* buffers);

    // Voice slots that process() visits: the voice count, or more while voices
    // above a reduced count are still finishing their envelopes.
    int runningVoiceCount() const;

    std::int32_t stage(int voice) const { return stage_[slot(voice)]; }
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
    // Voices whose block is one steady segment, run side by side once every voice is seen.
    struct SteadyRun {
        EnvelopeLaneRun lanes;
        int voice[kVoiceSlots];  // the first lanes.count
    };
    struct SteadyRuns {
        SteadyRun sustain, decay, release;
    };
    bool queueSteady(int v, float* buffer, SteadyRuns& runs);
    void runSteady(SteadyRuns& runs);

    static int slot(int voice) { return voice < 0 ? 0 : (voice >= kVoiceSlots ? kVoiceSlots - 1 : voice); }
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

    std::array<std::int32_t, kVoiceSlots> stage_{};
    std::array<std::int32_t, kVoiceSlots> age_{};
    std::array<std::int32_t, kVoiceSlots> releaseAge_{};
    std::array<std::int32_t, kVoiceSlots> loopActive_{};
    std::array<std::int32_t, kVoiceSlots> lastGate_{};
    std::array<float, kVoiceSlots> peak_{};
    std::array<float, kVoiceSlots> lastValue_{};
};

}  // namespace ostinar
