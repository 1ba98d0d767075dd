#pragma once
// Per-voice core of an audio oscillator: a ramp and a pulse whose jumps are
// band-limited by stored steps, cycle positions for hard sync, a straight-line
// triangle for the lowest range and a table sine.
//
// Phase is kept in integer ticks (1/F of a sample, F the oversampling of the
// step table in use), 64 bits wide so that even the slowest frequency at the
// highest rate stays representable. Each voice renders ahead of the read
// position W into its own rings. An edge is noticed when the ramp crosses its
// threshold but inserted only M samples later: the band-limited step is then
// written on both sides of it and the samples since the edge are rewound and
// rendered again with the new phase. The outputs read at W therefore lag the
// render by the lookahead D.
//
// Analogue-style imperfections come from three logistic maps x <- 4r x (1 - x)
// shared by the voices of one oscillator: the start phase of every voice, a
// shrinking of every edge below 1500 Hz (jitter) and a slow frequency drift.
// Their seeds depend only on the oscillator's index, so every run sounds alike.
//
// The core owns its rings and borrows the sine and 16^x tables. It knows
// nothing of jacks: the owner sums its modulation inputs into the buffers of
// OscillatorCoreInputs and copies the rings out after each block.
//
// Per block the owner does, for every voice it renders: setVoiceControls,
// renderVoice (or renderVoices for all of them at once), readBlock /
// readPositions / pulseHighInBlock for the taken outputs, finishVoiceBlock
// (and clearBehind for a taken sine or low-range triangle); then advanceBlock
// once. A voice it stops rendering after it has run (voice(v).hasRun) goes
// back through resetVoice.

#include <cstdint>
#include <memory>

#include "engine/dsp/range_table.h"
#include "engine/dsp/step_tables.h"
#include "engine/engine_constants.h"

namespace ostinar {

// Which outputs somebody takes; nothing is computed for the others. A ring
// that was not rendered holds silence for up to the lookahead after its output
// is taken again.
struct OscillatorCoreOutputs {
    bool edges = false;     // ramp, pulse, cycle positions, cycle gate or triangle
    bool triangle = false;  // triangle (needs `edges` as well)
    bool sine = false;
    bool positions = true;  // cycle positions (the position ring, for sync inputs; needs `edges`)
    bool ramp = true;       // ramp samples (the ramp ring; needs `edges`)
    bool pulse = true;      // pulse samples (the pulse ring: pulse, pulse-derived triangle, cycle gate)
};

// Modulation for one voice and one block. Buffers are indexed by the sample
// counter of the block, from -historyLength() to blockSize() - 1: the pointer
// stands historyLength() entries into the buffer, and the history must hold the
// previous block's last samples (a rewind reads them again).
struct OscillatorCoreInputs {
    const float* expFm = nullptr;  // exponent x of 16^x (0: no change); null = 0
    const float* linFm = nullptr;  // added frequency in units of 10 kHz; null = 0
    bool fmControlRate = true;     // read only entry 0, once per control update
    float pwm = 0;                 // width offset; the target width is pwm * 0.5 + width
    int64_t* sync = nullptr;       // master's cycle positions (see the position ring); consumed
                                   // events are overwritten with kNoPosition. null = unbound
    float syncPeriod = 0.1f;       // master's period in seconds
};

struct OscillatorVoice {
    double syncPhase = 0;
    int64_t syncTicks = 0;  // ticks from the master's edge to the pending sync's fall
    int ringPosition = 0;
    float frequency = 1.0f;
    float period = 1.0f;
    float width = 0.1f;
    double ramp = 0;
    int64_t position = 0;
    double slope = 0;
    double slopeTick = 0;
    int64_t cycleTicks = 0;  // T
    int64_t highTicks = 0;   // H
    double lowThreshold = 0;
    double highThreshold = 0;
    double highJump = 0;
    float pulse = -0.5f;
    int half = 0;
    int startFlag = 1;
    int hasRun = 0;
    int edgeCount = 0;
    int edgeState = 0;    // 0 none, 1 natural edge counted, 2 sync pending
    int syncCounted = 0;  // the pending edge is placed from syncTicks, not from the master's position
    int widthPending = 0;
    int frequencyPending = 0;
    float baseFrequency = 0;
    float smoothedWidth = 0.1f;
    float widthSetting = 0.1f;
    int syncModeSetting = 0;
    int syncMode = 0;
    int lastEdge = -1;
    float triangleValue = 0;
    float triangleSlope = 0;
    float sinePhase = 0;
    float sineIncrement = 0;
    // Triangle shaping coefficients used by the owner: gain G, leak k, low-pass p.
    float triangleGain = 0;
    float triangleLeak = 0.99f;
    float triangleLowPass = 0;
    // Width and frequency at the last change of G and k; they are worked out
    // once at the end of the render instead of at every gliding sample.
    int shapingDirty = 0;
    float shapingWidth = 0;
    float shapingFrequency = 0;
    // Clears of the ramp and pulse rings still owed since the render last wrote them; a ring
    // nobody writes stays silent and needs none.
    int rampClears = 0;
    int pulseClears = 0;
};

enum class OscillatorRing { Ramp = 0, Pulse = 1, Triangle = 2, Sine = 3 };

class OscillatorCore {
public:
    static constexpr int64_t kNoPosition = -300000;
    static constexpr float kMinFrequencyHz = 0.0107f;
    static constexpr float kMaxFrequencyHz = 20000.0f;
    static constexpr float kMaxWidth = 0.95f;

