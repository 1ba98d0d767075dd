#include "engine/modules/bode_shifter.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"
#include "engine/engine_alloc.h"
#include "engine/tables.h"

namespace ostinar {

namespace {

constexpr int kA = 0, kB = 1, kM = 2;    // output positions
constexpr int kAudio = 0, kFirstFm = 1;  // input positions
constexpr PortSpec kPorts[3] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
constexpr float kTinySample = 1e-38f;
// Hz added per unit of FM in ranges 2..5.
constexpr float kLinearRangeHz[4] = {5.0f, 50.0f, 500.0f, 5000.0f};
constexpr double kExponentialRangeBase = 1024.0;

// A sample of a bound FM input; NaN and infinities count as 0.
float fmValue(const SignalPort* p, int32_t i) {
    const float x = p->data[i];
    return std::isfinite(x) ? x : 0.0f;
}

float wrapPhase(float phase, float size) {
    while (phase > size - 1.0f) phase -= size;
    while (phase < 0.0f) phase += size;
    return phase;
}

}  // namespace

int32_t BodeShifterModule::init(const BodeShifterSettings& config, int32_t code, int32_t sampleRate) {
    freeBuffers();
    const bool engineConfig = code == kInitCode;
    int32_t failed = initJacks(kPorts, config, engineConfig);
    if (lendOrBuildSine(engineConfig ? config.sineTable : RangeTable{}, ownSine_, sine_) != 0) failed = 1;
    if (failed) {
        freeBuffers();
        return 1;
    }
    range_ = 1;
    mix_ = 0.5f;
    baseTarget_ = kInitialBaseHz;
    for (float& a : fmAmount_) a = 1.0f;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        split_.reset(v);
        phaseI_[v] = static_cast<float>(sine_.size / 4);  // a quarter period ahead: the cosine
        phaseQ_[v] = 0.0f;
        base_[v] = kInitialBaseHz;
        shift_[v] = increment_[v] = 0.0f;
        running_[v] = 1;
    }
    setSampleRate(static_cast<float>(sampleRate));
    return 0;
}

void BodeShifterModule::setSampleRate(float sr) {
    if (!(sr > 0.0f) || !std::isfinite(sr)) return;
    sampleRate_ = sr;
    glideCoef_ = onePoleCoefficient(sr * kGlideTimeSeconds);
}

void BodeShifterModule::freeBuffers() {
    out_.free();
    freeRangeTable(ownSine_);
    sine_ = RangeTable{};
}

int32_t BodeShifterModule::handleMessage(const BodeShifterSettings& s, int32_t localCode) {
    switch (localCode) {
        case kBodeCodeSettings:
            baseTarget_ = std::isfinite(s.baseFrequency) ? s.baseFrequency : 0.0f;
            range_ = s.range;
            mix_ = s.mix;
            break;
        case kBodeCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kBodeCodeVoiceState:
            voices_.set(s.voice, s.voiceState);
            break;
        case kBodeCodeFmAmounts:
            fmAmount_[0] = s.fmAmount1;
            fmAmount_[1] = s.fmAmount2;
            fmAmount_[2] = s.fmAmount3;
            break;
        default:
            break;
    }
    return 0;
}

float BodeShifterModule::shiftTarget(int32_t v, float t) const {
    const float base = base_[v];
    if (t == 0.0f) return base;
    double target;
    if (range_ == 0) return 0.0f;
    if (range_ == 1)
        target = base * std::pow(kExponentialRangeBase, static_cast<double>(t));
    else if (range_ >= 2 && range_ <= 5)
        target = base + kLinearRangeHz[range_ - 2] * static_cast<double>(t);
    else
        return shift_[v];  // an unknown range holds the shift where it is
    const double limit = kMaxShiftHz;
    return static_cast<float>(target > limit ? limit : (target < -limit ? -limit : target));
}

// One glide step towards `target` that lands on it once within the snap distance. A plain glide
// never arrives: under flush-to-zero its step underflows to 0 a little above the target and the
// value stays there, so a glide to 0 Hz would leave the oscillator at a standstill short of 0,
// A and B turned apart by wherever its phases stopped.
float BodeShifterModule::glideOnto(float value, float target) const {
    const float next = glideStep(value, target, glideCoef_);
    return std::fabs(next - target) < kShiftSnapHz || !std::isfinite(next) ? target : next;
}

