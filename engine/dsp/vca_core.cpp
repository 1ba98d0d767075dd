#include "engine/dsp/vca_core.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/block_history.h"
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

using Row = std::array<float, VcaCore::kMaxBlockSize>;
// The envelope of a voice without an envelope.
alignas(32) constexpr Row kSilentRow{};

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
            setVoiceState(settings.voice, settings.voiceState);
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

// The AM gain of every sample: the smoothed 10^(2 amount am) while AM is patched and an envelope
// couples the voice, else none (null). Without an envelope the gain stays where it was, as the
// curve is silent whatever it holds.
const float* VcaCore::amGains(int32_t v, const VcaVoiceInput& in) noexcept {
    if (!in.envelope || !in.am) return nullptr;
    float* row = amRows_[static_cast<std::size_t>(v)].data();
    const float amount = amAmount_;
    const int32_t n = blockSize_;
    float g = amGain_[v];
    if (!in.amControlRate) {
        const float coef = amSampleCoef_;
        const float* am = in.am;
        for (int32_t i = 0; i < n; ++i) {
            g = glideStep(g, amTarget(amount, am[i]), coef);
            row[i] = g;
        }
    } else {
        g = glideStep(g, amTarget(amount, in.am[0]), amBlockCoef_);
        for (int32_t i = 0; i < n; ++i) row[i] = g;
    }
    amGain_[v] = g;
    return row;
}

// Moves the voice's history along and queues its block for the lanes; an unplugged voice is
// silenced here instead, never a replay of its last block.
bool VcaCore::queueVoice(int32_t v, const VcaVoiceInput& in, VcaLaneRun& run) noexcept {
    const float* am = amGains(v, in);
    float* buffer = buffers_[v];
    float* out = buffer + history_;
    const int32_t n = blockSize_;
    keepBlockHistory(buffer, history_, n);
    if (!in.audio) {
        zeroFloats(out, n);
        dcState_[v] = 0.0f;
        saturator_.reset(v);
        return false;
    }
    const float* env = in.envelope ? in.envelope : kSilentRow.data();
    run.add(in.audio, env, am, out, dcState_[v]);
    return true;
}

// After the lanes: the saturator, the tracker, and once the gain has closed (its first sample,
// `closing`, is 0) the vanishing tail flushed to exact zeros, once per closing.
void VcaCore::finishVoice(int32_t v, float* out, float closing) noexcept {
    const int32_t n = blockSize_;
    if (saturation_) saturator_.process(out, n, v);
    if (closing == 0.0f) {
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

void VcaCore::process(const VcaInputs& inputs, VcaLaneKernel kernel) noexcept {
    if (!storage_) return;
    float level = level_;
    level = glideToward(level, targetLevel_, levelCoef_);
    level_ = level;

    VcaLaneRun run;
    int32_t queued[kVoiceSlots];
    for (int32_t v = 0; v < voiceCount_; ++v) {
        if (!runsVoice(v)) {
            saturator_.reset(v);
            dcState_[v] = 0.0f;
            continue;
        }
        const int32_t k = run.count;
        if (queueVoice(v, inputs[static_cast<std::size_t>(v)], run)) queued[k] = v;
    }
    if (run.count == 0) return;  // every voice resting
    kernel(VcaLaneSetup{dcPole_, dcGain_, level}, run, blockSize_);
    for (int32_t k = 0; k < run.count; ++k) {
        const int32_t v = queued[k];
        dcState_[v] = run.dc[k];
        const float first = clampFinite(run.env[k][0], kInputLimit);
        finishVoice(v, run.out[k], run.am[k] ? run.am[k][0] * first : first);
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
