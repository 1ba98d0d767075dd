#pragma once
// Audio oscillator: per voice a ramp, a pulse, a triangle, a sine, cycle positions for hard sync
// and a block-rate cycle gate; five FM inputs (1, 2, 4, 5 exponential, 3 linear), two PWM inputs
// and a sync input.
//
// The band-limited voice core (engine/dsp/oscillator_core) renders every voice ahead into its
// rings; this module gathers the modulation inputs for it, decides which voices run, copies the
// rings into the output ports (keeping each port's history) and shapes the triangle:
//   - normal ranges: the pulse integrated by a leaky integrator behind a one-pole low-pass,
//     h <- m (1 - k) + k h, out = m - h, scaled by a gain G that keeps the level steady across
//     widths (the core works out G, k and p);
//   - lowest range: the core's straight-line triangle.
// After a range change the triangle fades in from silence (0.3 ms, or 2 ms in the lowest range).
#include <cstddef>
#include <cstdint>

#include "engine/dsp/oscillator_core.h"
#include "engine/modules/module_jacks.h"

namespace ostinar {

// Module-local codes of OscillatorModule::handleMessage. Any other code does nothing.
enum OscillatorLocalCode : int32_t {
    kOscillatorCodeInit = 2,             // passed to init by the engine; not read
    kOscillatorCodeVoice = 3,            // frequency, width, state, sync mode of settings.voice
    kOscillatorCodeRange = 5,            // loRange
    kOscillatorCodeDrift = 6,            // driftRate, driftAmount
    kOscillatorCodeFmAmounts = 7,        // amount1..amount5
    kOscillatorCodePwmAmounts = 8,       // amount1, amount2
    kOscillatorCodeFixedPitch = 9,       // fixedPitch
    kOscillatorCodeCommon = 10,          // sent with the common setting; the module ignores it
    kOscillatorCodeVoiceCount = 11,      // voiceCount
    kOscillatorCodeEveryVoice = 12,      // mono play modes: every voice below the count runs
    kOscillatorCodeSoundingVoices = 13,  // poly: only sounding voices run
};

// Engine-owned, shared by the nine oscillators; filled before each handleMessage.
struct OscillatorSettings {
    int32_t voiceCount = 0;
    int32_t voice = 0;
    float frequency = 0;
    float pulseWidth = 0;
    int32_t voiceState = 0;
    int32_t slowOutputs = 0;
    int32_t fixedPitch = 0;
    int32_t syncMode = 0;
    int32_t loRange = 0;
    float driftRate = 0;
    float driftAmount = 0;
    float amount1 = 0, amount2 = 0, amount3 = 0, amount4 = 0, amount5 = 0;
    int32_t common = 0;
    // Read by init only: the engine's shared tables (a table without data makes the module build
    // its own).
    RangeTable sineTable;
    RangeTable exp10Table;
    RangeTable exp16Table;
};

class OscillatorModule {
public:
    // Port selectors used by the router.
    static constexpr int32_t kPortSaw = 1, kPortSquare = 2, kPortTriangle = 3, kPortSine = 4, kPortSync = 16,
                             kPortCycleGate = 17;
    // Input slots 9..16: FM 1..5, PWM 1, PWM 2, sync.
    static constexpr int32_t kFirstInputSlot = 9, kSyncSlot = 16;

    OscillatorModule() = default;
    OscillatorModule(const OscillatorModule&) = delete;
    OscillatorModule& operator=(const OscillatorModule&) = delete;
    ~OscillatorModule() { freeBuffers(); }

    int32_t init(const OscillatorSettings& config, int32_t code, int32_t sampleRate, int32_t index);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const OscillatorSettings& s, int32_t localCode);
    // What kOscillatorCodeVoice sets, which the render sends for every voice of every oscillator at
    // every block: inline, outside the message switch.
    void setVoice(const OscillatorSettings& s) {
        const int32_t v = voices_.clampVoice(s.voice);
        baseFrequency_[v] = s.frequency;
        pulseWidth_[v] = s.pulseWidth;
        voices_.state[v] = s.voiceState;
        syncMode_[v] = s.syncMode;
        // The four signal ports lie far apart and their rate hardly ever changes: they are written
        // only when it does.
        const uint8_t controlRate = s.slowOutputs == 1 ? 1 : 0;
        if (controlRate == portsControlRate_[v]) return;
        portsControlRate_[v] = controlRate;
        for (int o : {kSawRow, kSquareRow, kTriangleRow, kSineRow})
            out_.ports[o][v].controlRate = controlRate;
    }

    SignalPort* getOutput(int32_t port, int32_t voice);
    void releaseOutput(int32_t port, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);
    // Cables that take the cycle-position port of every voice for an input that never reads the
    // positions (any input but a sync input) come (+1, once the cable's bindings are made) and go
    // (-1, before its outputs are released). The positions are worked out only while the port has
    // more takers than that.
    void changeUnreadPositionTakers(int32_t change);

