// The envelope segments run as groups of lanes, one to four groups at once, against the voices one
// after the other: every voice count (so every way of part-filling the groups), blocks of lengths
// that end in a part of four samples or not, every build. Each lane does the voice's arithmetic in
// its order, so samples, end values and floor crossings are equal to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/dsp/envelope_lanes.h"
#include "engine/dsp/lane_dispatch.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

using SegmentKernel = void (*)(EnvelopeLaneRun&, int);

struct Segment {
    std::string name;
    SegmentKernel lanes, alone;
    float startScale;  // the voices start between startScale / count and startScale
    // A quarter of the voices start on startScale and a quarter a few steps of float beside it, where
    // one more glide step toward startScale leaves the value as it is; a quarter start close by
    // but not at rest (60 steps of float or more away, which the glide still moves).
    bool someAtRest = false;
};

float startOf(const Segment& s, int k, int voices) {
    if (!s.someAtRest || k % 4 == 3) return s.startScale * float(1 + k) / float(voices);
    const int steps = k % 4 == 0 ? 0 : (k % 4 == 1 ? 1 + k % 3 : 60 + 7 * k);
    float x = s.startScale;
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, k % 8 < 4 ? 2.0f : 0.0f);
    return x;
}

struct Outcome {
    std::vector<float> samples, ends;
    std::vector<bool> below;
};

// The voices write to scattered blocks (from both ends inward: 0, last, 1, last but one...), so a
// lane that writes another lane's block shows; the blocks start filled with a marker, so one left unwritten
// shows.
Outcome run(const Segment& s, SegmentKernel kernel, int voices, int n) {
    Outcome r;
    r.samples.assign(static_cast<std::size_t>(voices) * kBlockSize, -7.0f);
    EnvelopeLaneRun run;
    for (int k = 0; k < voices; ++k)
        run.add(&r.samples[static_cast<std::size_t>(k % 2 == 0 ? k / 2 : voices - 1 - k / 2) * kBlockSize],
                startOf(s, k, voices));
    kernel(run, n);
    for (int k = 0; k < voices; ++k) {
        r.ends.push_back(run.end[k]);
        r.below.push_back(run.below[k]);
    }
    return r;
}

TEST(EnvelopeLaneGroups, EveryVoiceCountAndBlockLengthMatchesTheVoicesOneByOne) {
    const Segment segments[] = {
        // Toward 0.3 from above and below; `below` marks the voices that reach 0.3 + margin.
        {"decay", [](EnvelopeLaneRun& r, int n) { glideEnvelopeLanes(r, n, 0.3f, 0.05f, 0.301f); },
         [](EnvelopeLaneRun& r, int n) { glideEnvelopeOneByOne(r, n, 0.3f, 0.05f, 0.301f); }, 0.33f},
        {"sustain", [](EnvelopeLaneRun& r, int n) { glideEnvelopeLanes(r, n, 0.6f, 0.01f, 0.6f); },
         [](EnvelopeLaneRun& r, int n) { glideEnvelopeOneByOne(r, n, 0.6f, 0.01f, 0.6f); }, 1.0f},
        // Voices at rest on or just beside the level, above it and below it, and some close by.
        {"resting sustain", [](EnvelopeLaneRun& r, int n) { glideEnvelopeLanes(r, n, 0.6f, 0.01f, 0.6f); },
         [](EnvelopeLaneRun& r, int n) { glideEnvelopeOneByOne(r, n, 0.6f, 0.01f, 0.6f); }, 0.6f, true},
        // Some voices cross the floor inside the block and some not.
        {"release", [](EnvelopeLaneRun& r, int n) { releaseEnvelopeLanes(r, n, 0.01f, 1e-4f); },
         [](EnvelopeLaneRun& r, int n) { releaseEnvelopeOneByOne(r, n, 0.01f, 1e-4f); }, 1.5e-4f},
        // A fall past the floor straight into the snapping range.
        {"steep release", [](EnvelopeLaneRun& r, int n) { releaseEnvelopeLanes(r, n, 0.999999f, 1e-4f); },
         [](EnvelopeLaneRun& r, int n) { releaseEnvelopeOneByOne(r, n, 0.999999f, 1e-4f); }, 1e-30f},
    };
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        for (const Segment& s : segments)
            for (int voices = 1; voices <= kVoiceSlots; ++voices)
                for (int n : {kBlockSize, 7, 1, 4, 30}) {
                    const Outcome lanes = run(s, s.lanes, voices, n);
                    const Outcome alone = run(s, s.alone, voices, n);
                    const std::string where = s.name + ", " + std::to_string(voices) + " voices, " +
                                              std::to_string(n) + " samples, " +
                                              testing::laneBuildName(build);
                    ASSERT_EQ(lanes.samples, alone.samples) << where;
                    ASSERT_EQ(lanes.ends, alone.ends) << where;
                    ASSERT_EQ(lanes.below, alone.below) << where;
                }
    }
}

}  // namespace
}  // namespace ostinar
