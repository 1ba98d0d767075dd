#include "tools/factory-presets/factory_library.h"

#include <array>
#include <system_error>

#include "engine/jack_names.h"
#include "plugin/params/default_patch.h"
#include "plugin/params/internal_names.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/preset_file.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"

namespace ostinar::factory {
namespace {

// Stored values that land in the middle of a switch position or table step,
// so the designs read as positions rather than raw fractions.

// Oscillator range switch, six positions: 0 is the sub-audio range, 3 the
// keyboard's own octave, each step above it one octave up.
constexpr float range(int position) { return (static_cast<float>(position) + 0.5f) / 6.0f; }
// Frequency and chord selectors: 25 steps of a semitone, -12..+12.
constexpr float semitones(int steps) { return (static_cast<float>(steps) + 12.0f + 0.5f) / 24.0f; }

constexpr float kOn = 1.0f;

// What every factory preset shares. The oscillators follow keyboard follower 2
// from the default patch on; here it plays in tune: no threshold, one semitone
// per key, and the pivot at middle C, where an oscillator sits at its base
// pitch (frequency = middle C x 2^((note - pivot) x slope / 12)).
constexpr ValueSetting kCommonValues[] = {
    {"SEUIL_SUIVIT2", 0.0f},
    {"PENTE_SUIVIT2", 0.25f},           // slope 1
    {"PIVOT_SUIVIT2", 60.0f / 127.0f},  // note 60
};

// ---- Init_Saw: one saw, gated at full level. The plain starting point. ----
constexpr VcaEnvelope kInitSawEnvelopes[] = {
    {1, 0.12f, 0.0f, kOn, 0.1f, 0.72f},
};
constexpr CableSetting kInitSawCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
};

// ---- Pulse_Lead: a narrow pulse whose width opens with an envelope and then
// wobbles from a second oscillator in the sub-audio range. ----
constexpr VcaEnvelope kPulseLeadEnvelopes[] = {
    {1, 0.15f, 0.5f, 0.8f, 0.12f, 0.68f},
};
constexpr ValueSetting kPulseLeadValues[] = {
    {"WIDTH_OSC1", 0.22f},
    {"AMOUNT_PWM1_OSC1", 0.8f},
    {"AMOUNT_PWM2_OSC1", 0.62f},
    // Osc 2 as a slow modulator: the lowest range, tuned a few octaves up.
    {"RANGE_OSC2", range(0)},
    {"TUNE_OSC2", 0.7f},
    {"TEMPS_ATTAQUE_AUX1", 0.55f},
    {"TEMPS_DECAY_AUX1", 0.6f},
    {"NIVEAU_SUSTAIN_AUX1", 0.4f},
    {"TEMPS_RELEASE_AUX1", 0.15f},
};
constexpr CableSetting kPulseLeadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SQR"},
    {"IN_PWM1_OSC1", "OUT_ADSR1_OUTPUT"},
    {"IN_PWM2_OSC1", "OUT_OSC2_TRI"},
};

// ---- Drift_Pad: two saws a few cents apart through both VCAs, panned apart,
// with a slow swell and a long fade. ----
constexpr VcaEnvelope kDriftPadEnvelopes[] = {
    {1, 0.68f, 0.0f, kOn, 0.3f, 0.66f},
    {2, 0.7f, 0.0f, kOn, 0.32f, 0.66f},
};
constexpr ValueSetting kDriftPadValues[] = {
    {"TUNE_OSC1", 0.28f},
    {"TUNE_OSC2", 0.72f},
    {"ROUTAGE_PAN_VCA1", 0.25f},
    {"ROUTAGE_PAN_VCA2", 0.75f},
};
constexpr CableSetting kDriftPadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_VCA2", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
    {"INPUT_VCA2", "OUT_OSC2_SAW"},
};

// ---- Sync_Lead: osc 1 an octave and a fifth above osc 2 and hard-synced to
// it; an envelope on its pitch sweeps the sync formant down after each note. ----
constexpr VcaEnvelope kSyncLeadEnvelopes[] = {
    {1, 0.12f, 0.55f, 0.85f, 0.12f, 0.74f},
};
constexpr ValueSetting kSyncLeadValues[] = {
    {"RANGE_OSC1", range(4)},      {"ACCORD_OSC1", semitones(7)}, {"AMOUNT_FM1_OSC1", 0.75f},
    {"TEMPS_ATTAQUE_AUX1", 0.05f}, {"TEMPS_DECAY_AUX1", 0.62f},   {"NIVEAU_SUSTAIN_AUX1", 0.15f},
    {"TEMPS_RELEASE_AUX1", 0.15f},
};
constexpr CableSetting kSyncLeadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
    {"IN_SYNC_OSC1", "OUT_OSC2_SYNCHRO"},
    {"IN_FM1_OSC1", "OUT_ADSR1_OUTPUT"},
};

