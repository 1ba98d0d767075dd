#pragma once
// The voltage-controlled amplifier of one output bus, for all 32 voice slots.
//
// Per voice and sample:
//   s   = x * dcGain + s * dcPole                      (one-pole tracker of the input's DC)
//   out = (x - s) * gain[i] * level                    (DC-blocked input times the gain curve)
//   gain[i] = env[i]                                   (AM unpatched)
//   gain[i] = amGain * env[i],  amGain -> 10^(2 * amAmount * am)   (smoothed, 1 ms)
//   level   -> 10^(levelDb / 20)                       (smoothed once per block, 10 ms)
// and optionally the oversampled saturator on every voice slot.
//
// dcPole = 10^(-16 / sampleRate): a high-pass whose step response falls by 20 dB every 1/16 s
// (corner 16 ln(10) / 2 pi = 5.86 Hz).
//
// The kernel owns the 32 output buffers (history in front of each block) so the module's output
// ports can point straight into them; the module supplies the input blocks for each process call.
#include <array>
#include <cstdint>

#include "engine/dsp/saturator.h"
#include "engine/dsp/vca_lanes.h"
#include "engine/engine_constants.h"

namespace ostinar {

// The cells of the VCA settings block the engine fills before each command, in the block's order
// (same layout as the engine's own block, so the module can bit_cast it across).
struct VcaSettingsCells {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float amAmount = 0.0f;
    int32_t saturation = 0;
    float levelDb = 0.0f;
};
static_assert(sizeof(VcaSettingsCells) == 8 * 4, "VCA settings are eight 32-bit cells");

// Module-local codes of VcaCore::handleMessage. Any other code does nothing.
enum VcaLocalCode : int32_t {
    kVcaCodeVoiceCount = 100,    // voiceCount
    kVcaCodeVoiceState = 101,    // voice, voiceState
    kVcaCodeAmAmount = 102,      // amAmount
    kVcaCodeSaturation = 103,    // saturation
    kVcaCodeAllVoicesOn = 104,   // mono play modes: every voice below the count runs
    kVcaCodeAllVoicesOff = 105,  // poly: only sounding voices run
    kVcaCodeLevel = 112,         // levelDb
};

// What one voice slot reads during one block; pointers are to the block's first sample.
struct VcaVoiceInput {
    const float* audio = nullptr;     // null: unpatched, the voice's block is silence
    const float* envelope = nullptr;  // null: no envelope coupling, gain 0
    const float* am = nullptr;        // AM source (voice 0's block when that port is shared)
    bool amControlRate = false;       // true: only am[0] is read, the AM gain steps once per block
};
using VcaInputs = std::array<VcaVoiceInput, kVoiceSlots>;

class VcaCore {
public:
    // The AM gains live in fixed work arrays; longer blocks are refused by init.
    static constexpr int32_t kMaxBlockSize = kVcaLaneMaxBlock;
    static constexpr int32_t kMaxHistory = 256;
    // 2 * amAmount * am is held within +/-4 (x10^-4 .. x10^4, +/-80 dB): every nominal source
    // (+/-1 at full amount gives +/-2) passes untouched, hostile values cannot overflow.
    static constexpr float kMaxAmExponent = 4.0f;
    // Two level curves of +12 dB each are the most a patch can ask for.
    static constexpr float kMinLevelDb = -200.0f;
    static constexpr float kMaxLevelDb = 24.0f;
    // Inputs beyond this (and infinities) are clamped, NaN read as 0, so the DC tracker and the
    // outputs stay finite.
    static constexpr float kInputLimit = kVcaInputLimit;
    static constexpr float kSilenceFloor = 1e-37f;

    VcaCore() = default;
    ~VcaCore();
    VcaCore(const VcaCore&) = delete;
    VcaCore& operator=(const VcaCore&) = delete;

    // Reads voiceCount, blockSize and history from the settings, allocates 32 zeroed output
    // buffers of history + blockSize floats and the saturator's lines, and resets every field.
    // 0, or 1 with everything freed when an allocation fails or the sizes are out of range.
    int32_t init(const VcaSettingsCells& settings, int32_t sampleRate,
                 DspAllocator alloc = defaultDspAllocator());
    void setSampleRate(float rate);
    void freeBuffers();

