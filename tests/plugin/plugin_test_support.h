#pragma once
// Shared by the plug-in object tests: a private data folder (XDG_DATA_HOME
// points into a fresh temporary folder for each test) and a small library on
// disk written the way the preset library lays it out.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ostinar::test {

class PrivateDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-plugin-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path dataFolder() const { return root / "Corvane" / "Ostinar"; }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // banks[b][s] = preset names of sub-bank s of bank b; every preset gets
    // `parameters` as its parameter file.
    struct BankSpec {
        std::string name;
        std::vector<std::pair<std::string, std::vector<std::string>>> subBanks;
    };
    void writeLibrary(const std::vector<BankSpec>& banks, const std::string& parameters = "") {
        const auto save = dataFolder() / "save";
        for (std::size_t b = 0; b < banks.size(); ++b) {
            const auto bank = save / ("P" + std::to_string(b));
            writeFile(bank / "NomPreset", banks[b].name);
            for (std::size_t s = 0; s < banks[b].subBanks.size(); ++s) {
                const auto sub = bank / ("B" + std::to_string(s));
                writeFile(sub / "NomBanque", banks[b].subBanks[s].first);
                for (std::size_t p = 0; p < banks[b].subBanks[s].second.size(); ++p) {
                    const auto preset = sub / ("I" + std::to_string(p));
                    writeFile(preset / "NomInstrument", banks[b].subBanks[s].second[p]);
                    writeFile(preset / "Parametres", parameters);
                }
            }
        }
    }

    std::filesystem::path root;
};

}  // namespace ostinar::test
