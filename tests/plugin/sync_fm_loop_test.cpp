// A hard-sync and FM loop (bench patch Bench_SyncFm): an oscillator at the top of its range synced
// to one in the lowest range whose pitch the first one's square swings by the full FM amount, so
// that the master's cycle positions fall deep into its cycle whenever its period shrinks. With a
// note held the synced oscillator's output stays finite and within a few times the level of the
// same patch without its sync cable.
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
constexpr int kBlock = 512;
constexpr int kFrames = kRate;  // a second with the note held

struct Level {
    bool finite = true;
    double peak = 0.0;
};

Level heldNoteLevel(const std::string& patch) {
    Vst2Session session(OSTINAR_SO, {.sampleRate = kRate,
                                     .blockSize = kBlock,
                                     .presetChunk = benchpatch::benchChunk(patch),
                                     .playing = true});
    session.noteOn(60);

    std::vector<float> left(kBlock), right(kBlock);
    Level level;
    for (int at = 0; at < kFrames; at += kBlock) {
        session.process(left.data(), right.data(), kBlock);
        for (int i = 0; i < kBlock; ++i)
            for (float x : {left[i], right[i]}) {
                level.finite = level.finite && std::isfinite(x);
                level.peak = std::max(level.peak, double(std::fabs(x)));
            }
    }
    session.close();
    return level;
}

class SyncFmLoop : public test::PrivateDataFolder {};

TEST_F(SyncFmLoop, SyncedOutputStaysFiniteAndNearTheUnsyncedLevel) {
    const Level synced = heldNoteLevel("Bench_SyncFm"), free = heldNoteLevel("Bench_SyncFmFree");
    ASSERT_TRUE(free.finite);
    EXPECT_GT(free.peak, 0.01) << "the held note is silent";
    ASSERT_TRUE(synced.finite);
    EXPECT_LT(synced.peak, 4.0 * free.peak) << "synced " << synced.peak << ", free " << free.peak;
}

}  // namespace
}  // namespace ostinar
