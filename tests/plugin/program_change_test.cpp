// A MIDI program change through processEvents selects and loads the preset of
// the current sub-bank, the last one when the number is past its end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "preset_fixture.h"

namespace ostinar {
namespace {

class ProgramChange : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{3, 2}, {1}});
        plugin = create();
        ASSERT_TRUE(plugin);
    }
    void TearDown() override {
        plugin.reset();
        FixturePresets::TearDown();
    }
    float loaded() const { return plugin->getParameter(test::kMarkerId); }

    Instance plugin;
};

TEST_F(ProgramChange, MidiProgramChangeLoadsThePresetOfTheCurrentSubBank) {
    plugin->resume();
    const auto send = [&](int program) { test::sendProgramChange(*plugin, program); };
    send(1);
    EXPECT_EQ(loaded(), marker(0, 0, 1));
    send(5);  // past the end of three presets: the last
    EXPECT_EQ(loaded(), marker(0, 0, 2));
    EXPECT_EQ(plugin->getParameter(kPresetSelector), 2.0f / 3.0f);
    send(0);
    EXPECT_EQ(loaded(), marker(0, 0, 0));
}

}  // namespace
}  // namespace ostinar
