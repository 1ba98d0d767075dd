#include "engine/modules/oscillator.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/block_history.h"
#include "engine/dsp/one_pole.h"
#include "engine/engine_alloc.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
// Output order in the bank: ports 1, 2, 3, 4 (signals), 16 (cycle positions), 17 (cycle gate).
constexpr PortSpec kOscillatorPorts[6] = {
    {kPortSignal, 0, 0}, {kPortSignal, 0, 0},        {kPortSignal, 0, 0},
    {kPortSignal, 0, 0}, {kPortCyclePosition, 0, 0}, {kPortTrigger, 0, 0},
};

// Cycle ports carry the frequency in Hz and the period in seconds once the oscillator runs.
constexpr float kIdleCycleFrequencyHz = 10.0f;
constexpr float kIdleCyclePeriodS = 0.1f;
constexpr int32_t kMaxInitVoices = 31;
constexpr float kInitialWidth = 0.1f;
constexpr float kGainSettledWithin = 0.0001f;

// Slots of the input bank.
constexpr int kFm1 = 0, kFm2 = 1, kFm3 = 2, kFm4 = 3, kFm5 = 4, kPwm1 = 5, kPwm2 = 6, kSync = 7;
}  // namespace

int OscillatorModule::outputIndex(int32_t port) {
    switch (port) {
        case kPortSaw:
            return kSawRow;
        case kPortSquare:
            return kSquareRow;
        case kPortTriangle:
            return kTriangleRow;
        case kPortSine:
            return kSineRow;
        case kPortSync:
            return kSyncRow;
        case kPortCycleGate:
            return kGateRow;
        default:
            return -1;
    }
}

int32_t OscillatorModule::init(const OscillatorSettings& config, int32_t /*code*/, int32_t sampleRate,
                               int32_t index) {
    freeBuffers();
    blockSize_ = core_.blockSize();
    index_ = index;
    sampleRate_ = static_cast<float>(sampleRate);
    voices_.reset(std::min(config.voiceCount, kMaxInitVoices));
    in_.clearAll();
    unreadPositionTakers_ = 0;

    const auto fail = [this] {
        freeBuffers();
        return 1;
    };
    sine_ = config.sineTable;
    exp16_ = config.exp16Table;
    if (buildOwnTables() != 0) return fail();
    if (core_.init(index, sampleRate_, sine_, exp16_) != 0) return fail();
    historyLength_ = core_.historyLength();
    bufferLength_ = historyLength_ + blockSize_;

    const auto sumFloats = static_cast<std::size_t>(bufferLength_) * kVoiceSlots;
    expBuffers_ = allocateFloats(sumFloats);
    linBuffers_ = allocateFloats(sumFloats);
    if (!expBuffers_ || !linBuffers_) return fail();
    for (int v = 0; v < kVoiceSlots; ++v) expActive_[v] = 1;  // the first block clears them

    if (out_.allocate(kOscillatorPorts, historyLength_, blockSize_) != 0) return fail();
    for (uint8_t& r : portsControlRate_) r = 0;  // as the ports are set up
    for (int v = 0; v < kVoiceSlots; ++v) noteTakenOutputs(v);
    blocks_ = 0;
    for (auto& row : showsPrevious_)
        for (int64_t& b : row) b = 0;
    for (int v = 0; v < kVoiceSlots; ++v) {
        for (int o : {kSyncRow, kGateRow}) {
            out_.ports[o][v].param1 = kIdleCycleFrequencyHz;
            out_.ports[o][v].param2 = kIdleCyclePeriodS;
        }
        baseFrequency_[v] = 1.0f;
        pulseWidth_[v] = kInitialWidth;
        syncMode_[v] = 0;
        triangleHighPass_[v] = triangleLowPassState_[v] = triangleGainNow_[v] = 0.0f;
    }
    for (auto& a : fmAmount_) a = 1.0f;
    for (auto& a : pwmAmount_) a = 1.0f;
    loRange_ = 0;
    alwaysRun_ = 0;
    resting_ = 0;
    driftRate_ = 2e-6f;
    driftAmount_ = 1.0f;
    core_.setDrift(driftRate_, driftAmount_);
    core_.setLoRange(false);
    computeCoefficients();
    return 0;
}

int32_t OscillatorModule::buildOwnTables() {
    if (lendOrBuildSine(sine_, ownSine_, sine_) != 0) return 1;
    if (!exp16_.data) {
        if (buildRangeTable(ownExp16_, kTableSize, kExpTableLo, kExpTableHi, table_functions::pow16) != 0)
            return 1;
        exp16_ = ownExp16_;
    }
    return 0;
}