    OscillatorCore() = default;
    ~OscillatorCore();
    OscillatorCore(const OscillatorCore&) = delete;
    OscillatorCore& operator=(const OscillatorCore&) = delete;

    // Allocates the rings of all 32 voice slots and sets every voice to its
    // reset state. `index` (1..9) seeds the chaos generators. The tables are
    // borrowed and must outlive the core: `sine` holds sin over [0, 2pi) plus
    // one guard entry equal to entry 0, `exp16` 16^x. Returns 0, or 1 when
    // allocation fails.
    int init(int index, double sampleRate, RangeTable sine, RangeTable exp16);
    void freeBuffers();

    // Chooses the step table for the rate; ring size, lookahead and history
    // keep their values from init (the history chosen at 44100 Hz is the
    // largest any table needs).
    void setSampleRate(double sampleRate);

    int blockSize() const { return kBlockSize; }
    int historyLength() const { return historyLength_; }
    int lookahead() const { return lookahead_; }
    int ringLength() const { return ringLength_; }
    int blockStart() const { return blockStart_; }
    const StepTable& stepTable() const { return *table_; }
    float tickRate() const { return tickRate_; }

    // Per voice and block: frequency in Hz, pulse width as a fraction of the
    // cycle, sync mode (0 off, 1 sync, 2 only in the last quarter of the cycle).
    // (Inline: the owner sets every running voice's at every block.)
    void setVoiceControls(int voice, float frequencyHz, float pulseWidth, int syncMode) {
        OscillatorVoice& s = voices_[voice];
        s.baseFrequency = frequencyHz;
        s.widthSetting = pulseWidth;
        s.syncModeSetting = syncMode;
    }
    // Drift follows its target with `rate` per block; `amount` scales it.
    void setDrift(float rate, float amount);
    void setLoRange(bool loRange) { loRange_ = loRange ? 1 : 0; }
    bool loRange() const { return loRange_ != 0; }

    // Renders blocks until the voice is lookahead() samples ahead of the read
    // position; a voice whose start flag is set first moves to the read
    // position (so it renders two blocks at its first call).
    void renderVoice(int voice, const OscillatorCoreInputs& inputs, OscillatorCoreOutputs outputs);
    // The same as renderVoice for each listed voice in turn (voices ascending, each with its own
    // inputs, whose buffers are read at any time during the call), with the voices in their steady
    // state run eight side by side (engine/dsp/oscillator_lanes.cpp).
    void renderVoices(const int* voices, int count, const OscillatorCoreInputs* inputs,
                      const OscillatorCoreOutputs* outputs);

