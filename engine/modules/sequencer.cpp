// The sequencer's set-up side: preparation, settings and step tables from commands, jacks.
// Its block processing is in sequencer_steps.cpp.
#include <algorithm>
#include <cmath>

#include "engine/dsp/one_pole.h"
#include "engine/float_index.h"
#include "engine/modules/sequencer.h"

namespace ostinar {

namespace {
constexpr PortSpec kValue{kPortSignal, 1, 1};
constexpr PortSpec kTrigger{kPortTrigger, 1, 1};
constexpr PortSpec kPorts[13] = {kValue,   kValue,   kValue,   kValue,   kTrigger, kTrigger, kTrigger,
                                 kTrigger, kTrigger, kTrigger, kTrigger, kTrigger, kTrigger};
// Inputs from the row inputs on are counted (rows, then set step 1..8).
constexpr int kFirstCountedInput = 3;
constexpr int kInitialGateBlocks = 10;
constexpr int kLastRowMode = 11;  // 11: output 4 keeps its row
constexpr double kMsPerSecond = 1000.0;
constexpr double kSecondsPerMinute = 60.0;
// Far beyond the panel's eight ticks; keeps tick counts and gate counters within int32.
constexpr int32_t kMaxStepLength = 1 << 24;
constexpr int32_t kMaxGateBlocks = 1 << 30;

float unitValue(float x) { return x >= -1.0f ? (x <= 1.0f ? x : 1.0f) : (x < -1.0f ? -1.0f : 0.0f); }
}  // namespace

int32_t SequencerModule::init(const SequencerSettings& config, int32_t code, int32_t sampleRate) {
    fm_.clearAll();
    triggerInputCount_ = running_ = startRequest_ = stopRequest_ = startTick_ = 0;
    ended_ = 1;
    phase_ = 0.0;
    rate_ = 1.0f;
    stepPeriodMs_ = kMsPerSecond;
    fmAmount_ = 0.0f;
    for (int k = 0; k < kSteps; ++k) {
        tickCount_[k] = tie_[k] = repeat_[k] = length_[k] = 0;
        next_[k] = (k + 1) % kSteps;
        previous_[k] = (k + kSteps - 1) % kSteps;
        for (auto& row : values_) row[k] = 0.0f;
    }
    step_ = kSteps - 1;
    for (int k = 0; k < 4; ++k) {
        output_[k] = target_[k] = 0.0f;
        ratio_[k] = slew_[k] = 1.0f;
        slewMs_[k] = 0.0f;
        heldBits_[k] = 0;
        heldBlocks_[k] = 0;
    }
    backAndForth_ = backwards_ = gateCounter_ = sequenceGate_ = 0;
    gateBlocks_ = kInitialGateBlocks;
    chaosValue_ = 0.0001;
    rowMode_ = row_ = 0;
    for (auto& x : lastSeen_) x = 0;
    for (int o = 0; o < 13; ++o) rose_[o] = visible_[o] = 0;
    // semitoneRatio_[k] = 2^((k - 12) / 12): -1 octave .. +1 octave.
    const double semitone = std::exp2(1.0 / 12.0);
    for (int k = 0; k < 25; ++k) semitoneRatio_[k] = static_cast<float>(std::pow(semitone, k - 12));

    const int32_t result = initJacks(kPorts, config, code == kInitCode);
    sampleRate_ = static_cast<float>(sampleRate);
    // The initial gate length is ten blocks at the rate of preparation.
    gateTimeMs_ = static_cast<float>(kInitialGateBlocks * out_.block * kMsPerSecond / sampleRate);
    computeRateTimes();
    return result;
}

void SequencerModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    computeRateTimes();
}

void SequencerModule::freeBuffers() { out_.free(); }

// Block length in ms, slew coefficients and the sequence trigger's length in blocks, from the
// times in ms at the current rate.
void SequencerModule::computeRateTimes() {
    if (!(sampleRate_ > 0.0f)) return;
    const int32_t block = out_.block > 0 ? out_.block : kBlockSize;
    samplesPerMs_ = static_cast<float>(sampleRate_ / kMsPerSecond);
    blockMs_ = block * kMsPerSecond / sampleRate_;
    for (int k = 0; k < 4; ++k) slew_[k] = onePoleCoefficientMs(slewMs_[k], samplesPerMs_, block);
    const float blocksPerMs = static_cast<float>(1.0 / blockMs_);
    gateBlocks_ = saturatingInt(gateTimeMs_ * blocksPerMs + 0.5f, kMinGateBlocks, kMaxGateBlocks);
}

