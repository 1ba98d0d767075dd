// ostinar-host's --program on the instrument over a data folder holding the
// factory library: the instrument plays the preset at that place of its
// first sub-bank from the first frame on, as a MIDI program change at the
// start chooses it, and a program nothing can select is an error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "plugin/params/program_record.h"
#include "factory_library_run.h"
#include "plugin_test_support.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar {
namespace {

class HostProgramRun : public test::FactoryLibraryRun {
protected:
    test::ProcessResult host(std::vector<std::string> choose, const std::string& name) {
        std::vector<std::string> args = {OSTINAR_HOST_EXE, OSTINAR_SO,   "--seconds",    "0.5", "--note",
                                         "57:100:0:0.4",   "--note",     "64:100:0:0.4", "-o",  name + ".wav",
                                         "--chunk-out",    name + ".bin"};
        args.insert(args.end(), choose.begin(), choose.end());
        return test::runProcess(args, dir);
    }
    std::vector<float> left(const std::string& name) const {
        return test::readWav(dir + "/" + name + ".wav").left;
    }
    std::string chunkPreset(const std::string& name) const {
        std::ifstream in(dir + "/" + name + ".bin", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ProgramRecord record{};
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record.splitPresetPath().preset;
    }
    std::string presetNameAt(int place) const {
        std::ifstream in(dataFolder() / "save" / "P0" / "B0" / ("I" + std::to_string(place)) /
                         "NomInstrument");
        std::string word;
        in >> word;
        return word.substr(0, word.find('\0'));
    }
    // A standard MIDI file (format 0, one track) holding a program change at its start.
    void writeProgramChange(const std::string& file, int program) const {
        const unsigned char bytes[] = {'M',  'T',  'h',  'd',  0,
                                       0,    0,    6,    0,    0,
                                       0,    1,    0x01, 0xe0, 'M',
                                       'T',  'r',  'k',  0,    0,
                                       0,    7,    0x00, 0xc0, static_cast<unsigned char>(program),
                                       0x00, 0xff, 0x2f, 0x00};
        std::ofstream(dir + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
};

TEST_F(HostProgramRun, ProgramPlaysThePresetAtItsPlaceFromTheFirstFrame) {
    const int presets = static_cast<int>(factory::factoryPresets().size());
    ASSERT_GE(presets, 3);
    ASSERT_EQ(host({}, "start").exitCode, 0);
    for (const int place : {1, presets - 1}) {
        SCOPED_TRACE(place);
        const std::string tag = std::to_string(place);
        const test::ProcessResult chosen = host({"--program", tag}, "program" + tag);
        ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
        EXPECT_EQ(chunkPreset("program" + tag), presetNameAt(place));

        writeProgramChange("change" + tag + ".mid", place);
        const test::ProcessResult changed = host({"--midi", "change" + tag + ".mid"}, "change" + tag);
        ASSERT_EQ(changed.exitCode, 0) << changed.err;
        EXPECT_EQ(left("program" + tag), left("change" + tag)) << "the same sound from the same frame";
        EXPECT_NE(left("program" + tag), left("start")) << "another preset than the start-up one";
        EXPECT_GT(test::peak(left("program" + tag), 0, 4410), 0.0) << "sounding in its first blocks";
    }
}

TEST_F(HostProgramRun, AProgramNothingCanSelectIsAnErrorOfOneLine) {
    for (const char* program : {"128", "-1"}) {
        SCOPED_TRACE(program);
        const test::ProcessResult run = host({"--program", program}, "none");
        EXPECT_NE(run.exitCode, 0);
        const std::vector<std::string> err = test::lines(run.err);
        ASSERT_EQ(err.size(), 1u) << run.err;
        EXPECT_EQ(err[0].rfind("ostinar-host: ", 0), 0u) << err[0];
        EXPECT_FALSE(std::filesystem::exists(dir + "/none.wav"));
    }
}

}  // namespace
}  // namespace ostinar