    // Copies blockSize() samples of a ring from the read position into out, and the `history`
    // samples before them (the previous block's last ones) into out[-history] to out[-1].
    void readBlock(int voice, OscillatorRing ring, float* out, int history = 0) const;
    // The same samples where they lie in one piece of the ring, to be read in place: the read
    // position's entry, with `history` entries before it; null where they wrap. They hold until
    // the clears behind the next block's read position (clearBehind, finishVoiceBlock).
    const float* blockInPlace(int voice, OscillatorRing r, int history) const {
        if (blockStart_ < history || blockStart_ + kBlockSize > ringLength_) return nullptr;
        return ring(voice, r) + blockStart_;
    }
    void readPositions(int voice, int64_t* out) const;
    // True when any pulse sample of the block at the read position is high.
    bool pulseHighInBlock(int voice) const;
    // Clears the block D samples behind the read position, which the render
    // has finished with. The ramp and pulse rings accumulate, so
    // finishVoiceBlock() clears them after every rendered block; the triangle
    // and sine rings are overwritten by the render and need clearing only
    // while their outputs are taken.
    void clearBehind(int voice, OscillatorRing ring);
    // Clears the ramp and pulse rings behind the read position while they may hold anything.
    void finishVoiceBlock(int voice);
    // Moves the read position on by one block (once per block for all voices).
    void advanceBlock();

    // Fills the voice's cycle positions with kNoPosition, as a reset leaves them.
    void clearPositions(int voice);
    // Back to the reset state: rings cleared, start flag set.
    void resetVoice(int voice);

    const OscillatorVoice& voice(int v) const { return voices_[v]; }
    double driftValue() const { return drift_; }

private:
    struct BlockControls {
        const float* expFm;
        const float* linFm;
        bool controlRate;
        float widthTarget;
        float glideFrom;        // width - target at the start of the block
        int glideStep;          // glide steps taken in this block
        float frequency;        // with control-rate modulation applied
        float steadyFrequency;  // the same within the frequency bounds
    };
    // Everything one render of a voice works with that holds for the whole call.
    struct RenderSetup {
        float* rampRing;
        float* pulseRing;
        float* triangleRing;
        float* sineRing;
        int64_t* positionsRing;
        int mask;
        const StepTable* table;
        int64_t ticks;  // per sample
        int rewindSamples;
        bool triangleLines;  // the lowest range's straight-line triangle is taken
        bool sineWanted;
        float sineSize;
        float sineLast;
        int64_t* sync;
        int64_t syncWindow;
        bool eagerPosition;  // cycle positions are needed at every sample
        bool plainOutputs;   // only the ramp and pulse are taken: the fast stretch may run
        OscillatorCoreOutputs out;
    };
    struct DueEdge;
    struct LazyPosition;
    // Whether the voice's counted edge falls due at its next sample.
    static bool edgeFallsDue(const OscillatorVoice& s, int rewindSamples) {
        return s.edgeState == 1 && s.edgeCount >= rewindSamples;
    }
    // Each sample's frequency, slope and thresholds of the block, worked out ahead for one voice of
    // the lanes (rows of several voices: sample n's entry at n * stride): the samples an edge
    // renders again take them instead of working them out afresh. The period's other members are
    // owed meanwhile, at the frequency of the last slope taken, and paid (payOwedPeriod) before
    // anything reads them. Null rows: nothing was worked out ahead.
    struct AheadRows {
        const float* frequency = nullptr;  // before the frequency bounds
        const double* slope = nullptr;     // with the thresholds, at `width`
        const double* low = nullptr;
        const double* upper = nullptr;
        int stride = 0;
        float width = 0;
        bool owing = false;
        float owedFrequency = 0;