int32_t SequencerModule::handleMessage(const SequencerSettings& s, int32_t localCode) {
    switch (localCode) {
        // The later of a start and a stop request wins: a stop left over from a play-mode change
        // made while nothing used the sequencer must not cancel a start that came after it.
        case kSequencerCodeStart:
            startRequest_ = 1;
            stopRequest_ = 0;
            break;
        case kSequencerCodeStop:
            stopRequest_ = 1;
            startRequest_ = 0;
            break;
        case kSequencerCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kSequencerCodeSettings: {
            backAndForth_ = s.backAndForth != 0 ? 1 : 0;
            double r = s.rate;
            double floor = kMinRateHz;
            if (s.tempoSync != 0) {
                const double beatsPerSecond = static_cast<double>(s.tempo) / kSecondsPerMinute;
                const double n = s.tempoRatio;
                r = n < 0 ? beatsPerSecond / -n : n * beatsPerSecond;
                floor = kMinTempoRateHz;
            }
            if (!(r >= floor)) r = floor;
            rate_ = static_cast<float>(r);
            stepPeriodMs_ = kMsPerSecond / r;  // 0 for an infinite rate: a tick every block
            fmAmount_ = std::isfinite(s.fmAmount) ? s.fmAmount : 0.0f;
            slewMs_[0] = s.slew1;
            slewMs_[1] = s.slew2;
            slewMs_[2] = s.slew3;
            slewMs_[3] = s.slew4;
            gateTimeMs_ = s.gateTime;
            computeRateTimes();
            rowMode_ = s.rowMode >= 0 && s.rowMode <= kLastRowMode ? s.rowMode : kLastRowMode;
            break;
        }
        case kSequencerCodeStep:
            if (s.index >= 0 && s.index < kSteps) {
                storeStep(s);
                rebuildPrevious();
            }
            break;
        case kSequencerCodeGoToStep:
            if (s.index >= 0 && s.index < kSteps) goToStep(s.index);
            break;
        case kSequencerCodeRow:
            if (s.index >= 0 && s.index < kRows) row_ = s.index;
            break;
        default:
            break;
    }
    return 0;
}

void SequencerModule::storeStep(const SequencerSettings& s) {
    const int32_t k = s.index;
    values_[0][k] = unitValue(s.value1);
    values_[1][k] = unitValue(s.value2);
    values_[2][k] = unitValue(s.value3);
    length_[k] = std::clamp(s.length, 0, kMaxStepLength);
    tie_[k] = s.tie;
    repeat_[k] = s.repeat;
    if (s.next <= kSteps) next_[k] = s.next < 0 ? -1 : s.next;
}

// Back-and-forth play walks back along the steps that point at each step; a step nothing points
// at keeps its former predecessor.
void SequencerModule::rebuildPrevious() {
    for (int32_t j = 0; j < kSteps; ++j)
        if (next_[j] >= 0 && next_[j] < kSteps) previous_[next_[j]] = j;
}

void SequencerModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    const int i = selectorIndex(kSequencerInputSlots, slot);
    if (i < 0 || voice < 0 || voice >= kVoiceSlots) return;
    if (i >= kFirstCountedInput && !in_.slots[i][voice] && source) ++triggerInputCount_;
    if (i >= kFirstCountedInput && in_.slots[i][voice] && !source) --triggerInputCount_;
    in_.bind(i, source, voice);
}

void SequencerModule::clearInput(int32_t slot, int32_t voice) { bindInput(slot, nullptr, voice); }

void SequencerModule::addUser() {
    ++out_.connectionTotal;
    out_.active = 1;
    out_.flushPending = 1;
}

void SequencerModule::removeUser() {
    if (out_.connectionTotal > 0) --out_.connectionTotal;
    if (out_.connectionTotal <= 0) out_.active = 0;
}

}  // namespace ostinar
