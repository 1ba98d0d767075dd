// Inputs a host, a chunk or a damaged file may hand the plug-in: each must
// leave it working with finite output. Run in the sanitizer build too, where
// any read out of bounds or undefined conversion aborts the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "midi_object_rig.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kHostileValues[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3.4e38f, 2147483648.0f, -2147483904.0f};

class HostileInput : public PluginObjectRig {
protected:
    // Renders `blocks` host blocks of 256 frames with a chord held; true when
    // every sample is finite.
    bool rendersFinite(int blocks) {
        send({{0, 0x90, 48, 100}, {0, 0x90, 60, 100}, {0, 0x90, 72, 100}});
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        bool finite = true;
        for (int b = 0; b < blocks; ++b) {
            plugin->processReplacing(nullptr, outputs, 256);
            for (std::size_t i = 0; i < left.size(); ++i)
                finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
        }
        return finite;
    }
};

TEST_F(HostileInput, DamagedPreferencesAreReadWhileTheInstanceIsBuilt) {
    const std::string files[] = {
        std::string("\xfd\x30\x77\x3a\x30\xff", 6),
        std::string("windowheight:\xc3"),
        std::string("\xf4\x90\x80\x80:\xe0\x80\n\r\r\0:\xff", 13),
    };
    for (const std::string& bytes : files) {
        plugin.reset();  // the last instance releases the shared preferences
        writeFile(dataFolder() / "Ostinar.prefs", bytes);
        create();
        EXPECT_TRUE(rendersFinite(4));
    }
}

TEST_F(HostileInput, EveryEventOfALongListIsRead) {
    // Far more than the two entries the list type declares.
    std::vector<MidiAt> notes;
    for (int n = 0; n < 5; ++n) notes.push_back({0, 0x90, static_cast<unsigned char>(60 + n), 100});
    send(notes);
    render(256);
    EXPECT_EQ(editor().notesPlayed(), 5) << "every note was played";
}

TEST_F(HostileInput, ValuesThatAreNoSettingReachTheEngineBounded) {
    for (float value : kHostileValues) {
        SCOPED_TRACE(value);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id) plugin->setParameter(id, value);
        EXPECT_TRUE(rendersFinite(20));
    }
    // The trigger delay's times alone, beside a sounding patch.
    plugin->setProgram(0);
    for (float value : kHostileValues) {
        plugin->setParameter(707, value);
        plugin->setParameter(708, value);
        EXPECT_TRUE(rendersFinite(4)) << value;
    }
}

TEST_F(HostileInput, ChunksOfHugeValuesRestoreBounded) {
    for (float value : kHostileValues) {
        SCOPED_TRACE(value);
        ProgramRecord record{};
        for (int slot = 0; slot < kValueSlotCount; ++slot) record.setSlotValue(slot, value);
        plugin->setChunk(&record, sizeof record, false);
        EXPECT_TRUE(rendersFinite(20));
    }
}

}  // namespace
}  // namespace ostinar::test
