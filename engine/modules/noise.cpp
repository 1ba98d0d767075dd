#include "engine/modules/noise.h"

#include <initializer_list>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0},
                                {kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
// Output ports in the order of kNoiseOutputSelectors, and the input slots.
constexpr int kWhite[2] = {0, 2}, kPink[2] = {1, 3};
constexpr int kLowPass = 4, kHighPass = 5;
constexpr int kHighPassInput = 0, kLowPassInput = 1;

// Each voice slot and stream starts the logistic map from its own point with its own r.
constexpr double kSeed[2] = {0.1, 0.6}, kSeedStep = 0.01;
constexpr double kChaos[2] = {0.9999999, 0.9999998}, kChaosStep = 1e-10;

// Pink filter: b_k <- pole_k b_k + gain_k w for the first six sections; the seventh is the
// previous input times its gain; out = (sum b_k + direct w) / 4.
constexpr double kPinkPole[6] = {0.99886, 0.99332, 0.969, 0.8665, 0.55, -0.7616};
constexpr double kPinkGain[6] = {0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522, -0.016898};
constexpr double kPinkDelayedGain = 0.115926, kPinkDirectGain = 0.5362, kPinkScale = 0.25;

constexpr float kMsPerSecond = 1000.0f;
}  // namespace

int32_t NoiseModule::init(const NoiseSettings& config, int32_t code, int32_t sampleRate) {
    for (int s = 0; s < 2; ++s) {
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            white_[s][v] = kSeed[s] + kSeedStep * v;
            chaos_[s][v] = kChaos[s] + kChaosStep * v;
            for (auto& section : pink_[s]) section[v] = 0.0;
        }
    }
    for (int32_t v = 0; v < kVoiceSlots; ++v) lowPassState_[v] = highPassState_[v] = highPassInput_[v] = 0.0;
    lowPass_ = highPass_ = Coefficient{};
    const int32_t failed = initJacks(kPorts, config, code == kInitCode);
    setSampleRate(static_cast<float>(sampleRate));
    return failed;
}

void NoiseModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    const int32_t block = out_.block > 0 ? out_.block : kBlockSize;
    coefficientGlide_ = onePoleCoefficientMs(kCoefficientGlideMs, sr / kMsPerSecond, block);
    computeTargets();
}

// c = (2f/sr - 1)^2, with f limited to 0..sr/2 where c runs from 1 (hold) to 0 (pass).
void NoiseModule::computeTargets() {
    if (!(sampleRate_ > 0.0f)) return;
    const float nyquist = 0.5f * sampleRate_;
    for (Coefficient* c : {&lowPass_, &highPass_}) {
        float f = c->hz;
        if (!(f > 0.0f)) f = 0.0f;
        if (f > nyquist) f = nyquist;
        const float u = f * 2.0f / sampleRate_ - 1.0f;
        c->target = u * u;
    }
}

int32_t NoiseModule::handleMessage(const NoiseSettings& s, int32_t localCode) {
    switch (localCode) {
        case kNoiseCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kNoiseCodeVoiceState:
            voices_.set(s.voice, s.voiceState);
            break;
        case kNoiseCodeFilters:
            lowPass_.hz = s.lowPassFrequency;
            highPass_.hz = s.highPassFrequency;
            computeTargets();
            break;
        default:
            break;
    }
    return 0;
}

void NoiseModule::runWhite(int stream, int32_t v, float* out, int32_t n) {
    double x = white_[stream][v];
    const double fourR = 4.0 * chaos_[stream][v];
    for (int32_t i = 0; i < n; ++i) {
        x = fourR * x * (1.0 - x);
        out[i] = static_cast<float>(2.0 * x - 1.0);
    }
    white_[stream][v] = x;
}

void NoiseModule::runPink(int stream, int32_t v, const float* white, float* out, int32_t n) {
    double b[kPinkSections];
    for (int k = 0; k < kPinkSections; ++k) b[k] = pink_[stream][k][v];
    for (int32_t i = 0; i < n; ++i) {
        const double w = white[i];
        double sum = b[6] + kPinkDirectGain * w;
        for (int k = 0; k < 6; ++k) {
            b[k] = kPinkPole[k] * b[k] + kPinkGain[k] * w;
            sum += b[k];
        }
        out[i] = static_cast<float>(sum) * static_cast<float>(kPinkScale);
        b[6] = kPinkDelayedGain * w;
    }
    for (int k = 0; k < kPinkSections; ++k) pink_[stream][k][v] = b[k];
}

void NoiseModule::runLowPass(int32_t v, const float* in, float* out, int32_t n) {
    double y = lowPassState_[v];
    const double c = lowPass_.value;
    for (int32_t i = 0; i < n; ++i) {
        const double x = in[i];
        y = x - (x - y) * c;
        out[i] = static_cast<float>(y);
    }
    lowPassState_[v] = y;
}

void NoiseModule::runHighPass(int32_t v, const float* in, float* out, int32_t n) {
    double y = highPassState_[v], previous = highPassInput_[v];
    const double c = highPass_.value;
    for (int32_t i = 0; i < n; ++i) {
        const double x = in[i];
        y = (y + x - previous) * c;
        previous = x;
        out[i] = static_cast<float>(y);
    }
    highPassState_[v] = y;
    highPassInput_[v] = previous;
}

void NoiseModule::process() {
    if (out_.idle() || !out_.buffers[0][0]) return;
    for (Coefficient* c : {&lowPass_, &highPass_}) c->value -= (c->value - c->target) * coefficientGlide_;

    bool whiteNeeded[2], pinkTaken[2];
    for (int s = 0; s < 2; ++s) {
        pinkTaken[s] = out_.taken(kPink[s]);
        whiteNeeded[s] = pinkTaken[s] || out_.taken(kWhite[s]);
    }
    const bool lowPassTaken = out_.taken(kLowPass), highPassTaken = out_.taken(kHighPass);
    const int32_t n = out_.block;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (voices_.state[v] != kVoiceSounding) continue;
        for (int s = 0; s < 2; ++s) {
            if (!whiteNeeded[s]) continue;
            float* white = out_.nextBlock(kWhite[s], v);
            runWhite(s, v, white, n);
            if (pinkTaken[s]) runPink(s, v, white, out_.nextBlock(kPink[s], v), n);
        }
        if (const SignalPort* in = in_.source(kLowPassInput, v); lowPassTaken && in)
            runLowPass(v, in->data, out_.nextBlock(kLowPass, v), n);
        if (const SignalPort* in = in_.source(kHighPassInput, v); highPassTaken && in)
            runHighPass(v, in->data, out_.nextBlock(kHighPass, v), n);
    }
}

}  // namespace ostinar
