/*
 * Turns preset designs into complete parameter records and delivers them either as raw chunk bytes
 * or as a folder tree on disk. Both routes go through buildPresetRecord, so a design yields the
 * same parameter values in each. The tree writer makes each folder before the files in it and
 * passes one file object from file to file, closing it before the next open. The first failure
 * ends the run and leaves in place what was already written.
 */
#include "tools/factory-presets/factory_library.h"

#include <cstring>
#include <stdexcept>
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

// Writes a name file: the bytes of the name and nothing else.
bool writeNameFile(CCPFileIO& file, const std::filesystem::path& path, std::string_view text) {
    if (file.openAbsolute(path.c_str(), "w") != 0) return false;
    const int written = file.write(text.data(), 1, text.size());
    // Zero means success for both calls. The close stands first so that it also runs after a
    // failed write; swapped, the short circuit would leave the file open.
    return file.close() == 0 && written == 0;
}

bool makeFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Tests the error code because create_directories also returns false for a folder that already
    // exists, which is fine here.
    if (ec) error = folder.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

// Later settings overwrite earlier ones: default patch, envelopes, shared values, then the
// design's own values. On failure the record stays partly filled and must not be used.
bool buildPresetRecord(const PresetDesign& design, ProgramRecord& record, std::string& error) {
    record = ProgramRecord{};
    loadDefaultPatch(record);
    record.setProgramName(design.name);
    auto setValue = [&](std::string_view key, float value) {
        ParameterId id = -1;
        // The lookup's sign separates the two kinds of key: zero or more marks a cable input,
        // refused here, and negative goes with a value. Starting id at -1 catches a name for which
        // the lookup sets no id.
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
    for (const ValueSetting& v : sharedValues())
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
        // A cable is stored in its input's parameter as the output jack's number, so an input
        // holds one cable.
        record.setValue(id, static_cast<float>(output));
    }
    return true;
}

std::vector<std::uint8_t> presetChunk(const PresetDesign& design) {
    ProgramRecord record{};
    std::string error;
    if (!buildPresetRecord(design, record, error)) throw std::runtime_error(error);
    // The chunk is the record's memory image, so changing the layout of ProgramRecord changes the
    // chunk format.
    std::vector<std::uint8_t> chunk(sizeof record);
    std::memcpy(chunk.data(), &record, sizeof record);
    return chunk;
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
        // The position in factoryPresets picks the folder: the first design goes to I0, the second
        // to I1. Reordering the designs moves them.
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
            // Keeps the first error: write 5 and close 3 report 5, while write 0 and close 3
            // report 3.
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