// ---- FM_Bell: a sine carrier frequency-modulated by a sine at an
// inharmonic ratio (two octaves less a tone), struck and left to ring. ----
constexpr VcaEnvelope kFmBellEnvelopes[] = {
    {1, 0.1f, 0.72f, 0.0f, 0.3f, 0.68f},
};
constexpr ValueSetting kFmBellValues[] = {
    {"RANGE_OSC2", range(5)},
    {"ACCORD_OSC2", semitones(-2)},
    {"AMOUNT_FM1_OSC1", 0.88f},
};
constexpr CableSetting kFmBellCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SIN"},
    {"IN_FM1_OSC1", "OUT_OSC2_SIN"},
};

constexpr std::array kPresets = {
    PresetDesign{"Init_Saw", kInitSawEnvelopes, {}, kInitSawCables},
    PresetDesign{"Pulse_Lead", kPulseLeadEnvelopes, kPulseLeadValues, kPulseLeadCables},
    PresetDesign{"Drift_Pad", kDriftPadEnvelopes, kDriftPadValues, kDriftPadCables},
    PresetDesign{"Sync_Lead", kSyncLeadEnvelopes, kSyncLeadValues, kSyncLeadCables},
    PresetDesign{"FM_Bell", kFmBellEnvelopes, kFmBellValues, kFmBellCables},
};

// Writes a name file: the bytes of the name and nothing else.
bool writeNameFile(CCPFileIO& file, const std::filesystem::path& path, std::string_view text) {
    if (file.openAbsolute(path.c_str(), "w") != 0) return false;
    const int written = file.write(text.data(), 1, text.size());
    return file.close() == 0 && written == 0;
}

bool makeFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) error = folder.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

std::span<const PresetDesign> factoryPresets() { return kPresets; }

bool buildPresetRecord(const PresetDesign& design, ProgramRecord& record, std::string& error) {
    record = ProgramRecord{};
    loadDefaultPatch(record);
    record.setProgramName(design.name);
    auto setValue = [&](std::string_view key, float value) {
        ParameterId id = -1;
        if (lookUpInternalName(key, id) >= 0 || id < 0 || !record.setValue(id, value)) {
            error = std::string(design.name) + ": no value named " + std::string(key);
            return false;
        }
        return true;
    };
    for (const VcaEnvelope& e : design.envelopes) {
        const std::string n = std::to_string(e.vca);
        if (!setValue("TEMPS_ATTAQUE_VCA" + n, e.attack) || !setValue("TEMPS_SLOP_VCA" + n, 0.0f) ||
            !setValue("NIVEAU_SLOP_VCA" + n, 1.0f) || !setValue("TEMPS_DECAY_VCA" + n, e.decay) ||
            !setValue("NIVEAU_SUSTAIN_VCA" + n, e.sustain) || !setValue("TEMPS_RELEASE_VCA" + n, e.release) ||
            !setValue("VOLUME_VCA" + n, e.level))
            return false;
    }
    for (const ValueSetting& v : kCommonValues)
        if (!setValue(v.key, v.value)) return false;
    for (const ValueSetting& v : design.values)
        if (!setValue(v.key, v.value)) return false;
    for (const CableSetting& c : design.cables) {
        ParameterId id = -1;
        const int32_t output = outputJackFromName(c.output);
        if (lookUpInternalName(c.input, id) < 0 || output < 0) {
            error = std::string(design.name) + ": no cable " + std::string(c.output) + " -> " +
                    std::string(c.input);
            return false;
        }
        record.setValue(id, static_cast<float>(output));
    }
    return true;
}

bool writeFactoryLibrary(const std::filesystem::path& outputFolder, std::string& error) {
    const PresetStoreSettings settings("Ostinar", "");
    auto file = createFileIO(&settings);
    const std::filesystem::path bank = outputFolder / settings.rootFolder() / "P0";
    const std::filesystem::path subBank = bank / "B0";
    if (!makeFolder(subBank, error)) return false;
    if (!writeNameFile(*file, bank / "NomPreset", std::string(kFactoryBankName) + " FACTORY") ||
        !writeNameFile(*file, subBank / "NomBanque", kFactorySubBankName)) {
        error = "cannot write the name files under " + bank.string();
        return false;
    }

    int index = 0;
    for (const PresetDesign& design : factoryPresets()) {
        ProgramRecord record;
        if (!buildPresetRecord(design, record, error)) return false;
        const std::filesystem::path folder = subBank / ("I" + std::to_string(index++));
        if (!makeFolder(folder, error)) return false;
        if (!writeNameFile(*file, folder / "NomInstrument", design.name)) {
            error = "cannot write " + (folder / "NomInstrument").string();
            return false;
        }
        PresetFileHeader header;
        header.bankName = kFactoryBankName;
        header.subBankName = kFactorySubBankName;
        header.presetName = design.name;
        const std::filesystem::path parameters = folder / kPresetParameterFileName;
        int result = file->openAbsolute(parameters.c_str(), "w");
        if (result == 0) {
            result = writePresetParameterFile(*file, header, record, RecordCableConnections(record));
            const int closed = file->close();
            if (result == 0) result = closed;
        }
        if (result != 0) {
            error = "cannot write " + parameters.string() + " (code " + std::to_string(result) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace ostinar::factory
