// Notes through the whole block render: host input through VCA 1 opened by the keyboard gate.
#include <gtest/gtest.h>

#include "render_rig.h"

namespace ostinar::test {
namespace {

constexpr double kRate = 44100.0;

int32_t soundingVoices(EngineFixture& rig) {
    int32_t n = 0;
    for (int32_t v = 0; v < kVoiceSlots; ++v) n += rig->voiceState[v] == kVoiceSounding ? 1 : 0;
    return n;
}

TEST(VoicesThroughTheRender, NotesSoundAndAllNotesOffSilencesUntilTheNextNote) {
    EngineFixture rig(static_cast<float>(kRate));
    rig.connect(kOutExtLeft, kInVca1Audio);
    openVca1Envelope(rig, 20.0f);
    setVca1Level(rig, 0.0f);
    const auto input = sine(1000.0, 0.25, 4410, kRate);

    note(rig, 60, true);
    note(rig, 64, true);
    hostRun(rig, input, 128);
    EXPECT_GT(peak(tail(rig.left(), 441)), 0.05);
    EXPECT_EQ(soundingVoices(rig), 2);

    // A key let go releases its own voice only.
    note(rig, 64, false);
    rig.clearOutput();
    hostRun(rig, input, 128);
    hostRun(rig, input, 128);  // 200 ms: ten release time constants, below the finishing level
    EXPECT_EQ(soundingVoices(rig), 1);

    rig->allNotesOff();
    rig.clearOutput();
    hostRun(rig, input, 128);
    EXPECT_EQ(soundingVoices(rig), 0);
    // Blocks rendered before the command may still sit in the output FIFO.
    EXPECT_LT(peak(std::span<const float>(rig.left()).subspan(441)), 1e-4);

    note(rig, 67, true);
    rig.clearOutput();
    hostRun(rig, input, 128);
    EXPECT_GT(peak(tail(rig.left(), 441)), 0.05);
    EXPECT_EQ(soundingVoices(rig), 1);
}

}  // namespace
}  // namespace ostinar::test
