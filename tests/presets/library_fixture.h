#pragma once

// Library folders written straight onto the disk of a private data folder,
// and read back the same way, so the model's work is checked against the
// disk rather than against itself.

#include "presets/preset_store_settings.h"
#include "presets_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostinar::test {

// The bank folder the tests build their sub-banks in, as the library names it.
inline constexpr const char* kFixtureBankFolder = "save\\P0";

class LibraryFolderTest : public DataFolderTest {
protected:
    LibraryFolderTest() { settings_.setFileExtension(kPluginFileExtension); }

    std::filesystem::path libraryPath(const std::string& relative) const {
        return dataPath() / "save" / relative;
    }
    void putLibraryFile(const std::string& relative, std::string_view bytes) {
        putFile("save/" + relative, bytes);
    }
    // save/<bank>/B<s>/NomBanque and, for each name, I<p>/NomInstrument with
    // a parameter file that names its preset ("TAG <name>").
    void putSubBank(const std::string& bank, int s, const std::string& name,
                    const std::vector<std::string>& presets) {
        const std::string folder = bank + "/B" + std::to_string(s);
        putLibraryFile(folder + "/NomBanque", name);
        for (std::size_t p = 0; p < presets.size(); ++p) {
            const std::string presetFolder = folder + "/I" + std::to_string(p);
            putLibraryFile(presetFolder + "/NomInstrument", presets[p]);
            putLibraryFile(presetFolder + "/Parametres", "TAG " + presets[p] + "\n");
        }
    }
    // The names in I0, I1, ... of save/<bank>/B<s>, in a row, as on disk.
    std::vector<std::string> presetNamesOnDisk(const std::string& bank, int s) const {
        std::vector<std::string> names;
        for (int p = 0;; ++p) {
            const auto file =
                libraryPath(bank + "/B" + std::to_string(s) + "/I" + std::to_string(p) + "/NomInstrument");
            if (!std::filesystem::is_regular_file(file)) return names;
            names.push_back(readBytes(file));
        }
    }
    std::vector<std::string> entriesIn(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(libraryPath(relative)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    PresetStoreSettings settings_{"Ostinar", "ZORM"};
};

}  // namespace ostinar::test