    int32_t handleMessage(const VcaSettingsCells& settings, int32_t localCode);
    // What kVcaCodeVoiceState sets, which the render sends for every sounding voice at every block:
    // inline, outside the message switch. Voice numbers are held within the count.
    void setVoiceState(int32_t v, int32_t state) {
        if (voiceCount_ <= 0) return;
        voiceState_[v < 0 ? 0 : (v > voiceCount_ - 1 ? voiceCount_ - 1 : v)] = state;
    }

    // One block of the running VCA: level smoothing, then every voice slot below voiceCount that
    // is sounding (or every one of them in the all-voices mode). A non-sounding voice keeps its
    // previous block (the buses skip it); an unpatched voice outputs silence. The sounding voices'
    // samples run through `kernel`, side by side unless a test asks for one voice after the other.
    void process(const VcaInputs& inputs, VcaLaneKernel kernel = runVcaLanes) noexcept;
    // Zeroes every output buffer (history and block), the DC trackers and the saturator lines of
    // all 32 slots: what a VCA that stops running does once, so no stale block reaches the buses.
    void silenceOutputs() noexcept;
    // The same for one voice slot.
    void clearVoice(int32_t voice) noexcept;

    float* outputBuffer(int32_t voice) const { return buffers_[voice]; }
    float* outputBlock(int32_t voice) const { return buffers_[voice] + history_; }
    const OversampledSaturator& saturator() const { return saturator_; }

    int32_t voiceCount() const { return voiceCount_; }
    int32_t blockSize() const { return blockSize_; }
    int32_t history() const { return history_; }
    int32_t bufferLength() const { return history_ + blockSize_; }
    float sampleRate() const { return sampleRate_; }
    int32_t voiceState(int32_t v) const { return voiceState_[v]; }
    float amAmount() const { return amAmount_; }
    float amGain(int32_t v) const { return amGain_[v]; }
    float dcState(int32_t v) const { return dcState_[v]; }
    float targetLevel() const { return targetLevel_; }
    float level() const { return level_; }
    bool saturation() const { return saturation_ != 0; }
    bool allVoices() const { return allVoices_ != 0; }
    // Whether process() reads voice v's inputs this block: a sounding voice, or any in the
    // all-voices mode.
    bool runsVoice(int32_t v) const { return allVoices_ != 0 || voiceState_[v] == kVoiceSounding; }

private:
    const float* amGains(int32_t v, const VcaVoiceInput& in) noexcept;
    bool queueVoice(int32_t v, const VcaVoiceInput& in, VcaLaneRun& run) noexcept;
    void finishVoice(int32_t v, float* out, float closing) noexcept;
    void resetFields();

    int32_t voiceCount_ = 0;
    int32_t blockSize_ = 0;
    int32_t history_ = 0;
    float sampleRate_ = 44100.0f;

    float* storage_ = nullptr;  // all 32 buffers in one allocation
    float* buffers_[kVoiceSlots] = {};
    DspAllocator alloc_{};
    // Each voice's AM gain for every sample of the block, while its AM input is patched.
    std::array<std::array<float, kMaxBlockSize>, kVoiceSlots> amRows_{};

    int32_t voiceState_[kVoiceSlots] = {};
    float amGain_[kVoiceSlots] = {};
    float dcState_[kVoiceSlots] = {};
    int32_t flushArmed_[kVoiceSlots] = {};

    float amAmount_ = 0.0f;
    float targetLevel_ = 0.0f;
    float level_ = 0.0f;
    int32_t saturation_ = 0;
    int32_t allVoices_ = 0;

    float amSampleCoef_ = 0.0f;
    float amBlockCoef_ = 0.0f;
    float levelCoef_ = 0.0f;
    float dcPole_ = 0.0f;
    float dcGain_ = 0.0f;

    OversampledSaturator saturator_;
};

}  // namespace ostinar
