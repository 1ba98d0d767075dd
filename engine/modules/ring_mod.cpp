/*
 * Multiplies each voice's audio by a carrier and mixes the product with the dry signal, one block
 * at a time. init has to succeed first, since process does nothing without the filter lines and
 * the sine table. handleMessage only stores settings; runVoice turns them into pitch and depth at
 * the start of a block, so changes land on block edges. Oscillator phase, depth and filter state
 * carry over from block to block, and ranFlag_ tells stopVoice whether a voice still has something
 * to clear.
 */
#include "engine/modules/ring_mod.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"
#include "engine/engine_alloc.h"
#include "engine/tables.h"

namespace ostinar {

namespace {

constexpr PortSpec kPorts[1] = {{kPortSignal, 0, 0}};

// The first sample of a bound control input; a NaN or infinite value counts as 0.
float firstValue(const SignalPort* p) {
    const float x = p ? p->data[0] : 0.0f;
    return std::isfinite(x) ? x : 0.0f;
}

// x held within lo..hi; NaN gives lo.
float bounded(float x, float lo, float hi) { return x > hi ? hi : (x >= lo ? x : lo); }

}  // namespace

int32_t RingModModule::init(const RingModSettings& config, int32_t code, int32_t sampleRate) {
    freeBuffers();
    // With any other code the engine fields of config are ignored: the jacks take their own
    // geometry and the sine table is built here.
    const bool engineConfig = code == kInitCode;
    oversampling_ = 0;
    baseFrequency_ = 100.0f;
    fmAmount_ = depthAmount_ = baseDepth_ = 1.0f;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        // Starting as if it had run makes the first stopVoice silence the output and clear the
        // lines.
        ranFlag_[v] = 1;
        phase_[v] = 0.0f;
        depth_[v] = 1.0f;
        positions_[v] = FirLines{};
    }
    int32_t failed = initJacks(kPorts, config, engineConfig);
    lines_ =
        allocateFloats(static_cast<std::size_t>(kVoiceSlots) * kLinesPerVoice * HalfBandFir::kLineLength);
    if (!lines_) failed = 1;
    if (lendOrBuildSine(engineConfig ? config.sineTable : RangeTable{}, ownSine_, sine_) != 0) failed = 1;
    if (failed) {
        freeBuffers();
        return 1;
    }
    setSampleRate(static_cast<float>(sampleRate));
    return 0;
}

void RingModModule::setSampleRate(float sr) {
    // An unusable rate leaves the previous rate, period and smoothing in place.
    if (!(sr > 0.0f) || !std::isfinite(sr)) return;
    sampleRate_ = sr;
    samplePeriod_ = 1.0f / sr;
    depthSmoothing_ = onePoleCoefficient(sr * static_cast<float>(kDepthTimeConstantSeconds));
}

void RingModModule::freeBuffers() {
    out_.free();
    freeFloats(lines_);
    freeRangeTable(ownSine_);
    // sine_ may only borrow the engine's table, so it is reset, while just the table built here is
    // freed.
    sine_ = RangeTable{};
}

int32_t RingModModule::handleMessage(const RingModSettings& s, int32_t localCode) {
    switch (localCode) {
        case kRingModCodeSettings:
            baseFrequency_ = s.frequency;
            // A NaN depth passes this test and becomes 0 in runVoice, where bounded holds the
            // target.
            baseDepth_ = s.value < 0.0f ? 0.0f : s.value;
            oversampling_ = s.selector;
            break;
        case kRingModCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kRingModCodeVoiceState:
            voices_.set(s.voice, s.selector);
            break;
        case kRingModCodeFmAmount:
            fmAmount_ = s.value;
            break;
        case kRingModCodeDepthAmount:
            depthAmount_ = s.value;
            break;
        default:
            break;
    }
    return 0;
}

void RingModModule::releaseOutput(int32_t selector, int32_t voice) {
    // The base class drops the cable first, so that isActive already reflects it.
    SelectorJacks::releaseOutput(selector, voice);
    if (isActive()) return;
    out_.idle();
    // Covers every slot, including those above the current voice count, which process does not
    // visit.
    for (int32_t v = 0; v < kVoiceSlots; ++v) stopVoice(v);
}

// A voice that no longer sounds stops as one whose input is unplugged does, filters and all.
void RingModModule::process() {
    if (!lines_ || !sine_.data) return;
    if (out_.idle()) return;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (voices_.state[v] == kVoiceSounding)
            runVoice(v);
        else
            stopVoice(v);
    }
}

// The voice stops computing: silent output and cleared oversampling lines, so nothing old replays
// when it starts again.
void RingModModule::stopVoice(int32_t v) {
    if (!ranFlag_[v]) return;
    ranFlag_[v] = 0;
    out_.silenceVoice(v);
    if (lines_)
        for (int32_t k = 0; k < kLinesPerVoice; ++k)
            std::memset(line(v, k), 0, HalfBandFir::kLineLength * sizeof(float));
}

