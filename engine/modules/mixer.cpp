#include "engine/modules/mixer.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/block_history.h"
#include "engine/dsp/mixer_gain_lanes.h"
#include "engine/dsp/one_pole.h"
#include "engine/tables.h"

namespace ostinar {

namespace {

constexpr PortSpec kMixerPorts[MixerModule::kChannels] = {};  // sixteen signal outputs
constexpr float kExpLo = -3.0f, kExpHi = 3.0f;

double pow10(double x) { return std::pow(10.0, x); }

// gain = 10^(dB / 20) in double precision, dB held within the level range; NaN mutes.
float levelOf(float db, int32_t invert) {
    if (db != db) return 0.0f;
    const double bounded = db < MixerModule::kMinLevelDb
                               ? MixerModule::kMinLevelDb
                               : (db > MixerModule::kMaxLevelDb ? MixerModule::kMaxLevelDb : db);
    const auto level = static_cast<float>(std::pow(10.0, bounded * 0.05));
    return invert ? -level : level;
}

}  // namespace

int32_t MixerModule::init(const MixerSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    audio_.clearAll();
    mod_.clearAll();
    for (int c = 0; c < kChannels; ++c) {
        channelCount_[c] = chain_[c] = saturation_[c] = resting_[c] = 0;
        resetPending_[c] = 1;
        level_[c] = amTarget_[c] = amAmount_[c] = 1.0f;
        for (float& g : gain_[c]) g = 1.0f;
    }
    for (int32_t& h : chainHead_) h = 0;
    for (bool& settled : settledSilent_) settled = false;
    allVoices_ = 0;
    int32_t failed = out_.allocate(kMixerPorts, engineConfig ? config.history : 12,
                                   engineConfig ? config.blockSize : kBlockSize);
    // A saturator that cannot get its lines leaves its channel unsaturated (it passes blocks
    // through unchanged); the mixer itself still works.
    for (auto& s : saturators_) s.init(sampleRate);
    if (engineConfig && config.exp10Table.data) {
        exp10_ = config.exp10Table;
    } else if (buildRangeTable(ownExp10_, kTableSize, kExpLo, kExpHi, pow10) == 0) {
        exp10_ = ownExp10_;
    } else {
        failed = 1;
    }
    if (failed) {
        freeBuffers();
        return 1;
    }
    // A silent block written behind silence clears the history once every sample of it came from
    // silent blocks.
    silentAfter_ = out_.block > 0 ? 1 + (out_.history + out_.block - 1) / out_.block : 1;
    for (auto& row : silentBlocks_)
        for (int32_t& b : row) b = silentAfter_;  // the buffers start zeroed
    computeCoefficients();
    return 0;
}

void MixerModule::computeCoefficients() {
    // tau: the 0.3 ms time constant in samples.
    const float tau = sampleRate_ * kGainTimeConstantMs * 0.001f;
    sampleCoef_ = onePoleCoefficient(tau);
    blockCoef_ = onePoleCoefficient(tau, out_.block);
}

void MixerModule::setSampleRate(float sr) {
    if (!(sr > 0.0f) || !std::isfinite(sr)) return;
    sampleRate_ = sr;
    computeCoefficients();
    for (auto& s : saturators_) s.setSampleRate(sr);
}

void MixerModule::freeBuffers() {
    out_.free();
    for (auto& s : saturators_) s.freeBuffers();
    if (ownExp10_.data) freeRangeTable(ownExp10_);
    exp10_ = RangeTable{};
}

// A channel runs when its output is taken, or when it is chained (directly or through other
// chained channels) below a channel whose output is taken; a chain head also runs while any of
// its chained channels runs.
void MixerModule::findActiveChannels(bool (&active)[kChannels]) const {
    for (int c = 0; c < kChannels; ++c)
        active[c] = channelCount_[c] > 0 || (c > 0 && chain_[c] == 1 && active[c - 1]);
    int head = 0;
    for (int c = 1; c < kChannels; ++c) {
        if (chain_[c] != 1)
            head = c;
        else if (active[c])
            active[head] = true;
    }
}

void MixerModule::process() {
    if (!exp10_.data || !out_.buffers[0][0]) return;
    bool active[kChannels];
    findActiveChannels(active);
    const bool quiet = !allVoices_ && !voices_.anySounding();
    for (int c = 0; c < kChannels; ++c) {
        if (active[c])
            runChannel(c, quiet);
        else
            idleChannel(c);
    }
}

void MixerModule::silenceVoice(int c, int v) {
    std::memset(out_.buffers[c][v], 0, static_cast<std::size_t>(out_.history + out_.block) * sizeof(float));
    if (saturation_[c]) saturators_[c].reset(v);
    gain_[c][v] = level_[c];
    silentBlocks_[c][v] = silentAfter_;
}

void MixerModule::silentBlock(int c, int v) {
    float* y = out_.samples(c, v);
    keepBlockHistory(y - out_.history, out_.history, out_.block);
    std::memset(y, 0, static_cast<std::size_t>(out_.block) * sizeof(float));
    ++silentBlocks_[c][v];
}

void MixerModule::idleChannel(int c) {
    const int32_t voices = voices_.voices;
    if (resetPending_[c]) {
        resetPending_[c] = 0;
        for (int v = 0; v < voices; ++v) silenceVoice(c, v);
    }
    for (int v = 0; v < voices; ++v) {
        chainHead_[v] = c;
        out_.ports[c][v].controlRate = 1;
    }
    resting_[c] = 0;
}

void MixerModule::runChannel(int c, bool quiet) {
    const float amount = amAmount_[c] = glideToward(amAmount_[c], amTarget_[c], blockCoef_);
    // Once one pass has marked and cleared every silent voice, passes without a sounding voice
    // would find nothing left to do.
    if (quiet && resting_[c]) return;
    resting_[c] = quiet;
    if (settledSilent_[c]) return;

    MixerGainStage stage;
    stage.level = level_[c];
    stage.amAmount = amount;
    stage.coef = sampleCoef_;
    stage.linear = c >= kFirstLinearChannel;
    stage.exp10 = ScaledRangeLookup(exp10_);

    const int32_t n = out_.block;
    const bool chained = chain_[c] == 1;
    // Voices with an audio-rate AM source run their gain stages side by side once the loop has
    // sorted them out, and so, in one call, do the voices whose gain holds its target (every
    // sounding voice but while a level moves); the rest run one by one.
    MixerGainLaneRun lanes;
    int32_t laneVoice[kVoiceSlots];
    ScaledClampRun steady;
    int32_t steadyToFinish[kVoiceSlots], toFinish = 0;
    // A chained channel nobody takes, unplugged and silent in every voice, adds nothing anywhere.
    bool settled = chained && channelCount_[c] == 0;
    for (int v = 0; v < voices_.voices; ++v) {
        SignalPort& port = out_.ports[c][v];
        float* y = out_.samples(c, v);
        if (!allVoices_ && voices_.state[v] != kVoiceSounding) {
            // Silent voice: cleared once, then skipped.
            port.controlRate = 1;
            if (y[1] != 0.0f) silenceVoice(c, v);
            settled = settled && !audio_.slots[c][v] && silentBlocks_[c][v] >= silentAfter_;
            continue;
        }
        const SignalPort* in = audio_.source(c, v);
        if (!in) {
            if (silentBlocks_[c][v] < silentAfter_) {
                silentBlock(c, v);
                settled = settled && silentBlocks_[c][v] >= silentAfter_;
            }
            if (!chained) {
                chainHead_[v] = c;
                port.controlRate = 1;
            }
            continue;
        }
        settled = false;
        keepBlockHistory(y - out_.history, out_.history, n);
        silentBlocks_[c][v] = 0;
        port.controlRate = in->controlRate;
        const SignalPort* am = mod_.source(c, v);
        if (chained) {
            SignalPort& head = out_.ports[chainHead_[v]][v];
            if (head.controlRate == 1) head.controlRate = in->controlRate;
        } else {
            chainHead_[v] = c;
        }
        if (am && am->controlRate != 1) {
            laneVoice[lanes.count] = v;
            lanes.add(in->data, am->data, y, gain_[c][v]);
            continue;
        }
        // Unless the block is saturated first, it goes into the chain head in the gain's pass.
        const bool saturated = saturation_[c] && in->controlRate == 0;
        float* sum = chained && !saturated ? out_.samples(chainHead_[v], v) : nullptr;
        if (sum) silentBlocks_[chainHead_[v]][v] = 0;
        const float target = stage.blockTarget(am ? am->data : nullptr);
        if (MixerGainStage::holds(gain_[c][v], target)) {
            gain_[c][v] = target;
            steady.add(in->data, y, sum, target);
            if (!sum) steadyToFinish[toFinish++] = v;
            continue;
        }
        gain_[c][v] = stage.run(gain_[c][v], in->data, am ? am->data : nullptr, am != nullptr, y, n, sum);
        if (!sum) finishVoice(c, v);
    }
    scaleClampedBlocks(steady, MixerGainStage::kInputLimit, n);
    for (int k = 0; k < toFinish; ++k) finishVoice(c, steadyToFinish[k]);
    runMixerGainLanes(stage, lanes, n);
    for (int k = 0; k < lanes.count; ++k) {
        gain_[c][laneVoice[k]] = lanes.gain[k];
        finishVoice(c, laneVoice[k]);
    }
    settledSilent_[c] = settled;
}

// After the gain: saturation, and the sum into the chain head.
void MixerModule::finishVoice(int c, int v) {
    const int32_t n = out_.block;
    float* y = out_.samples(c, v);
    if (saturation_[c] && audio_.source(c, v)->controlRate == 0) saturators_[c].process(y, n, v);
    if (chain_[c] == 1) {
        silentBlocks_[chainHead_[v]][v] = 0;
        float* sum = out_.samples(chainHead_[v], v);
        for (int32_t i = 0; i < n; ++i) sum[i] += y[i];
    }
}

int32_t MixerModule::handleMessage(const MixerSettings& s, int32_t localCode) {
    const int32_t c = clampChannel(s.channel);
    switch (localCode) {
        case kMixerCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            for (int32_t& r : resting_) r = 0;  // voices newly counted have not been cleared
            for (bool& settled : settledSilent_) settled = false;
            break;
        case kMixerCodeVoiceState:
            setVoiceState(s.voice, s.voiceState);
            break;
        case kMixerCodeChannel:
            level_[c] = levelOf(s.value, s.invert);
            // Lines left over from an earlier saturated stretch would replay their tail.
            if (s.saturation && !saturation_[c]) saturators_[c].resetAll();
            saturation_[c] = s.saturation;
            break;
        // The AM amount knob spans -1..+1; beyond that (and NaN) it is held at its ends.
        case kMixerCodeAmAmount:
            amTarget_[c] = clampFinite(s.value, 1.0f) * 4.0f;
            break;
        case kMixerCodeChain:
            if (s.channel > 0) chain_[c] = s.chain;
            settledSilent_[c] = false;
            break;
        case kMixerCodeAllVoicesOn:
            allVoices_ = 1;
            break;
        case kMixerCodeAllVoicesOff:
            allVoices_ = 0;
            break;
        default:
            break;
    }
    return 0;
}

SignalPort* MixerModule::getOutput(int32_t port, int32_t voice) {
    const int32_t c = clampChannel(port);
    ++channelCount_[c];
    resetPending_[c] = 1;
    settledSilent_[c] = false;
    return &out_.ports[c][voice];
}

void MixerModule::releaseOutput(int32_t port, int32_t /*voice*/) {
    const int32_t c = clampChannel(port);
    if (channelCount_[c] > 0) --channelCount_[c];
}

void MixerModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    audio_.bind(clampChannel(slot), source, voice);
    settledSilent_[clampChannel(slot)] = false;
}
void MixerModule::clearInput(int32_t slot, int32_t voice) { audio_.clear(clampChannel(slot), voice); }
void MixerModule::bindModInput(int32_t slot, const SignalPort* source, int32_t voice) {
    mod_.bind(clampChannel(slot), source, voice);
}
void MixerModule::clearModInput(int32_t slot, int32_t voice) { mod_.clear(clampChannel(slot), voice); }

}  // namespace ostinar
