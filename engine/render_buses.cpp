// From the VCA outputs to the stereo output: bus sums, end-of-sound detectors, filter bank,
// stereo gains, chorus or phaser, delay, the reference tone, the bus outputs, the master gain and
// the guards that keep every sample finite and in range.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render_steps.h"

namespace ostinar::render_steps {

namespace {

// Reference tone: 440 Hz at a quarter of full scale from the shared sine table.
constexpr float kToneHz = 440.0f;
constexpr float kToneLevel = 0.25f;
constexpr float kGainSettled = 1e-4f;

// Adds every sounding voice of one VCA into its bus, each at its own bus gain.
void sumVoices(const SynthEngine& e, const float* const* voiceOut, const float* voiceGain, float* bus) {
    const int32_t n = e.blockSize;
    for (int32_t v = 0; v < e.activeVoices; ++v) {
        if (e.voiceState[v] != kVoiceSounding || !voiceOut[v]) continue;
        const float* x = voiceOut[v];
        const float g = voiceGain[v];
        for (int32_t j = 0; j < n; ++j) {
            float s = bus[j] + x[j] * g;
            bus[j] = flushTiny(s);
        }
    }
}

// End of sound: the level of the bus sum rising above 2^-3 arms the detector; decaying into the
// window [2^-3.75, 2^-3.5) raises the end trigger, leaving the window lowers it.
void detectEndOfSound(SynthEngine& e, EndDetector d, const float* bus) {
    int32_t event = 0;
    float level = d.level;
    for (int32_t j = 0; j < e.blockSize; ++j) {
        level = glideStep(level, std::fabs(bus[j]), e.levelSmoothing);
        if (level < e.endThresholdLow) {
            d.loud = 0;
            event = 1;
        }
        if (level < e.endThresholdMid) {
            if (d.loud) event = 2;
        } else if (level > e.endThresholdHigh) {
            d.loud = 1;
            event = 1;
        }
    }
    d.level = level;
    if (event == 1 && d.endGate) {
        d.endGate = 0;
        gateOff(d.trigger.gates, e.currentVoice, e.activeVoices);
        e.blockTriggersRaised = 1;
    } else if (event == 2 && !d.endGate) {
        d.endGate = 1;
        gateOn(d.trigger.gates, e.currentVoice);
        e.blockTriggersRaised = 1;
    }
}

// A smoothed gain that a runaway command value would otherwise turn into NaN forever: non-finite
// targets mute, and a smoothed value that went non-finite restarts from its target.
inline float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

// bus x (left gain, right gain), the gains gliding per sample while they are unsettled.
void applyStereoGains(SynthEngine& e, const float* bus, float gainLeft, float gainRight, float& nowLeft,
                      float& nowRight, float* left, float* right) {
    const int32_t n = e.blockSize;
    gainLeft = finiteOrZero(gainLeft);
    gainRight = finiteOrZero(gainRight);
    if (!std::isfinite(nowLeft)) nowLeft = gainLeft;
    if (!std::isfinite(nowRight)) nowRight = gainRight;
    if (std::fabs(nowLeft - gainLeft) > kGainSettled || std::fabs(nowRight - gainRight) > kGainSettled) {
        float l = nowLeft, r = nowRight;
        for (int32_t j = 0; j < n; ++j) {
            l = glideToward(l, gainLeft, e.smoothSlow);
            r = glideToward(r, gainRight, e.smoothSlow);
            left[j] = bus[j] * l;
            right[j] = bus[j] * r;
        }
        nowLeft = l;
        nowRight = r;
    } else {
        nowLeft = gainLeft;
        nowRight = gainRight;
        for (int32_t j = 0; j < n; ++j) {
            left[j] = bus[j] * gainLeft;
            right[j] = bus[j] * gainRight;
        }
    }
}

}  // namespace

// The phase stays in [0, 8192): a step that lands exactly on or just past the end wraps to a
// small positive position, never a negative one.
void renderTone(SynthEngine& e, float* tone) {
    const auto size = static_cast<float>(e.sineTable.size);
    const float step = size * e.invSampleRate * kToneHz;
    float phase = e.tonePhase;
    if (!(phase >= 0.0f && phase < size)) phase = 0.0f;
    for (int32_t j = 0; j < e.blockSize; ++j) {
        phase += step;
        while (phase >= size) phase -= size;
        if (phase < 0.0f) phase = 0.0f;
        tone[j] = readCycle(e.sineTable, phase) * kToneLevel;
    }
    e.tonePhase = phase;
}

// One VCA bus from its voice sum (already holding the reference tone, if on) to stereo.
void renderBus(SynthEngine& e, int32_t k, bool vcaRunning, EndDetector detector, float* left, float* right) {
    float* bus = k == 0 ? e.bus1Buffer : e.bus2Buffer;
    const int32_t n = e.blockSize;
    if (vcaRunning)
        sumVoices(e, k == 0 ? e.vca1Out : e.vca2Out, k == 0 ? e.voiceBus1Gain : e.voiceBus2Gain, bus);
    clampBlock(bus, n);
    if (detector.trigger.connected()) detectEndOfSound(e, detector, bus);
    const bool bank = e.filterBankOn[k] != 0;
    if (bank) {
        e.filterBanks[k].process(bus, n);
        clampBlock(bus, n);
    }
    const float boost = bank ? 2.0f : 1.0f;
    applyStereoGains(e, bus, e.busGain[2 * k] * boost, e.busGain[2 * k + 1] * boost, e.busGainNow[2 * k],
                     e.busGainNow[2 * k + 1], left, right);
    if (e.modEffectOn[k]) {
        if (e.chorusNotPhaser == 1)
            e.choruses[k].process(bus, left, right, n);
        else
            e.phasers[k].process(bus, left, right, n);
    }
    if (e.delayOn[k]) e.delays[k].process(left, right, left, right, n);
}

void copyBusOutput(SynthEngine& e, EngineSourceId id, const float* block) {
    EngineSource& src = e.sources[id];
    if (!src.connected() || !src.buffers[0]) return;
    keepHistory(src.buffers[0], e.historyLength, e.blockSize);
    std::memcpy(src.buffers[0] + e.historyLength, block,
                static_cast<std::size_t>(e.blockSize) * sizeof(float));
}

void applyMasterGain(SynthEngine& e, float* left, float* right) {
    const int32_t n = e.blockSize;
    const float target = finiteOrZero(e.masterGain);
    if (!std::isfinite(e.masterGainNow)) e.masterGainNow = target;
    if (std::fabs(e.masterGainNow - target) > kGainSettled) {
        float m = e.masterGainNow;
        for (int32_t j = 0; j < n; ++j) {
            m = glideToward(m, target, e.smoothSlow);
            left[j] *= m;
            right[j] *= m;
        }
        e.masterGainNow = m;
        return;
    }
    e.masterGainNow = target;
    if (target == 0.0f) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        return;
    }
    for (int32_t j = 0; j < n; ++j) {
        left[j] *= target;
        right[j] *= target;
    }
}

}  // namespace ostinar::render_steps
