#pragma once
// The grouped settings of the bus effects, each built from several stored values
// at once: the chorus, the phaser (which shares the chorus's dry level) and the
// filter-bank reset sequence. The plug-in object copies them into its engine
// command and sends it to both VCA buses.

#include <array>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ProgramRecord;

struct ChorusParameterValues {
    int stages;  // 0 simple, 1 middle, 2 complex
    float depth;
    float centreMs;  // delay around which the chorus sweeps
    float rateHz;
    float spreadRateHz;
    float stereo;
    float wetDb;
    float dryDb;
};

struct PhaserParameterValues {
    int stages;  // 6 or 12
    float dryDb;
    float wetDb;
    float centreHz;
    float depth;
    float rateHz;
    float stereo;
    float resonance;
};

ChorusParameterValues chorusSettings(const ProgramRecord& record) noexcept;
PhaserParameterValues phaserSettings(const ProgramRecord& record) noexcept;

struct ParameterStep {
    ParameterId id;
    float value;
};

// The filter-bank reset, in order: every band level and quality and the volume
// to the middle, then both bus switches on. Each step is a full parameter change.
extern const std::array<ParameterStep, 31> kFilterBankReset;

}  // namespace ostinar
