// The heavy sound states (tools/heavy-states) sound as their committed reference: every sample of
// the reference within 1e-4 of the render, and within 1e-4 of the reference's own peak where that
// is below full scale, so that a state which reaches the outputs only faintly is held as closely.
// A change meant to change their sound regenerates the reference:
//   cmake --build build --target heavy-states && build/tools/heavy-states/heavy-states reference
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plugin_test_support.h"
#include "tools/heavy-states/heavy_states.h"

namespace ostinar {
namespace {

class HeavyStateSound : public test::PrivateDataFolder {};

TEST_F(HeavyStateSound, EveryStateRendersItsReference) {
    const auto states = heavy::readStates(OSTINAR_HEAVY_STATES);
    const auto reference = heavy::readReference(std::string(OSTINAR_HEAVY_STATES) + "/reference.txt");
    ASSERT_FALSE(states.empty());
    for (const auto& [name, chunk] : states) {
        SCOPED_TRACE(name);
        const auto want = reference.find(name);
        ASSERT_NE(want, reference.end()) << "no reference";
        const std::vector<float> got = heavy::referenceSamples(
            heavy::renderState(OSTINAR_SO, chunk, heavy::kReferenceNotes, heavy::kReferenceSeconds));
        ASSERT_EQ(got.size(), want->second.size());
        float peak = 0.0f;
        for (float v : want->second) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.0f) << "a silent state holds nothing";
        const float tolerance = 1e-4f * std::min(1.0f, peak);
        std::size_t worst = 0;
        float worstError = 0.0f;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const float error = std::fabs(got[i] - want->second[i]);
            if (!(error <= worstError)) {
                worst = i;
                worstError = error;
            }
        }
        EXPECT_LE(worstError, tolerance)
            << "sample " << worst / 2 * heavy::kReferenceStride << " of channel " << worst % 2 << ": "
            << got[worst] << ", not " << want->second[worst];
    }
}

}  // namespace
}  // namespace ostinar
