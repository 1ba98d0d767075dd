// Notes take effect at their frame offsets, quantised to the engine's
// 44-frame blocks the same way whatever the host's block size.

#include <gtest/gtest.h>

#include "audio_host_rig.h"

namespace ostinar::test {
namespace {

class AudioTiming : public AudioHostRig {};

TEST_F(AudioTiming, NoteAtOffset300StartsWithinOneEngineBlockOfIt) {
    for (int warmUp : {0, 7, 100}) {
        SCOPED_TRACE(warmUp);
        // A different leftover in the engine's output buffer for each pass.
        render(warmUp, 512);
        const std::vector<float> out = render(512, 512, {{300, 0x90, 69, 100}});
        const long start = onset(out);
        EXPECT_GE(start, 300);
        EXPECT_LT(start, 300 + kEngineBlock);
        EXPECT_GT(rms(out, 350, 512), 0.01);
        send({{0, 0x80, 69, 0}});
        render(44100, 512);
    }
}

TEST_F(AudioTiming, EventBeyondTheBlockNeverPlays) {
    send({{600, 0x90, 69, 100}, {512, 0x90, 72, 100}});
    const std::vector<float> out = render(512 * 20, 512);
    EXPECT_EQ(onset(out, 0.0f), -1);
    // The queue was emptied: the next block plays only its own notes.
    const std::vector<float> next = render(4096, 512, {{0, 0x90, 60, 100}});
    EXPECT_GT(rms(next, 1000), 0.01);
}

TEST_F(AudioTiming, HostBlocksOf4096_512_37And1GiveIdenticalOutput) {
    const std::vector<MidiAt> schedule = {{3, 0x90, 60, 100},   {300, 0x90, 64, 90},   {301, 0x90, 67, 80},
                                          {2049, 0x80, 60, 0},  {4095, 0x90, 72, 127}, {4096, 0x80, 64, 0},
                                          {7001, 0x90, 48, 64}, {9000, 0xB0, 123, 0},  {9043, 0x90, 62, 100},
                                          {12345, 0x80, 62, 0}, {15000, 0x90, 70, 1},  {17639, 0x80, 70, 0}};
    constexpr long kFrames = 20000;
    std::vector<float> reference;
    for (int block : {4096, 512, 37, 1}) {
        SCOPED_TRACE(block);
        // A fresh instance for each block size.
        TearDown();
        SetUp();
        const std::vector<float> out = render(kFrames, block, schedule);
        if (reference.empty()) {
            reference = out;
            ASSERT_GT(rms(reference), 0.01);
            continue;
        }
        long firstDifference = -1;
        for (long i = 0; i < kFrames && firstDifference < 0; ++i)
            if (out[static_cast<std::size_t>(i)] != reference[static_cast<std::size_t>(i)])
                firstDifference = i;
        EXPECT_EQ(firstDifference, -1);
    }
}

}  // namespace
}  // namespace ostinar::test