        bool hasFrequency(int counter) const { return frequency && counter >= 0 && counter < kBlockSize; }
        // Whether the rows hold the frequency and period of every one of `samples` samples from
        // `counter` on, at the voice's width, for a voice modulated at audio rate.
        bool coversAudioRate(const OscillatorVoice& s, const BlockControls& block, int counter,
                             int samples) const;
    };
    // Where the render stands: ring index p and the one before it, samples since the block's
    // start (counter, which indexes the modulation buffers) and samples of the block done (n).
    struct Cursor {
        int p;
        int previous;
        int counter;
        int n;
    };
    RenderSetup renderSetup(int voice, const OscillatorCoreInputs& in,
                            const OscillatorCoreOutputs& out) const;
    BlockControls blockControls(const OscillatorVoice& s, const OscillatorCoreInputs& in) const;
    bool fastStretchApplies(const OscillatorVoice& s, const BlockControls& block, const RenderSetup& r,
                            int again) const;
    void fastStretch(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at, int& again);
    struct StretchLane;
    StretchLane stretchLane(const OscillatorVoice& s, const RenderSetup& r, const Cursor& at) const;
    static void endStretch(OscillatorVoice& s, const StretchLane& lane, Cursor& at, int samples);
    void generalStep(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at, int& again);
    void edgeStep(OscillatorVoice& s, const RenderSetup& r, Cursor& at, LazyPosition& position);
    void syncEdge(OscillatorVoice& s, const RenderSetup& r, int counter, LazyPosition& position,
                  DueEdge& edge) const;
    void naturalEdge(OscillatorVoice& s, const RenderSetup& r, double threshold, DueEdge& edge) const;
    // Rewound ramps worked out ahead of an edge's taps (the rest, if any, as the rewind goes).
    static constexpr int kRewindAhead = 16;
    // Returns how many of the rewound ramps it put into `rewound` (kRewindAhead entries).
    int insertEdge(OscillatorVoice& s, const RenderSetup& r, DueEdge& edge, const Cursor& at,
                   double* rewound) const;
    void rewind(OscillatorVoice& s, const RenderSetup& r, int samples, const double* rewound, int ahead,
                Cursor& at) const;
    void takePendingChanges(OscillatorVoice& s, OscillatorCoreOutputs out, AheadRows* rows = nullptr,
                            int counter = 0);
    void newPeriod(OscillatorVoice& s, OscillatorCoreOutputs out, AheadRows* rows, int counter);
    bool takeAheadPeriod(OscillatorVoice& s, AheadRows& rows, int counter) const;
    void payOwedPeriod(OscillatorVoice& s, AheadRows& rows, OscillatorCoreOutputs out);
    void renderSample(OscillatorVoice& s, const RenderSetup& r, Cursor& at);
    bool leanEdge(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at, int& again,
                  AheadRows& rows);
    // Samples rendered again, and the ramp after the last of them.
    struct Rendered {
        int samples;
        double ramp;
    };
    Rendered rerenderAhead(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, AheadRows& rows,
                           int counter, int samples, double ramp, double* fresh) const;
    void sineStep(OscillatorVoice& s, const RenderSetup& r, int p) const;
    // Marks the rings a render with these outputs writes as owing clears.
    void noteRingWrites(OscillatorVoice& s, const OscillatorCoreOutputs& out) const;

    // Voice lanes (engine/dsp/oscillator_lanes.cpp). A voice joins a lane when it renders exactly
    // one block from its steady state and needs nothing the lanes leave to the voice path.
    struct Lanes;
    struct LaneKernel;
    friend struct OscillatorLaneSteps;
    bool laneFits(const OscillatorVoice& s, const OscillatorCoreInputs& in,
                  const OscillatorCoreOutputs& out) const;
    // The block's setup of one voice, as renderVoice makes it after the chaos and drift steps.
    void beginLaneBlock(int voice, const OscillatorCoreInputs& in, const OscillatorCoreOutputs& out,
                        RenderSetup& r, BlockControls& block, Cursor& at);
    // One voice rendered on its own until `n` samples of the block are done, the edge jitter
    // standing at `jitter` (what it stood at after this voice's chaos step).
    void stepVoiceTo(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at, int& again,
                     int n, double jitter, AheadRows& rows);
    void renderLanes(Lanes& lanes);
    // The lanes' room, set up once by init rather than at every render: clearing its kilobytes
    // cost more than setting up the voices that go into it.
    struct LanesDelete {
        void operator()(Lanes* lanes) const;
    };
    static Lanes* newLanes();
    std::unique_ptr<Lanes, LanesDelete> lanes_;

