#pragma once
// Fixed sizes and state codes shared by the engine record, the router and every module.
#include <cstdint>

namespace ostinar {

// The engine renders fixed internal blocks; the host's buffer sizes are decoupled by the FIFOs.
inline constexpr int32_t kBlockSize = 44;
// Every signal buffer keeps this many samples of the previous block in front of the block
// (the oscillator's band-limited step table chosen at 44100 Hz needs M + 1 = 9).
inline constexpr int32_t kHistoryLength = 9;
inline constexpr int32_t kBufferLength = kHistoryLength + kBlockSize;
// Every per-voice array has this many slots whatever the active voice count.
inline constexpr int32_t kVoiceSlots = 32;

inline constexpr float kPrepareSampleRateHz = 44100.0f;
inline constexpr int32_t kPrepareSampleRateInt = 44100;

// Voice states shared by the voice logic and every module's per-voice state.
inline constexpr int32_t kVoiceSounding = 16;
inline constexpr int32_t kVoiceFree = 18;

// Envelope stages as stored per voice; the voice logic and the render compare these numbers.
enum EnvelopeStage : int32_t {
    kStageDischarge = 65,
    kStageAttack = 66,
    kStageDecay = 67,
    kStageSustain = 68,
    kStageRelease = 70,
    kStageFinished = 72,
    kStageIdle = 73,
    kStageSlope = 74,
};

// Module counts held by the engine.
inline constexpr int32_t kOscillatorCount = 9;
inline constexpr int32_t kFilterCount = 4;
inline constexpr int32_t kEnvelopeCount = 8;  // 0, 1: VCA envelopes; 2..7: AUX 1..6
inline constexpr int32_t kVcaEnvelopeCount = 2;
inline constexpr int32_t kVcaCount = 2;
inline constexpr int32_t kLfoCount = 2;
inline constexpr int32_t kFollowerCount = 4;
inline constexpr int32_t kSampleHoldCount = 2;
inline constexpr int32_t kBusCount = 2;
inline constexpr int32_t kKeyFollowerCount = 4;

// Jack id ranges; -1 means "no output" / "not connected".
inline constexpr int32_t kOutputJackCount = 159;  // OutputJackId 0..158
inline constexpr int32_t kInputJackCount = 205;   // InputJackId 0..204
inline constexpr int32_t kNoJack = -1;

// Shared table geometry.
inline constexpr int32_t kTableSize = 8192;
inline constexpr int32_t kSemitoneTableSize = 1017;
inline constexpr int32_t kSemitoneTableCentre = 508;

// External-input FIFO capacity in frames.
inline constexpr int32_t kExternalFifoCapacity = 8192;

}  // namespace ostinar
