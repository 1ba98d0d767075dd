#pragma once
// Phaser of a VCA bus: two chains of first-order allpass stages (six or twelve), one per side,
// whose common corner is swept around a centre frequency by a stereo table sine; each chain's
// last output comes back to its input through five first-order low-passes and the feedback
// gain. Each side's phaser signal is (input + chain output) / 2, notched where the chain turns
// the phase by 180 degrees, and is mixed into the bus's left and right buffers, which already
// hold the panned signal.
//
// Per sample, in double precision, with the corner f of the sample:
//   allpass:  a = (2 - f w) / (f w + 2), w = 2 pi / rate;  y = (x + y1) a - x1
//   low-pass: K = rate / (pi f) (/ 2 for twelve stages);  y = (x + x1 - (1 - K) y1) / (1 + K)
// Dry, wet, centre, feedback and depth glide with a 3 ms time constant. Silent input (more than
// twelve exact zeros in a row) clears every memory, so the recursions never idle on subnormals.
//
// A block of zeros into chains holding only zeros runs no chain: each would give zero. The glides
// still run sample by sample and the sweep jumps to where its ticks would leave it, so the output
// and what follows are what running the chains gives.
#include <cstdint>

#include "engine/modules/phaser_sweep.h"

namespace ostinar {

inline constexpr int32_t kPhaserCodeSettings = 25;

// Also the init configuration: sample rate and block size come first.
struct PhaserSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t stages = 0;  // 6, or any other value for twelve
    float centreHz = 0;
    float rate = 0;  // Hz
    float depth = 0;
    float feedback = 0;
    float stereo = 0;
    float wetDb = 0;
    float dryDb = 0;
};

class PhaserEffect {
public:
    PhaserEffect() = default;
    PhaserEffect(const PhaserEffect&) = delete;
    PhaserEffect& operator=(const PhaserEffect&) = delete;
    ~PhaserEffect() { freeBuffers(); }

    static constexpr int32_t kMaxStages = 12;
    static constexpr int32_t kShortStages = 6;
    static constexpr int32_t kLowPassSections = 5;
    static constexpr float kGlideSeconds = 0.003f;
    static constexpr float kSettled = 1e-4f;
    static constexpr float kInitialRateHz = 0.015f;
    static constexpr float kInitialCentreHz = 100.0f;
    static constexpr float kMinCutoffHz = 20.0f;
    static constexpr float kMaxCutoffHz = 22000.0f;
    static constexpr float kMaxFeedback = 0.99f;
    // More exact zeros in a row than this clear the memories.
    static constexpr int32_t kSilentRun = 12;
    static constexpr double kTiny = 1e-38;

    int32_t init(const PhaserSettings& config);
    void setSampleRate(float sr);
    void freeBuffers() { sweep_.free(); }
    void reset();
    void process(const float* input, float* outL, float* outR, int32_t count) {
        run(input, outL, outR, count, true);
    }
    // process that never rests: the chains run on every sample. What resting is held to.
    void processRunning(const float* input, float* outL, float* outR, int32_t count) {
        run(input, outL, outR, count, false);
    }
    int32_t handleMessage(const PhaserSettings& s, int32_t code);

private:
    struct Chain {
        double allpassIn[kMaxStages] = {}, allpassOut[kMaxStages] = {};
        double lowPassIn[kLowPassSections] = {}, lowPassOut[kLowPassSections] = {};
    };
    // The gliding settings, in this order: dry, wet, centre, feedback, depth.
    static constexpr int kGlides = 5;

    // One sample through one side's chain; returns (x + chain output) / 2.
    float runChain(Chain& chain, double cutoff, float x, double feedback, int32_t stages) const;
    void run(const float* input, float* outL, float* outR, int32_t count, bool mayRest);
    bool restingBlock(const float* input, int32_t count) const;
    void runChains(float (&gains)[kGlides], const float (&targets)[kGlides], bool gliding, const float* input,
                   float* outL, float* outR, int32_t count);
    void runResting(float (&gains)[kGlides], const float (&targets)[kGlides], bool gliding, float* outL,
                    float* outR, int32_t count);
    void clearMemories();
    void computeRateTerms();

    float sampleRate_ = 0;
    float smoothCoef_ = 0;
    float wetTarget_ = 0, wet_ = 0;
    float dryTarget_ = 0, dry_ = 0;
    double angularStep_ = 0;  // 2 pi / rate
    double rateOverPi_ = 0;   // rate / pi
    PhaserSweep sweep_;
    PhaserSweepCommand sweepCommand_;
    float depth_ = 0, depthTarget_ = 0;
    int32_t stages_ = 0;
    float centreTarget_ = 0, centre_ = 0;
    float feedback_ = 0, feedbackTarget_ = 0;
    Chain chains_[2];
    int32_t zeroCount_ = 0;
};

}  // namespace ostinar