// One oscillator value: the phase advances first, then the sine table is read with linear
// interpolation. A phase wrapped from just past the end starts slightly below 0.
float RingModModule::oscillator(float& phase, float increment) const {
    const float last = static_cast<float>(sine_.size - 1);
    phase += increment;
    while (phase > last) phase -= static_cast<float>(sine_.size);
    // After the wrap the phase lies above -1, and the cast truncates towards 0. With 1024 entries,
    // 1023.5 wraps to -0.5, giving n = 0 and f = -0.5, so the value is extrapolated from the first
    // two entries and no negative index is read.
    const auto n = static_cast<int32_t>(phase);
    const float f = phase - static_cast<float>(n);
    return (1.0f - f) * sine_.data[n] + f * sine_.data[n + 1];
}

void RingModModule::runVoice(int32_t v) {
    const SignalPort* fm = in_.source(1, v);
    const SignalPort* depthIn = in_.source(2, v);
    double frequency = baseFrequency_;
    if (fm) {
        const double m = static_cast<double>(fmAmount_) * firstValue(fm);
        // With amount 0.5 and an FM value of 1, m is 0.5 and 64^0.5 = 8, so 100 Hz becomes 800 Hz.
        if (m != 0.0) frequency *= std::pow(kFmOctaveBase, m);
    }
    float depthTarget = baseDepth_;
    if (depthIn) {
        const double d = static_cast<double>(depthAmount_) * firstValue(depthIn);
        // The added 0.01 lets the input open a depth of 0: d = 1 gives 100 x 0.01 = 1. When d is 0
        // the base depth stays as set, without the 0.01.
        if (d != 0.0) depthTarget = static_cast<float>(std::pow(10.0, 2.0 * d) * (baseDepth_ + 0.01));
    }
    depthTarget = bounded(depthTarget, 0.0f, 1.0f);
    const float hz = bounded(static_cast<float>(frequency), kMinFrequencyHz, kMaxFrequencyHz);
    // Table entries per output sample: 4800 entries at 48000 Hz and 100 Hz give 10. Oversampling
    // calls the oscillator twice per sample, so each call moves 5 and the pitch is unchanged.
    float increment = static_cast<float>(sine_.size) * samplePeriod_ * hz;
    if (oversampling_ == 1) increment *= 0.5f;

    const SignalPort* audio = in_.slots[0][v];
    if (!out_.active || !audio) {
        stopVoice(v);
        return;
    }
    ranFlag_[v] = 1;
    float* out = out_.samples(0, v);
    const int32_t n = out_.block, history = out_.history;
    // The end of the last block moves in front of the new one before it is overwritten. With 44
    // samples and 12 of history, samples 32..43 go to -12..-1.
    std::memmove(out - history, out + n - history, static_cast<std::size_t>(history) * sizeof(float));

    float g = depth_[v];
    // One glide step per block, then g holds for all its samples. The snap makes the depth land
    // exactly on its target, so a depth of 1 leaves no dry signal.
    g = std::fabs(g - depthTarget) > kDepthSnap ? glideStep(g, depthTarget, depthSmoothing_) : depthTarget;
    depth_[v] = g;
    const float dry = 1.0f - g;

    const SignalPort* multiplier = in_.slots[3][v];
    const float* x = audio->data;
    const float* c = multiplier ? multiplier->data : nullptr;
    float phase = phase_[v];
    if (oversampling_ != 1) {
        for (int32_t i = 0; i < n; ++i) {
            const float xi = clampFinite(x[i], kInputLimit);
            // With a multiplier patched the oscillator is not called, so its phase waits and
            // resumes from there once the cable is gone.
            const float ci = c ? clampFinite(c[i], kInputLimit) : oscillator(phase, increment);
            out[i] = g * ci * xi + dry * xi;
        }
    } else {
        FirLines& pos = positions_[v];
        float* audioLine = line(v, kAudioLine);
        float* carrierLine = line(v, kCarrierLine);
        float* decimatorLine = line(v, kDecimatorLine);
        for (int32_t i = 0; i < n; ++i) {
            const float xi = clampFinite(x[i], kInputLimit);
            float u0, u1, c0, c1;
            HalfBandFir::interpolate(audioLine, pos.audio, xi, u0, u1);
            if (c) {
                HalfBandFir::interpolate(carrierLine, pos.carrier, clampFinite(c[i], kInputLimit), c0, c1);
            } else {
                c0 = oscillator(phase, increment);
                c1 = oscillator(phase, increment);
            }
            out[i] = HalfBandFir::decimate(decimatorLine, pos.decimator, u0 * g * c0, u1 * g * c1) + dry * xi;
        }
    }
    phase_[v] = phase;
}

}  // namespace ostinar