// One glide step of the voice's shift towards the target for FM value t, and the oscillator
// increment that follows from it.
void BodeShifterModule::glideShift(int32_t v, float t) {
    const float shift = glideOnto(shift_[v], shiftTarget(v, t));
    shift_[v] = shift;
    increment_[v] = static_cast<float>(sine_.size) / sampleRate_ * shift;
}

void BodeShifterModule::releaseOutput(int32_t selector, int32_t voice) {
    SelectorJacks::releaseOutput(selector, voice);
    if (isActive()) return;
    out_.idle();
    for (int32_t& r : running_) r = 0;
}

void BodeShifterModule::process() {
    if (!sine_.data) return;
    splitVoices();
    out_.runSoundingVoices(voices_, running_, [this](int32_t v) { runVoice(v); });
}

// The front end of every voice that runs this block (sounding, with its audio input bound), all
// voices side by side; runVoice then takes each voice's I and Q from the lanes.
void BodeShifterModule::splitVoices() {
    if (!out_.active) return;
    bool run[kVoiceLanes] = {};
    const float* audio[kVoiceLanes] = {};
    bool any = false;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        const SignalPort* in = in_.slots[kAudio][v];
        if (voices_.state[v] != kVoiceSounding || !in) continue;
        run[v] = any = true;
        audio[v] = in->data;
    }
    if (!any) return;
    const int32_t n = out_.block < kBlockSize ? out_.block : kBlockSize;
    alignas(64) LaneBlock input;
    for (int32_t start = 0, chunk = 0; start < n; start += kLaneChunk, ++chunk) {
        const int count = n - start < kLaneChunk ? n - start : kLaneChunk;
        gatherLanes(audio, start, count, input);
        for (int i = 0; i < count; ++i)
            for (float& x : input[i]) x = clampFinite(x, kInputLimit);
        split_.run(run, input, splitI_[chunk], splitQ_[chunk], count);
    }
}

void BodeShifterModule::runVoice(int32_t v) {
    const int32_t n = out_.block < kBlockSize ? out_.block : kBlockSize;
    // FM sum of the bound inputs; at control rate only the first sample counts.
    bool controlRate = true;
    std::memset(fmSum_, 0, sizeof fmSum_);
    for (int k = 0; k < kFmInputs; ++k) {
        const SignalPort* fm = in_.source(kFirstFm + k, v);
        if (!fm) continue;
        if (fm->controlRate == 0) controlRate = false;
        for (int32_t i = 0; i < n; ++i) fmSum_[i] += fmAmount_[k] * fmValue(fm, i);
    }
    base_[v] = glideOnto(base_[v], baseTarget_);
    if (controlRate) glideShift(v, fmSum_[0]);

    const SignalPort* audio = in_.slots[kAudio][v];
    if (!audio) {
        if (running_[v]) out_.silenceVoice(v);
        running_[v] = 0;
        return;
    }
    running_[v] = 1;
    float* a = out_.samples(kA, v);
    float* b = out_.samples(kB, v);
    float* m = out_.samples(kM, v);
    const int32_t history = out_.history;
    for (float* y : {a, b, m})
        std::memmove(y - history, y + n - history, static_cast<std::size_t>(history) * sizeof(float));

    const float size = static_cast<float>(sine_.size);
    const float mix = mix_;
    float phaseI = phaseI_[v], phaseQ = phaseQ_[v];
    float shift = shift_[v], increment = increment_[v];
    for (int32_t i = 0; i < n; ++i) {
        if (!controlRate) {
            glideShift(v, fmSum_[i]);
            shift = shift_[v];
            increment = increment_[v];
        }
        float in = splitI_[i / kLaneChunk][i % kLaneChunk][v];
        float q = splitQ_[i / kLaneChunk][i % kLaneChunk][v];
        if (shift != 0.0f) {
            phaseI = wrapPhase(phaseI + increment, size);
            phaseQ = wrapPhase(phaseQ + increment, size);
            in *= readCycle(sine_, phaseI);
            q *= readCycle(sine_, phaseQ);
        } else {
            q = 0.0f;
        }
        if (std::fabs(in) < kTinySample) in = 0.0f;
        if (std::fabs(q) < kTinySample) q = 0.0f;
        const float up = in + q, down = in - q;
        a[i] = up;
        b[i] = down;
        m[i] = (1.0f - mix) * up + mix * down;
    }
    phaseI_[v] = phaseI;
    phaseQ_[v] = phaseQ;
}

}  // namespace ostinar