void OscillatorModule::computeCoefficients() {
    const float a = sampleRate_ * 0.001f;
    triangleFadeCoefficient_ = onePoleCoefficient(static_cast<double>(a * 0.3f));
    lowRangeTriangleFadeCoefficient_ = onePoleCoefficient(static_cast<double>(a * 2.0f));
}

void OscillatorModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    core_.setSampleRate(sr);
    computeCoefficients();
}

void OscillatorModule::freeBuffers() {
    core_.freeBuffers();
    out_.free();
    freeFloats(expBuffers_);
    freeFloats(linBuffers_);
    if (ownSine_.data) sine_ = RangeTable{};
    if (ownExp16_.data) exp16_ = RangeTable{};
    freeRangeTable(ownSine_);
    freeRangeTable(ownExp16_);
}

template <typename T>
void OscillatorModule::keepHistory(T* buffer) const {
    keepBlockHistory(buffer, historyLength_, blockSize_);
}

void OscillatorModule::process() {
    ++blocks_;
    if (out_.idle() || !expBuffers_) return;
    // With no voice sounding and every voice that ran since reset, the walk finds nothing to do.
    if (resting_ && alwaysRun_ != 1 && !voices_.anySounding()) {
        core_.advanceBlock();
        return;
    }
    int running[kVoiceSlots];
    OscillatorCoreInputs inputs[kVoiceSlots];
    OscillatorCoreOutputs outputs[kVoiceSlots];
    int count = 0;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        const OscillatorCoreOutputs& taken = taken_[v];
        // Every output but the sine needs the edges.
        const bool wanted = voices_.state[v] == kVoiceSounding && (taken.edges || taken.sine);
        if (alwaysRun_ == 1 || wanted) {
            running[count] = v;
            gatherInputs(v, inputs[count]);
            outputs[count] = taken;
            core_.setVoiceControls(v, baseFrequency_[v], pulseWidth_[v], syncMode_[v]);
            ++count;
        } else if (core_.voice(v).hasRun) {
            resetVoice(v);
        }
    }
    resting_ = count == 0;
    if (count > 0) core_.renderVoices(running, count, inputs, outputs);
    for (int i = 0; i < count; ++i) copyOutputs(running[i], inputs[i]);
    core_.advanceBlock();
}

void OscillatorModule::gatherInputs(int32_t v, OscillatorCoreInputs& in) {
    const SignalPort* fm[5];
    bool controlRate = true;
    for (int i = 0; i < 5; ++i) {
        fm[i] = in_.source(kFm1 + i, v);
        if (fm[i] && fm[i]->controlRate == 0) controlRate = false;
    }
    // Audio-rate sums cover the history too: the core reads it again when it rewinds to an edge.
    const int32_t from = controlRate ? 0 : -historyLength_;
    const int32_t to = controlRate ? 1 : blockSize_;
    float* const expSum = expBuffer(v) + historyLength_;
    float* const linSum = linBuffer(v) + historyLength_;

    if (fm[kFm1]) {
        const float a = fmAmount_[kFm1];
        for (int32_t i = from; i < to; ++i) expSum[i] = a * fm[kFm1]->data[i];
        expActive_[v] = 1;
    } else if (expActive_[v]) {
        std::fill_n(expBuffer(v), bufferLength_, 0.0f);
        expActive_[v] = 0;
    }
    // Spelled out, not a loop over the three: every voice of every block would build the list of
    // them on the stack and walk it.
    const auto add = [&](int k) {
        if (!fm[k]) return;
        const float a = fmAmount_[k];
        for (int32_t i = from; i < to; ++i) expSum[i] += a * fm[k]->data[i];
        expActive_[v] = 1;
    };
    add(kFm2);
    add(kFm4);
    add(kFm5);

    if (fm[kFm3]) {
        const float a = fmAmount_[kFm3];
        for (int32_t i = from; i < to; ++i) linSum[i] = a * fm[kFm3]->data[i];
    }

    // Pulse-width modulation is read once per block. Both inputs are summed afresh every block, so
    // a second input alone never accumulates from one block (or voice) to the next.
    float pwm = 0.0f;
    if (const SignalPort* p = in_.source(kPwm1, v)) pwm = pwmAmount_[0] * p->data[0];
    if (const SignalPort* p = in_.source(kPwm2, v)) pwm += pwmAmount_[1] * p->data[0];

    // A sum with no input is left to the core's one buffer of zeros, which every voice shares: the
    // voice's own buffer, untouched for blocks, would be fetched from far away for one zero.
    in = OscillatorCoreInputs{};
    in.expFm = fm[kFm1] || fm[kFm2] || fm[kFm4] || fm[kFm5] ? expSum : nullptr;
    in.linFm = fm[kFm3] ? linSum : nullptr;
    in.fmControlRate = controlRate;
    in.pwm = pwm;
    if (const SignalPort* master = in_.source(kSync, v)) {
        in.sync = master->cyclePositions();
        in.syncPeriod = master->param2;
    }
}

