#include "engine/modules/sample_hold.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/one_pole.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 1, 0}};
constexpr int kInput = 0, kTrigger = 1, kFm = 2;
constexpr float kExpLo = -3.0f, kExpHi = 3.0f;
constexpr float kMsPerSecond = 1000.0f;

double pow64(double x) { return std::pow(64.0, x); }
}  // namespace

int32_t SampleHoldModule::init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate) {
    if (config.exp64Table.data) {
        exp64_ = ScaledRangeLookup(config.exp64Table);
    } else {
        if (buildRangeTable(ownTable_, kTableSize, kExpLo, kExpHi, pow64) != 0) return 1;
        exp64_ = ScaledRangeLookup(ownTable_);
    }
    rate_ = modulatedRate_ = 1.0f;
    glideTime_ = 0.01f;
    triggerMode_ = 0;
    fmAmount_ = 0.0f;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        written_[v] = 1;
        lastGate_[v] = 0;
        held_[v] = current_[v] = phase_[v] = 0.0f;
    }
    setSampleRate(static_cast<float>(sampleRate));
    if (initJacks(kPorts, config, code == kInitCode) != 0) {
        freeRangeTable(ownTable_);
        return 1;
    }
    return 0;
}

void SampleHoldModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    msSamples_ = sr / kMsPerSecond;
    glideCoefficient_ = onePoleCoefficientMs(glideTime_, msSamples_);
}

void SampleHoldModule::freeBuffers() {
    out_.free();
    freeRangeTable(ownTable_);
    exp64_ = ScaledRangeLookup();
}

int32_t SampleHoldModule::handleMessage(const SampleHoldSettings& s, int32_t localCode) {
    switch (localCode) {
        case kSampleHoldCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kSampleHoldCodeVoiceState:
            voices_.set(s.voice, s.voiceState);
            break;
        case kSampleHoldCodeSettings:
            rate_ = s.rate;
            glideTime_ = s.glideTime;
            triggerMode_ = s.triggerMode;
            fmAmount_ = s.fmAmount;
            glideCoefficient_ = onePoleCoefficientMs(glideTime_, msSamples_);
            break;
        default:
            break;
    }
    return 0;
}

void SampleHoldModule::flush() {
    out_.flushPending = 0;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        out_.silenceVoice(v);
        written_[v] = 0;
        held_[v] = current_[v] = 0.0f;
    }
}

void SampleHoldModule::idleVoice(int32_t v) {
    if (!written_[v]) return;
    out_.silenceVoice(v);
    held_[v] = current_[v] = 0.0f;
    written_[v] = 0;
}

void SampleHoldModule::process() {
    if (!out_.active) {
        if (out_.flushPending) flush();
        return;
    }
    const int32_t n = voices_.voices;
    // A shared input is sampled once, by slot 0, while any voice sounds; the output ports carry
    // the mark so that consumers read slot 0 for every voice.
    const SignalPort* first = in_.slots[kInput][0];
    const int32_t shared = first && first->shared ? 1 : 0;
    for (auto& p : out_.ports[0]) p.shared = shared;
    bool run[kVoiceLanes] = {};
    if (shared) {
        for (int32_t v = 0; v < n; ++v) run[0] |= voices_.state[v] == kVoiceSounding;
    } else {
        for (int32_t v = 0; v < n; ++v) run[v] = voices_.state[v] == kVoiceSounding && in_.slots[kInput][v];
    }
    for (int32_t v = 0; v < n; ++v)
        if (!run[v]) idleVoice(v);
    runVoices(run);
}

// The block's held value, clock period and whether the clock is counted sample by sample, for one
// running voice; a voice whose period cannot end in this block just moves its phase on.
void SampleHoldModule::startVoice(int32_t v, const float* input, SampleHoldLanes& b) {
    SignalPort& port = out_.ports[0][v];
    const int32_t block = out_.block;
    b.held[v] = held_[v];
    b.current[v] = current_[v];
    b.phase[v] = phase_[v];
    b.period[v] = 0.0f;
    b.clocked[v] = 0;
    if (triggerMode_ != 0) {
        phase_[v] = 0.0f;
        port.controlRate = 1;
        const SignalPort* t = in_.source(kTrigger, v);
        if (const GateRecord* r = t ? t->gateRecord() : nullptr) {
            if (r->gate == 1 && (r->gate != lastGate_[v] || r->retrigger == 1)) b.held[v] = input[0];
            lastGate_[v] = r->gate;
        }
        return;
    }
    // 64^x from the engine's table (-3 < x < 3, clamped outside); an FM value of exactly 0 leaves
    // the rate alone.
    const SignalPort* fm = in_.source(kFm, v);
    const float m = fm ? fm->data[0] : 0.0f;
    float r = m != 0.0f ? rate_ * exp64_(m * fmAmount_) : rate_;
    if (!(r >= kMinRateHz)) r = kMinRateHz;
    modulatedRate_ = r;
    port.controlRate = r <= kControlRateLimitHz ? 1 : 0;
    const float period = sampleRate_ / r;
    b.period[v] = period;
    // Only in a block where the period can end is the clock counted sample by sample.
    b.clocked[v] = phase_[v] >= period - static_cast<float>(block) ? 1 : 0;
    if (!b.clocked[v]) phase_[v] += static_cast<float>(block);
}

// Every running voice side by side (see sample_hold_lanes.h). Lanes that do not run compute too,
// but nothing of them is kept; the inputs are read only in a block where some lane is clocked.
void SampleHoldModule::runVoices(const bool (&run)[kVoiceLanes]) {
    alignas(64) SampleHoldLanes b;
    float* out[kVoiceLanes] = {};
    const float* input[kVoiceLanes] = {};
    bool any = false, anyClocked = false;
    for (int32_t v = 0; v < kVoiceLanes; ++v) {
        b.held[v] = b.current[v] = b.phase[v] = b.period[v] = 0.0f;
        b.clocked[v] = 0;
        if (!run[v] || !(out[v] = out_.nextBlock(0, v))) continue;
        const float* in = in_.source(kInput, v)->data;
        startVoice(v, in, b);
        if (b.clocked[v]) input[v] = in, anyClocked = true;
        any = true;
    }
    if (!any) return;

    alignas(64) LaneBlock taken, glided;
    for (int32_t start = 0; start < out_.block; start += kLaneChunk) {
        const int n = std::min(kLaneChunk, out_.block - start);
        if (anyClocked) gatherLanes(input, start, n, taken);
        runSampleHoldLanes(b, glideCoefficient_, anyClocked ? &taken : nullptr, glided, n);
        scatterLanes(glided, out, start, n);
    }
    for (int32_t v = 0; v < kVoiceLanes; ++v) {
        if (!out[v]) continue;
        held_[v] = b.held[v];
        current_[v] = b.current[v];
        if (b.clocked[v]) phase_[v] = b.phase[v];
        written_[v] = 1;
    }
}

}  // namespace ostinar
