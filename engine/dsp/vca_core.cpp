#include "engine/dsp/vca_core.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

constexpr double kLn10 = 2.302585092994045684;

// 10^(2 * amount * am) with the exponent held within +/-kMaxAmExponent; a NaN exponent counts as 0
// (unity gain), so no modulation value can make the gain infinite or NaN.
inline float amTarget(float amount, float am) noexcept {
    const double limit = VcaCore::kMaxAmExponent;
    double e = 2.0 * static_cast<double>(amount) * static_cast<double>(am);
    if (e > limit) {
        e = limit;
    } else if (e < -limit) {
        e = -limit;
    } else if (e != e) {
        e = 0.0;
    }
    return static_cast<float>(std::exp(e * kLn10));
}

inline int32_t clampVoiceCount(int32_t n) noexcept { return n < 0 ? 0 : (n > kVoiceSlots ? kVoiceSlots : n); }

inline void zeroFloats(float* p, int32_t n) noexcept {
    if (n > 0) std::memset(p, 0, static_cast<std::size_t>(n) * sizeof(float));
}

}  // namespace

VcaCore::~VcaCore() { freeBuffers(); }

int32_t VcaCore::init(const VcaSettingsCells& settings, int32_t sampleRate, DspAllocator alloc) {
    freeBuffers();
    alloc_ = alloc;
    voiceCount_ = clampVoiceCount(settings.voiceCount);
    blockSize_ = settings.blockSize;
    history_ = settings.history;
    resetFields();
    if (blockSize_ < 1 || blockSize_ > kMaxBlockSize || history_ < 0 || history_ > kMaxHistory) {
        blockSize_ = 0;
        history_ = 0;
        return 1;
    }
    const int32_t length = bufferLength();
    storage_ = alloc_.allocate(static_cast<std::size_t>(kVoiceSlots) * static_cast<std::size_t>(length));
    if (!storage_ || saturator_.init(sampleRate, alloc_) != 0) {
        freeBuffers();
        return 1;
    }
    zeroFloats(storage_, kVoiceSlots * length);
    for (int32_t v = 0; v < kVoiceSlots; ++v) buffers_[v] = storage_ + v * length;
    setSampleRate(static_cast<float>(sampleRate));
    return 0;
}

void VcaCore::resetFields() {
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        voiceState_[v] = kVoiceFree;
        amGain_[v] = 0.0f;
        dcState_[v] = 0.0f;
        flushArmed_[v] = 1;
    }
    amAmount_ = 0.0f;
    targetLevel_ = 0.0f;
    level_ = 0.0f;
    saturation_ = 0;
    allVoices_ = 0;
}

void VcaCore::setSampleRate(float rate) {
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    sampleRate_ = rate;
    const double msSamples = static_cast<double>(rate) * 0.001;
    const double block = blockSize_ > 0 ? blockSize_ : kBlockSize;
    amSampleCoef_ = onePoleCoefficient(msSamples);
    amBlockCoef_ = onePoleCoefficient(msSamples, block);
    levelCoef_ = onePoleCoefficient(msSamples * 10.0, block);
    dcPole_ = static_cast<float>(std::pow(10.0, -16.0 / static_cast<double>(rate)));
    dcGain_ = 1.0f - dcPole_;
    saturator_.setSampleRate(rate);
}

void VcaCore::freeBuffers() {
    if (storage_ && alloc_.release) alloc_.release(storage_);
    storage_ = nullptr;
    for (float*& b : buffers_) b = nullptr;
    saturator_.freeBuffers();
}

