#pragma once
// Chorus of a VCA bus: the bus's mono signal goes into a pair of delay lines; one, two or three
// taps read each line at a delay swept by its own slow sine (modulators A, B at 1/sqrt(2) of A's
// rate, C at half of B's), and a fourth sine (D) pulls the left and right delays apart. The taps
// are added into the bus's left and right buffers, which already hold the panned signal.
//
// A tap's delay is delay x 4^(depth x sine) + spread offset: with depth 1 it swings between a
// quarter and four times the base delay; the offsets swing in opposite directions between 0 and
// spread x 100 ms. The factors and offsets found at one sample are used at the next. Dry, wet,
// depth, spread and delay glide with a 3 ms time constant.
//
// Once the lines hold nothing but zeros (silence for as long as they are) a silent block leaves
// them as they are and reads no tap: every tap would read what a line of zeros gives, the same
// wherever it reads. The glides still run sample by sample; the sweeps only count the steps they
// owe, and they, the delay factors and the offsets are brought to where stepping would have left
// them when the lines next run, so the block's output and the state it leaves are what the full
// run gives.
#include <cstdint>

#include "engine/modules/chorus_modulator.h"
#include "engine/modules/delay_line.h"

namespace ostinar {

inline constexpr int32_t kChorusCodeSettings = 25;

// Also the init configuration: sample rate and block size come first.
struct ChorusSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t taps = 0;  // 0 one tap, 1 two taps, any other value three
    float rate = 0;    // Hz
    float depth = 0;
    float spreadRate = 0;  // Hz
    float spreadAmount = 0;
    float delayMs = 0;
    float wetDb = 0;
    float dryDb = 0;
};

class ChorusEffect {
public:
    ChorusEffect() = default;
    ChorusEffect(const ChorusEffect&) = delete;
    ChorusEffect& operator=(const ChorusEffect&) = delete;
    ~ChorusEffect() { freeBuffers(); }

    static constexpr float kMaxTimeMs = 1000.0f;
    static constexpr float kGlideSeconds = 0.003f;
    static constexpr float kInitialRateHz = 0.015f;
    static constexpr float kTapBRatio = 0.707106f;
    static constexpr float kSpreadScale = 0.25f;  // spread amount -> spread
    static constexpr float kSpreadMs = 50.0f;     // offset per unit of spread
    // Inputs this close to 0 are taken as silence (and written back as 0).
    static constexpr double kSilence = 1e-37;

    int32_t init(const ChorusSettings& config);
    void setSampleRate(float sr);
    void freeBuffers();
    void clear();
    void process(float* input, float* outL, float* outR, int32_t count);
    int32_t handleMessage(const ChorusSettings& s, int32_t code);

    const DelayLine& line(int i) const { return lines_[i]; }
    const ChorusModulator& modulator(int i) const { return modulators_[i]; }
    // Whether the lines hold only zeros, so a silent block may skip them.
    bool linesSilent() const { return silentRun_ >= lines_[0].capacity(); }

private:
    enum Modulator { kA, kB, kC, kSpread, kModulators };
    struct Plan;
    void planTaps(Plan& plan, int32_t n);
    void runLines(float* input, float* outL, float* outR, int32_t count);
    void runSilent(float* input, float* outL, float* outR, int32_t count);
    void settleSweeps();

    float sampleRate_ = 0;
    float smoothCoef_ = 0;
    float wetTarget_ = 0, wet_ = 0;
    float dryTarget_ = 0, dry_ = 0;
    DelayLine lines_[2];
    DelayLineCommand lineCommand_;
    ChorusModulator modulators_[kModulators];
    ChorusModulatorCommand modulatorCommand_;
    float depth_ = 0, depthTarget_ = 0;
    float delayTarget_ = 0, delay_ = 0;
    float factor_[3] = {};  // latest delay factors of taps A, B, C
    float spreadTarget_ = 0, spread_ = 0;
    int32_t taps_ = 0;
    float offsetL_ = 0, offsetR_ = 0;
    int32_t silentRun_ = 0;  // zeros written in a row, up to the lines' capacity
    // What a rest left to work out when the lines next run: the factors of the taps it swept (bit
    // k for tap k), at the depth its last block ended on, and the offsets at its last spread.
    uint32_t factorsOwed_ = 0;
    float owedDepth_[3] = {};
    bool offsetsOwed_ = false;
    float owedSpread_ = 0;
};

}  // namespace ostinar
