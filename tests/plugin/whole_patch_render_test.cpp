// The benchmark patches through the instrument's entry with a chord of 32 held notes: the render
// is the same, sample for sample, from one run to the next and whatever block size the host asks
// for, and every patch sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/vst2/host/vst2_session.h"
#include "plugin_test_support.h"
#include "tools/bench-patches/bench_patches.h"

namespace ostinar {
namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 16000;  // long enough for the delay's first repeats on the left
constexpr int kHeldNotes = 32;

struct Render {
    std::vector<float> left, right;
};

Render render(const std::string& patch, int block) {
    Vst2Session session(OSTINAR_SO, {.sampleRate = kRate,
                                     .blockSize = block,
                                     .presetChunk = benchpatch::benchChunk(patch),
                                     .playing = true});
    session.holdNotes(benchpatch::kFirstHeldNote, kHeldNotes);
    Render r{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    session.render(r.left.data(), r.right.data(), kFrames);
    session.close();
    return r;
}

// The first sample where two renders differ, or -1.
int firstDifference(const Render& a, const Render& b) {
    for (int i = 0; i < kFrames; ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) return i;
    return -1;
}

class WholePatchRender : public test::PrivateDataFolder, public ::testing::WithParamInterface<std::string> {};

TEST_P(WholePatchRender, SameSamplesAgainAndInEveryHostBlockSize) {
    const Render reference = render(GetParam(), 512);
    float peak = 0.0f;
    for (int i = kFrames / 2; i < kFrames; ++i)
        peak = std::max({peak, std::fabs(reference.left[i]), std::fabs(reference.right[i])});
    EXPECT_GT(peak, 0.01f) << "the held chord is silent";

    EXPECT_EQ(firstDifference(reference, render(GetParam(), 512)), -1) << "a second run differs";
    for (int block : {4096, 37, 1})
        EXPECT_EQ(firstDifference(reference, render(GetParam(), block)), -1) << "host blocks of " << block;
}

std::vector<std::string> patchNames() {
    std::vector<std::string> names;
    for (const auto& design : benchpatch::benchPatches()) names.emplace_back(design.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(BenchPatches, WholePatchRender, ::testing::ValuesIn(patchNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ostinar