int32_t VcaCore::handleMessage(const VcaSettingsCells& settings, int32_t localCode) {
    switch (localCode) {
        case kVcaCodeVoiceCount:
            voiceCount_ = clampVoiceCount(settings.voiceCount);
            break;
        case kVcaCodeVoiceState:
            if (voiceCount_ > 0) {
                int32_t v = settings.voice;
                v = v < 0 ? 0 : (v > voiceCount_ - 1 ? voiceCount_ - 1 : v);
                voiceState_[v] = settings.voiceState;
            }
            break;
        case kVcaCodeAmAmount:
            amAmount_ = settings.amAmount == settings.amAmount ? settings.amAmount : 0.0f;
            break;
        case kVcaCodeSaturation: {
            const int32_t on = settings.saturation != 0 ? 1 : 0;
            // Lines left over from an earlier saturated stretch would replay their tail.
            if (on && !saturation_) saturator_.resetAll();
            saturation_ = on;
            break;
        }
        case kVcaCodeAllVoicesOn:
            allVoices_ = 1;
            break;
        case kVcaCodeAllVoicesOff:
            allVoices_ = 0;
            break;
        case kVcaCodeLevel: {
            // gain = 10^(dB / 20), dB held within the range the level controls can reach; NaN mutes.
            const float db = settings.levelDb;
            if (db != db) {
                targetLevel_ = 0.0f;
            } else {
                const double bounded = db < kMinLevelDb ? kMinLevelDb : (db > kMaxLevelDb ? kMaxLevelDb : db);
                targetLevel_ = static_cast<float>(std::pow(10.0, bounded * 0.05));
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

void VcaCore::computeGain(int32_t v, const VcaVoiceInput& in) noexcept {
    float* curve = gainCurve_.data();
    const int32_t n = blockSize_;
    const float* env = in.envelope;
    if (!env) {
        zeroFloats(curve, n);
        return;
    }
    if (!in.am) {
        for (int32_t i = 0; i < n; ++i) curve[i] = clampFinite(env[i], kInputLimit);
        return;
    }
    const float amount = amAmount_;
    float g = amGain_[v];
    if (!in.amControlRate) {
        const float coef = amSampleCoef_;
        const float* am = in.am;
        for (int32_t i = 0; i < n; ++i) {
            g = glideStep(g, amTarget(amount, am[i]), coef);
            curve[i] = g * clampFinite(env[i], kInputLimit);
        }
    } else {
        g = glideStep(g, amTarget(amount, in.am[0]), amBlockCoef_);
        for (int32_t i = 0; i < n; ++i) curve[i] = g * clampFinite(env[i], kInputLimit);
    }
    amGain_[v] = g;
}

void VcaCore::runVoice(int32_t v, const VcaVoiceInput& in) noexcept {
    computeGain(v, in);
    float* buffer = buffers_[v];
    float* out = buffer + history_;
    const int32_t n = blockSize_;
    if (history_ > 0) {
        std::memmove(buffer, buffer + n, static_cast<std::size_t>(history_) * sizeof(float));
    }
    if (!in.audio) {
        // An unplugged voice is silent, never a replay of its last block.
        zeroFloats(out, n);
        dcState_[v] = 0.0f;
        saturator_.reset(v);
        return;
    }

    const float* x = in.audio;
    const float* curve = gainCurve_.data();
    const float pole = dcPole_;
    const float gain = dcGain_;
    const float level = level_;
    float s = dcState_[v];
    for (int32_t i = 0; i < n; ++i) {
        const float xi = clampFinite(x[i], kInputLimit);
        s = xi * gain + s * pole;
        s = flushTiny(s);
        out[i] = (xi - s) * curve[i] * level;
    }
    if (saturation_) saturator_.process(out, n, v);
    dcState_[v] = s;

    // Once the gain has closed, flush the vanishing tail to exact zeros (once per closing).
    if (curve[0] == 0.0f) {
        if (flushArmed_[v]) {
            flushArmed_[v] = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (std::fabs(out[i]) < kSilenceFloor) out[i] = 0.0f;
            }
        }
    } else {
        flushArmed_[v] = 1;
    }
}

void VcaCore::process(const VcaInputs& inputs) noexcept {
    if (!storage_) return;
    float level = level_;
    level = glideToward(level, targetLevel_, levelCoef_);
    level_ = level;

    for (int32_t v = 0; v < voiceCount_; ++v) {
        if (!allVoices_ && voiceState_[v] != kVoiceSounding) {
            saturator_.reset(v);
            dcState_[v] = 0.0f;
            continue;
        }
        runVoice(v, inputs[static_cast<std::size_t>(v)]);
    }
}

void VcaCore::silenceOutputs() noexcept {
    if (!storage_) return;
    zeroFloats(storage_, kVoiceSlots * bufferLength());
    for (float& s : dcState_) s = 0.0f;
    saturator_.resetAll();
}

void VcaCore::clearVoice(int32_t voice) noexcept {
    if (!storage_ || voice < 0 || voice >= kVoiceSlots) return;
    zeroFloats(buffers_[voice], bufferLength());
    dcState_[voice] = 0.0f;
    saturator_.reset(voice);
}

}  // namespace ostinar
