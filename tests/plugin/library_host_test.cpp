// The instrument run by ostinar-host over a data folder of its own holding
// the factory library: bank files of the "autoload" folder become banks once,
// a damaged one changes nothing and the run still plays, the banks' folders
// follow the bank order, and a run leaves the tree cache (and, as the only
// running instance, the repair pass and the session marker) behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "plugin/params/program_record.h"
#include "factory_library_run.h"
#include "plugin_test_support.h"
#include "preset_fixture.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar {
namespace {

class LibraryHostRun : public test::FactoryLibraryRun {
protected:
    // One run playing a note; its peak level, or -1 when it failed.
    double run() {
        const test::ProcessResult result =
            test::runProcess({OSTINAR_HOST_EXE, OSTINAR_SO, "--seconds", "0.6", "--note", "60:110:0:0.5",
                              "-o", "out.wav", "--chunk-out", "chunk.bin"},
                             dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (result.exitCode != 0) return -1.0;
        const test::Wav wav = test::readWav(dir + "/out.wav");
        return test::peak(wav.left, 0, wav.left.size());
    }
    static std::string readBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The first word of every bank name file, P0, P1, ... up to the first gap.
    std::vector<std::string> bankFolders() const {
        std::vector<std::string> names;
        for (int b = 0;; ++b) {
            const auto file = dataFolder() / "save" / ("P" + std::to_string(b)) / "NomPreset";
            if (!std::filesystem::exists(file)) return names;
            std::string word;
            std::ifstream(file, std::ios::binary) >> word;
            names.push_back(word.substr(0, word.find('\0')));
        }
    }
    PresetPathParts chunkPresetPath() const {
        const std::string bytes = readBytes(std::filesystem::path(dir) / "chunk.bin");
        ProgramRecord record{};
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record.splitPresetPath();
    }
    void putAutoload(const std::string& name, const std::string& bytes) {
        writeFile(dataFolder() / "autoload" / name, bytes);
    }
};

TEST_F(LibraryHostRun, AutoloadImportsEachBankOnceAndAlwaysPlays) {
    const std::string factoryBank(factory::kFactoryBankName);
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const std::string broken = test::bankRecord("ZORM", "0000") + test::bankRecord("XXXX", "Broken");
    const Case cases[] = {
        {"named as its file",
         {{"Pads.kvb", test::oneSoundBankFile("Pads")}},
         {factoryBank, "Pads"},
         {factoryBank, "Pads"}},
        {"named otherwise",
         {{"Pads.kvb", test::oneSoundBankFile("Strings")}},
         {factoryBank, "Strings"},
         {factoryBank, "Strings"}},
        {"extension in capitals",
         {{"Pads.KVB", test::oneSoundBankFile("Pads")}},
         {factoryBank, "Pads"},
         {factoryBank, "Pads"}},
        {"no folder", {}, {factoryBank}, {factoryBank}},
        {"corrupted",
         {{"Broken.kvb", broken}, {"Cut.kvb", test::oneSoundBankFile("Cut").substr(0, 40)}},
         {factoryBank},
         {factoryBank}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dataFolder());
        std::string error;
        ASSERT_TRUE(factory::writeFactoryLibrary(dataFolder(), error)) << error;
        for (const auto& [name, bytes] : c.files) putAutoload(name, bytes);
        EXPECT_GT(run(), 0.01);
        EXPECT_EQ(bankFolders(), c.first);
        EXPECT_GT(run(), 0.01);
        EXPECT_EQ(bankFolders(), c.second);
        if (c.files.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dataFolder() / "autoload"));
        }
    }
}

TEST_F(LibraryHostRun, AnImportedBankFollowsTheFactoryBankAndTheRunStartsOnTheFactorysFirstPreset) {
    putAutoload("Alpha.kvb", test::oneSoundBankFile("Alpha"));
    EXPECT_GT(run(), 0.01);
    EXPECT_EQ(bankFolders(), (std::vector<std::string>{std::string(factory::kFactoryBankName), "Alpha"}));
    const PresetPathParts path = chunkPresetPath();
    EXPECT_EQ(path.bank, factory::kFactoryBankName);
    EXPECT_EQ(path.subBank, factory::kFactorySubBankName);
    EXPECT_EQ(path.preset, factory::factoryPresets().front().name);
}

TEST_F(LibraryHostRun, ARunLeavesTheTreeCacheAndTheOnlyRunningInstanceRepairsAndMarksItsSession) {
    writeFile(dataFolder() / "save" / "stray.txt", "not the library's");
    EXPECT_GT(run(), 0.01);
    EXPECT_GT(std::filesystem::file_size(dataFolder() / "kvbt.dat"), 0u);
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "save" / "stray.txt"))
        << "no running instance counted";
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "session.dat"));

    writeFile(dataFolder() / "Ostinar" / "running1", "");
    EXPECT_GT(run(), 0.01);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "stray.txt"));
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "session.dat"));
    EXPECT_GT(std::filesystem::file_size(dataFolder() / "kvbt.dat"), 0u);
    EXPECT_EQ(bankFolders(), std::vector<std::string>{std::string(factory::kFactoryBankName)});
}

}  // namespace
}  // namespace ostinar