    int32_t blockSize() const { return blockSize_; }
    int32_t historyLength() const { return historyLength_; }
    int32_t isActive() const { return out_.active; }
    int32_t connectionTotal() const { return out_.connectionTotal; }
    int32_t connections(int32_t port, int32_t voice) const { return out_.counts[outputIndex(port)][voice]; }
    int32_t voiceCount() const { return voices_.voices; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    int32_t loRange() const { return loRange_; }
    int32_t alwaysRun() const { return alwaysRun_; }
    int32_t unreadPositionTakers() const { return unreadPositionTakers_; }
    bool positionsWorkedOut(int32_t voice) const { return taken_[voice].positions; }
    const SignalPort& port(int32_t portSelector, int32_t voice) const;
    const SignalPort* input(int32_t slot, int32_t voice) const;
    const OscillatorCore& core() const { return core_; }

private:
    static int outputIndex(int32_t port);
    void computeCoefficients();
    int32_t buildOwnTables();
    // Sums the FM inputs of voice v into the voice's sum buffers and sets the core's inputs, in the
    // caller's record: a record handed back by value is put together on the stack a byte at a time
    // and read back whole, which waits for the bytes to land.
    void gatherInputs(int32_t v, OscillatorCoreInputs& in);
    // Which outputs of voice v somebody takes, worked out again whenever a cable comes or goes.
    void noteTakenOutputs(int32_t v);
    // Shows the voice's rendered block in its taken output ports.
    void copyOutputs(int32_t v, const OscillatorCoreInputs& in);
    // The block of a ring with its history in port row `row`: read in place where the port showed
    // the block before it (the ring's entries before the block are then its history) and the
    // samples lie in one piece of the ring, else copied into the port's buffer.
    void showRing(int row, int32_t v, OscillatorRing ring);
    // A port that reads a ring in place takes what it shows into its own buffer and points there,
    // before the ring moves on without it: its cable goes or its voice stops. (A voice left out of
    // the count keeps its rings as they are, and when it comes back, its first render stays ahead
    // of the block its ports show.)
    void keepShownBlock(int row, int32_t v);
    void shapeTriangle(int32_t v, float* out);
    void resetVoice(int32_t v);
    // Moves the last historyLength samples of the previous block in front of the block.
    template <typename T>
    void keepHistory(T* buffer) const;

    static constexpr int kOutputs = 6;
    static constexpr int kInputs = 8;
    // Bank rows of the six ports.
    static constexpr int kSawRow = 0, kSquareRow = 1, kTriangleRow = 2, kSineRow = 3, kSyncRow = 4,
                         kGateRow = 5;

    OscillatorCore core_;
    OutputBank<kOutputs> out_;
    // process() calls so far, and the call at which each port's block is the one it showed last
    // (the call after the one that showed it).
    int64_t blocks_ = 0;
    int64_t showsPrevious_[kOutputs][kVoiceSlots] = {};
    // The core's outputs each voice takes, as the connection counts give them, and a bit for each
    // port row taken.
    OscillatorCoreOutputs taken_[kVoiceSlots];
    uint8_t takenRows_[kVoiceSlots] = {};
    // The rate the four signal ports of each voice carry (1: control rate).
    uint8_t portsControlRate_[kVoiceSlots] = {};
    int32_t unreadPositionTakers_ = 0;
    InputBank<kInputs> in_;
    VoiceStates voices_;
    float sampleRate_ = 0;
    int32_t blockSize_ = 0;
    int32_t historyLength_ = 0;
    int32_t bufferLength_ = 0;
    int32_t index_ = -1;

    float fmAmount_[5] = {1, 1, 1, 1, 1};
    float pwmAmount_[2] = {1, 1};
    // One pair of sum buffers per voice slot (bufferLength_ floats each), so that the core can
    // render the voices side by side; a voice's sums start historyLength_ floats into its buffer.
    float* expBuffers_ = nullptr;
    float* linBuffers_ = nullptr;
    int32_t expActive_[kVoiceSlots] = {};
    float* expBuffer(int32_t v) const { return expBuffers_ + static_cast<std::ptrdiff_t>(v) * bufferLength_; }
    float* linBuffer(int32_t v) const { return linBuffers_ + static_cast<std::ptrdiff_t>(v) * bufferLength_; }

    float baseFrequency_[kVoiceSlots] = {};
    float pulseWidth_[kVoiceSlots] = {};
    int32_t syncMode_[kVoiceSlots] = {};
    int32_t loRange_ = 0;
    int32_t alwaysRun_ = 0;
    int32_t resting_ = 0;  // no voice has run since the last walk reset them
    float driftRate_ = 2e-6f;
    float driftAmount_ = 1.0f;

    // Triangle shaping per voice: high-pass state h, low-pass state m, output gain g.
    float triangleHighPass_[kVoiceSlots] = {};
    float triangleLowPassState_[kVoiceSlots] = {};
    float triangleGainNow_[kVoiceSlots] = {};
    // One-pole steps of the triangle's fade-in after a range change: 0.3 ms for the shaped
    // triangle, 2 ms for the lowest range's straight-line one.
    float triangleFadeCoefficient_ = 0;
    float lowRangeTriangleFadeCoefficient_ = 0;

    RangeTable sine_;
    RangeTable exp16_;
    RangeTable ownSine_;
    RangeTable ownExp16_;
};

}  // namespace ostinar
