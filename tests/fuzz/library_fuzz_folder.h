#pragma once

// A private data folder for a whole fuzzing run (XDG_DATA_HOME points at
// it), with a small library of one bank "Keys" holding "Main" with the
// presets "A" and "B", put back before each input.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace ostinar::fuzz {

namespace fs = std::filesystem;

inline const fs::path& dataFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "ostinar-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        return fs::path(pattern) / "Corvane" / "Ostinar";
    }();
    return folder;
}

inline void putBytes(const fs::path& relative, std::string_view bytes) {
    const fs::path path = dataFolder() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline void resetLibrary() {
    std::error_code error;
    fs::remove_all(dataFolder(), error);
    putBytes("save/P0/NomPreset", "Keys");
    putBytes("save/P0/B0/NomBanque", "Main");
    putBytes("save/P0/B0/I0/NomInstrument", "A");
    putBytes("save/P0/B0/I1/NomInstrument", "B");
}

}  // namespace ostinar::fuzz
