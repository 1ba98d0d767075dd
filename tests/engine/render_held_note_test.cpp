// The engine's fixed test patch played through commands only: a held note at 440 Hz through
// oscillator 1's saw and VCA 1, heard at the expected level on both sides, then silence.
#include <gtest/gtest.h>

#include <cmath>

#include "render_rig.h"
#include "tools/engine-smoke/test_patch.h"

namespace ostinar::test {
namespace {

TEST(RenderHeldNote, NoteSixtyNinePlays440HzAtTheSawLevelThenFallsSilent) {
    for (const float rate : {44100.0f, 48000.0f}) {
        EngineFixture rig(rate);
        smoke::buildTestPatch(rig.engine(), rig.message());
        smoke::playNote(rig.engine(), rig.message(), 69, 100, true);
        rig.pullFrames(static_cast<int32_t>(rate));
        const auto held = tail(rig.left(), static_cast<std::size_t>(rate / 2));
        EXPECT_NEAR(frequencyByZeroCrossings(held, rate), 440.0, 0.5) << rate;
        // A saw from +0.5 to -0.5 has an rms of 1 / (2 sqrt 3); voice 0 takes its share of bus 1.
        const double expected = 1.0 / (2.0 * std::sqrt(3.0)) * rig->voiceBus1Gain[0];
        EXPECT_NEAR(rms(held), expected, expected * 0.03) << rate;
        EXPECT_EQ(rig.left(), rig.right());

        smoke::playNote(rig.engine(), rig.message(), 69, 0, false);
        rig.clearOutput();
        rig.pullFrames(static_cast<int32_t>(rate));
        // Release 50 ms: well under a thousandth after 400 ms, exact zeros once the voice is free.
        EXPECT_LT(peak(std::span<const float>(rig.left()).subspan(static_cast<std::size_t>(rate * 0.4))),
                  1e-3);
        EXPECT_EQ(peak(tail(rig.left(), static_cast<std::size_t>(rate / 4))), 0.0) << rate;
        EXPECT_EQ(rig->voiceState[0], kVoiceFree);
    }
}

}  // namespace
}  // namespace ostinar::test