void OscillatorModule::noteTakenOutputs(int32_t v) {
    OscillatorCoreOutputs& outs = taken_[v];
    const int32_t saw = out_.counts[kSawRow][v], square = out_.counts[kSquareRow][v];
    const int32_t triangle = out_.counts[kTriangleRow][v], sine = out_.counts[kSineRow][v];
    const int32_t sync = out_.counts[kSyncRow][v], gate = out_.counts[kGateRow][v];
    outs.edges = (gate | square | sync | saw | triangle) > 0;
    outs.triangle = triangle > 0;
    outs.sine = sine > 0;
    const bool positionsBefore = outs.positions;
    outs.positions = sync > unreadPositionTakers_;
    // Positions nobody worked out while the port had only takers that never read them: a sync
    // input that comes now sees no position rather than one left from before, until the render
    // writes them.
    if (outs.positions && !positionsBefore && unreadPositionTakers_ > 0) core_.clearPositions(v);
    outs.ramp = saw > 0;
    outs.pulse = square > 0 || triangle > 0 || gate > 0;
    unsigned rows = 0;
    for (int o = 0; o < kOutputs; ++o)
        if (out_.counts[o][v] > 0) rows |= 1u << o;
    takenRows_[v] = static_cast<uint8_t>(rows);
}

void OscillatorModule::copyOutputs(int32_t v, const OscillatorCoreInputs& in) {
    const unsigned rows = takenRows_[v];
    if (rows & (1u << kSquareRow)) showRing(kSquareRow, v, OscillatorRing::Pulse);
    if (rows & (1u << kSawRow)) showRing(kSawRow, v, OscillatorRing::Ramp);
    if (rows & (1u << kSineRow)) {
        showRing(kSineRow, v, OscillatorRing::Sine);
        core_.clearBehind(v, OscillatorRing::Sine);
    }
    if (rows & (1u << kTriangleRow)) {
        keepHistory(out_.buffers[kTriangleRow][v]);
        shapeTriangle(v, out_.samples(kTriangleRow, v));
    }
    if (rows & (1u << kSyncRow)) {
        SignalPort& p = out_.ports[kSyncRow][v];
        // The period of the current frequency, not the voice's cycle (which waits for the next
        // edge): slaves size their sync window from it.
        p.param1 = core_.voice(v).frequency;
        p.param2 = 1.0f / p.param1;
        keepHistory(out_.positions[kSyncRow][v]);
        core_.readPositions(v, out_.positions[kSyncRow][v] + historyLength_);
    }
    if (rows & (1u << kGateRow)) {
        // A gate per cycle makes sense only while the pitch holds for the block.
        out_.gates[kGateRow][v].gate = in.fmControlRate && core_.pulseHighInBlock(v) ? 1 : 0;
    }
    core_.finishVoiceBlock(v);
}

void OscillatorModule::showRing(int row, int32_t v, OscillatorRing ring) {
    SignalPort& p = out_.ports[row][v];
    const bool showedPrevious = showsPrevious_[row][v] == blocks_;
    showsPrevious_[row][v] = blocks_ + 1;
    if (showedPrevious) {
        if (const float* inPlace = core_.blockInPlace(v, ring, historyLength_)) {
            p.data = inPlace;
            return;
        }
        float* own = out_.samples(row, v);
        core_.readBlock(v, ring, own, historyLength_);
        p.data = own;
        return;
    }
    keepShownBlock(row, v);
    keepHistory(out_.buffers[row][v]);
    core_.readBlock(v, ring, out_.samples(row, v));
}

void OscillatorModule::keepShownBlock(int row, int32_t v) {
    float* own = out_.samples(row, v);
    SignalPort& p = out_.ports[row][v];
    if (!own || p.data == own) return;
    std::copy_n(p.data - historyLength_, historyLength_ + blockSize_, own - historyLength_);
    p.data = own;
}

void OscillatorModule::shapeTriangle(int32_t v, float* out) {
    float g = triangleGainNow_[v];
    if (loRange_ != 0) {
        core_.readBlock(v, OscillatorRing::Triangle, out);
        if (std::fabs(g - 1.0f) > kGainSettledWithin) {
            for (int32_t i = 0; i < blockSize_; ++i) {
                out[i] *= g;
                g = glideStep(g, 1.0f, lowRangeTriangleFadeCoefficient_);
            }
        } else {
            g = 1.0f;
        }
        core_.clearBehind(v, OscillatorRing::Triangle);
    } else {
        const OscillatorVoice& s = core_.voice(v);
        const float target = s.triangleGain, k = s.triangleLeak, p = s.triangleLowPass;
        float m = triangleLowPassState_[v], h = triangleHighPass_[v];
        const bool gliding = std::fabs(g - target) > kGainSettledWithin;
        if (!gliding) g = target;
        const float fade = gliding ? triangleFadeCoefficient_ : 0.0f;
        core_.readBlock(v, OscillatorRing::Pulse, out);
        for (int32_t i = 0; i < blockSize_; ++i) {
            const float x = g * out[i];
            m = x - (x - m) * p;
            h = m * (1.0f - k) + k * h;
            out[i] = m - h;
            g = glideStep(g, target, fade);
        }
        triangleLowPassState_[v] = m;
        triangleHighPass_[v] = h;
    }
    triangleGainNow_[v] = g;
}

