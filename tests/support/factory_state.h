#pragma once

// The state chunk of a factory sound by name, as the instrument takes it:
// the program record built from the sound's design.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/program_record.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::test {

inline std::vector<std::uint8_t> factoryState(std::string_view name) {
    for (const factory::PresetDesign& design : factory::factoryPresets()) {
        if (design.name != name) continue;
        ProgramRecord record{};
        std::string error;
        if (!factory::buildPresetRecord(design, record, error)) throw std::runtime_error(error);
        std::vector<std::uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        return bytes;
    }
    throw std::runtime_error("no factory sound named " + std::string(name));
}

}  // namespace ostinar::test
