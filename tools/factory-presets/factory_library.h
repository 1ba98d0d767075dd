#pragma once
// The factory library: a few presets designed as data (values and cables by
// internal name over the default patch) and the writer that lays them out as
// a library folder tree, the way the preset library keeps them:
//
//   <out>/save/P0/NomPreset              "<bank> FACTORY"
//   <out>/save/P0/B0/NomBanque           "<sub-bank>"
//   <out>/save/P0/B0/I<p>/NomInstrument  "<preset>"
//   <out>/save/P0/B0/I<p>/Parametres     written by the preset file writer
//
// Names are single words: the library reads a name file back as its first word.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/program_record.h"

namespace ostinar::factory {

// A control set by its internal name to a stored (normalised) value.
struct ValueSetting {
    std::string_view key;
    float value;
};

// A cable: the input jack's cable parameter and the output jack plugged into it,
// both by internal name.
struct CableSetting {
    std::string_view input;
    std::string_view output;
};

// A VCA's envelope and level, as stored values. The envelope goes from its
// attack straight into the decay: its slope stage takes no time at full level.
struct VcaEnvelope {
    int vca;  // 1 or 2
    float attack;
    float decay;
    float sustain;
    float release;
    float level;
};

struct PresetDesign {
    std::string_view name;
    std::span<const VcaEnvelope> envelopes;
    std::span<const ValueSetting> values;
    std::span<const CableSetting> cables;
};

inline constexpr std::string_view kFactoryBankName = "Factory";
inline constexpr std::string_view kFactorySubBankName = "Basics";

// The factory presets in library order; the first is the one a new instance
// starts with.
std::span<const PresetDesign> factoryPresets();

// The values every factory preset shares, set before the design's own.
std::span<const ValueSetting> sharedValues();

// The default patch with the design's values and cables applied. False, with
// the offending name in error, when a key or a jack name is unknown or a value
// key names a cable (or a cable key a value).
bool buildPresetRecord(const PresetDesign& design, ProgramRecord& record, std::string& error);

// The design as a preset chunk, the bytes a host restores with effSetChunk.
// Throws std::runtime_error where buildPresetRecord fails.
std::vector<std::uint8_t> presetChunk(const PresetDesign& design);

// Writes the whole library under outputFolder/save, creating folders as needed
// and replacing files of the same names. False with a message on any failure.
bool writeFactoryLibrary(const std::filesystem::path& outputFolder, std::string& error);

}  // namespace ostinar::factory