void OscillatorModule::resetVoice(int32_t v) {
    for (int o = 0; o < kOutputs; ++o) keepShownBlock(o, v);
    core_.resetVoice(v);
    triangleGainNow_[v] = triangleHighPass_[v] = triangleLowPassState_[v] = 0.0f;
    out_.silenceVoice(v);
}

int32_t OscillatorModule::handleMessage(const OscillatorSettings& s, int32_t localCode) {
    switch (localCode) {
        case kOscillatorCodeVoice:
            setVoice(s);
            break;
        case kOscillatorCodeRange:
            // A range change swaps the triangle's shaping: fade the new one in from silence.
            if (s.loRange != loRange_)
                for (float& g : triangleGainNow_) g = 0.0f;
            loRange_ = s.loRange;
            core_.setLoRange(loRange_ != 0);
            break;
        case kOscillatorCodeDrift:
            driftRate_ = s.driftRate;
            driftAmount_ = s.driftAmount;
            core_.setDrift(driftRate_, driftAmount_);
            break;
        case kOscillatorCodeFmAmounts:
            fmAmount_[0] = s.amount1;
            fmAmount_[1] = s.amount2;
            fmAmount_[2] = s.amount3;
            fmAmount_[3] = s.amount4;
            fmAmount_[4] = s.amount5;
            break;
        case kOscillatorCodePwmAmounts:
            pwmAmount_[0] = s.amount1;
            pwmAmount_[1] = s.amount2;
            break;
        case kOscillatorCodeFixedPitch: {
            // Fixed pitch: only voice 0 runs and every consumer reads it. All 32 slots take the
            // flag, so voices added by a later voice-count change read voice 0 as well.
            const int32_t shared = s.fixedPitch == 1 ? 1 : 0;
            for (int v = 0; v < kVoiceSlots; ++v) {
                if (shared) voices_.state[v] = kVoiceFree;
                for (auto& row : out_.ports) row[v].shared = shared;
            }
            voices_.state[0] = shared ? kVoiceSounding : kVoiceFree;
            break;
        }
        case kOscillatorCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            resting_ = 0;  // voices counted again may still hold what they last ran
            break;
        case kOscillatorCodeEveryVoice:
            alwaysRun_ = 1;
            break;
        case kOscillatorCodeSoundingVoices:
            alwaysRun_ = 0;
            break;
        default:
            break;
    }
    return 0;
}

SignalPort* OscillatorModule::getOutput(int32_t port, int32_t voice) {
    const int o = outputIndex(port);
    if (o < 0) return nullptr;
    SignalPort* p = out_.take(o, voice);
    noteTakenOutputs(voice);
    return p;
}

void OscillatorModule::releaseOutput(int32_t port, int32_t voice) {
    const int o = outputIndex(port);
    if (o < 0) return;
    out_.drop(o, voice);
    noteTakenOutputs(voice);
    if (out_.counts[o][voice] == 0) keepShownBlock(o, voice);
}

void OscillatorModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    if (slot < kFirstInputSlot || slot > kSyncSlot) return;
    // Hard sync needs cycle positions; any other source leaves the sync slot empty.
    if (slot == kSyncSlot && (source == nullptr || source->kind != kPortCyclePosition)) source = nullptr;
    in_.bind(slot - kFirstInputSlot, source, voice);
}

void OscillatorModule::changeUnreadPositionTakers(int32_t change) {
    unreadPositionTakers_ = std::max(0, unreadPositionTakers_ + change);
    for (int32_t v = 0; v < kVoiceSlots; ++v) noteTakenOutputs(v);
}

void OscillatorModule::clearInput(int32_t slot, int32_t voice) {
    if (slot >= kFirstInputSlot && slot <= kSyncSlot) in_.clear(slot - kFirstInputSlot, voice);
}

const SignalPort& OscillatorModule::port(int32_t portSelector, int32_t voice) const {
    return out_.ports[outputIndex(portSelector)][voice];
}

const SignalPort* OscillatorModule::input(int32_t slot, int32_t voice) const {
    return in_.slots[slot - kFirstInputSlot][voice];
}

}  // namespace ostinar