    // Voices whose block is mostly steady stretches of ramp and pulse render two at a time: the
    // stretches of a pair run side by side, so that two voices' ramp steps overlap; everything
    // else each voice does on its own, with its own edge jitter. Bit for bit the voice path.
    struct PlainVoice {
        OscillatorVoice* s;
        RenderSetup r;
        BlockControls block;
        Cursor at;
        int again;
        double jitter;
        OscillatorCoreOutputs out;
    };
    struct PlainPair {
        PlainVoice voice[2];
        int count = 0;
    };
    // Renders the voice now, or takes its chaos step and keeps it in `pair` for renderPlainPair.
    void renderOrPair(int voice, const OscillatorCoreInputs& in, OscillatorCoreOutputs out, PlainPair& pair);
    void renderPlainPair(PlainPair& pair);
    void stepAloneToStretch(PlainVoice& v);
    void pairedStretch(PlainVoice& a, PlainVoice& b) const;
    int updateControls(OscillatorVoice& s, int counter, BlockControls& block, OscillatorCoreOutputs out,
                       AheadRows* rows = nullptr);
    float glideStep(BlockControls& block) const;
    bool glideWidth(BlockControls& block, float& width) const;
    // (1 - c)^k for the 1 ms glide coefficient c; past the end the glide has
    // long arrived (within 3e-5 of its distance up to 192 kHz).
    static constexpr int kGlideSteps = 2048;
    float glidePowers_[kGlideSteps] = {};
    // slopeTaken: the slope and thresholds are already the new counts' (taken from ahead rows).
    void updatePeriod(OscillatorVoice& s, OscillatorCoreOutputs out, bool slopeTaken = false);
    float boundedFrequency(float f) const;
    bool periodHolds(const OscillatorVoice& s, int64_t cycle, int64_t high, bool halves) const;
    void startVoice(OscillatorVoice& s);
    void stepChaos();
    void applyShaping(OscillatorVoice& s) const;
    float* ring(int voice, OscillatorRing r) const {
        return ringBase_ + size_t(voice) * size_t(voiceStride_) + size_t(r) * size_t(ringLength_ + kRingSkew);
    }
    int64_t* positionRing(int voice) const {
        return positionBase_ + size_t(voice) * size_t(ringLength_ + kRingSkew);
    }

    // Rings are spaced and offset by a few cache lines so that the rings of
    // neighbouring voices and of the nine oscillators do not all map onto the
    // same cache sets (their sizes are multiples of 1 KiB).
    static constexpr int kRingSkew = 16;

    int index_ = -1;
    float sampleRate_ = 44100.0f;
    float samplePeriod_ = 1.0f / 44100.0f;
    float minusSixteenPeriod_ = -16.0f / 44100.0f;
    float tickRate_ = 0;
    float widthGlideCoefficient_ = 0;  // 1 ms one-pole
    float maxFrequency_ = kMaxFrequencyHz;
    const StepTable* table_ = nullptr;

    int historyLength_ = 0;
    int lookahead_ = 0;
    int ringLength_ = 0;
    int ringMask_ = 0;
    int blockStart_ = 0;

    RangeTable sine_;
    ScaledRangeLookup exp16_;

    // Logistic-map states: start phase, edge jitter, drift.
    double startChaos_ = 0, jitterChaos_ = 0, driftChaos_ = 0;
    float drift_ = 0;
    float driftRate_ = 2e-6f;
    float driftAmount_ = 1.0f;
    int loRange_ = 0;

    std::unique_ptr<float[]> rings_;
    std::unique_ptr<int64_t[]> positions_;
    float* ringBase_ = nullptr;
    int64_t* positionBase_ = nullptr;
    int voiceStride_ = 0;
    std::unique_ptr<float[]> zeros_;
    OscillatorVoice voices_[kVoiceSlots];
};

}  // namespace ostinar
