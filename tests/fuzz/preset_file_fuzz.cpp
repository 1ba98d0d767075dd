// A preset's parameter file as a load reads it: through the file layer from a
// file on disk, into a record over the default patch.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plugin/params/default_patch.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/preset_file.h"
#include "plugin/params/program_record.h"
#include "plugin/params/value_range.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

// One file in a private folder, rewritten for every input.
const std::string& inputPath() {
    static const std::string path = (ostinar::fuzz::privateFolder() / "Parametres").string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(inputPath().c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    auto file = ostinar::createFileIO(&settings);
    if (file->openAbsolute(inputPath().c_str(), "r") != ostinar::kFileOk) return 0;
    ostinar::ProgramRecord record{};
    ostinar::loadOpenedPresetParameterFile(*file, record);
    // Every value read stays a float the record can hold, each id's within its range; texts stay
    // terminated.
    for (int slot = 0; slot < ostinar::kValueSlotCount; ++slot) (void)record.slotValue(slot);
    for (ostinar::ParameterId id = 0; id < ostinar::kStoredParameterCount; ++id) {
        const float value = record.value(id);
        if (std::bit_cast<std::uint32_t>(ostinar::heldParameterValue(id, value)) !=
            std::bit_cast<std::uint32_t>(value))
            __builtin_trap();
    }
    if (ostinar::readTextField(record.programName, sizeof record.programName).size() >=
        sizeof record.programName)
        __builtin_trap();
    return 0;
}
