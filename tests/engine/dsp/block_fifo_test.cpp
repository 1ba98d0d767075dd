/*
 * Checks two FIFOs that bridge a host working in arbitrary frame counts and an engine that renders
 * kBlockSize frames at a time. OutputFifo calls a render functor when it has no frames left and
 * hands the block out piece by piece; ExternalInputFifo takes host input through push and returns
 * it in whole blocks through readBlock. The functors here write numbered samples or pass them on,
 * so a value tells which frame arrived. PassThrough joins the two: its readBlock runs inside the
 * output fill, so each push has to come before the fill that consumes it.
 */
#include "engine/dsp/block_fifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace ostinar {
namespace {

// Renders a running count: left n, right -n, so any lost, doubled or swapped frame shows.
struct CountingRender {
    int blocks = 0;
    float next = 1.0f;
    void operator()(float* left, float* right) {
        ++blocks;
        for (int i = 0; i < kBlockSize; ++i, next += 1.0f) {
            left[i] = next;
            right[i] = -next;
        }
    }
};

TEST(OutputFifo, HundredFramePullsGoFortyFourFortyFourTwelveLeavingThirtyTwo) {
    OutputFifo fifo;
    CountingRender render;
    std::vector<float> left(100, 0.0f), right(100, 0.0f);
    struct Step {
        int32_t delivered;
        int32_t more;
        int32_t buffered;
    };
    // Three blocks of 44 make 132 frames, 32 more than the 100 asked for. The more flag is 1 only
    // in the step that leaves frames behind; the first two steps use up their block exactly and
    // report 0.
    const Step expected[] = {{44, 0, 0}, {44, 0, 0}, {12, 1, 32}};
    int32_t done = 0;
    for (const Step& e : expected) {
        // Goes in as the frames still wanted and comes back as the frames delivered, at most one
        // block per pull. That result moves done forward.
        int32_t frames = 100 - done;
        int32_t more = -1;
        EXPECT_EQ(fifo.pullReplacing(left.data() + done, right.data() + done, frames, more, render), 0);
        EXPECT_EQ(frames, e.delivered);
        EXPECT_EQ(more, e.more);
        EXPECT_EQ(fifo.framesBuffered(), e.buffered);
        done += frames;
    }
    EXPECT_EQ(render.blocks, 3);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(left[i], static_cast<float>(i + 1));
        ASSERT_EQ(right[i], -static_cast<float>(i + 1));
    }
    // The next host call starts with the 32 frames left over, without rendering.
    int32_t frames = 32, more = -1;
    fifo.pullReplacing(left.data(), right.data(), frames, more, render);
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(render.blocks, 3);
    EXPECT_EQ(left[0], 101.0f);
}

TEST(OutputFifo, FillsExactlyTheFramesAskedForAnyHostSize) {
    for (int32_t size : {1, 43, 44, 45, 512, 4097}) {
        OutputFifo fifo;
        CountingRender render;
        float expected = 1.0f;
        for (int call = 0; call < 5; ++call) {
            // Guard frames on both sides catch any write outside the host's buffer.
            std::vector<float> left(static_cast<std::size_t>(size) + 2, 999.0f), right(left);
            fifo.fillReplacing(left.data() + 1, right.data() + 1, size, render);
            ASSERT_EQ(left.front(), 999.0f);
            ASSERT_EQ(left.back(), 999.0f);
            ASSERT_EQ(right.back(), 999.0f);
            for (int32_t i = 0; i < size; ++i, expected += 1.0f) {
                ASSERT_EQ(left[static_cast<std::size_t>(i) + 1], expected) << size << " call " << call;
                ASSERT_EQ(right[static_cast<std::size_t>(i) + 1], -expected);
            }
            // A whole block still waiting would mean that it was rendered before it was needed.
            ASSERT_LT(fifo.framesBuffered(), kBlockSize);
        }
        // Exactly as many blocks as the frames needed.
        const int32_t total = 5 * size;
        // Rounded up: size 45 needs 225 frames over the five calls, (225 + 43) / 44 = 6 blocks,
        // with 39 frames left over.
        EXPECT_EQ(render.blocks, (total + kBlockSize - 1) / kBlockSize) << size;
    }
}

TEST(OutputFifo, AccumulatingAddsIntoTheHostBuffers) {
    OutputFifo fifo;
    CountingRender render;
    // 50 frames cross a block boundary, 44 and then 6. Halves and quarters add to these counts
    // without rounding, so exact comparison holds.
    std::vector<float> left(50, 0.5f), right(50, 0.25f);
    fifo.fillAccumulating(left.data(), right.data(), 50, render);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(left[i], 0.5f + static_cast<float>(i + 1));
        EXPECT_EQ(right[i], 0.25f - static_cast<float>(i + 1));
    }
}

TEST(OutputFifo, WithOneChannelTheRightBufferIsNeverWritten) {
    OutputFifo fifo;
    fifo.setChannels(1);
    CountingRender render;
    std::vector<float> left(60, 0.0f), right(60, 7.0f);
    fifo.fillReplacing(left.data(), right.data(), 60, render);
    for (float r : right) EXPECT_EQ(r, 7.0f);
    EXPECT_EQ(left[59], 60.0f);
    // Back to stereo, the channels are still paired frame by frame.
    fifo.setChannels(2);
    // These 10 frames come from the 28 that remain of the two blocks rendered for 60 mono frames.
    // They still pair up, so the right channel is buffered even while it is not delivered.
    fifo.fillReplacing(left.data(), right.data(), 10, render);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(right[i], -left[i]);
}

TEST(OutputFifo, ZeroOrNegativeRequestsDeliverNothingAndRenderNothing) {
    OutputFifo fifo;
    CountingRender render;
    float l = 3.0f, r = 3.0f;
    // A negative request has to come back as 0, because a caller may add the result to its
    // position, as the first test does.
    for (int32_t asked : {0, -5}) {
        int32_t frames = asked, more = -1;
        fifo.pullReplacing(&l, &r, frames, more, render);
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(more, 0);
    }
    EXPECT_EQ(render.blocks, 0);
    EXPECT_EQ(l, 3.0f);
}

TEST(OutputFifo, ClearZeroesTheBufferedFramesButKeepsTheirCount) {
    OutputFifo fifo;
    CountingRender render;
    std::vector<float> left(10), right(10);
    fifo.fillReplacing(left.data(), right.data(), 10, render);
    fifo.clear();
    // 44 rendered less 10 delivered. Had clear dropped the count too, the next fill would render a
    // new block and start at 45 instead of 0.
    EXPECT_EQ(fifo.framesBuffered(), 34);
    fifo.fillReplacing(left.data(), right.data(), 10, render);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(left[i], 0.0f);
}

// The host's round trip: push its input, then pull, with a render that passes the external
// input straight to the output.
struct PassThrough {
    ExternalInputFifo& ext;
    // Kept between calls because readBlock leaves its arrays as they are on an underrun, which
    // repeats the last block.
    float lastLeft[kBlockSize] = {};
    float lastRight[kBlockSize] = {};
    void operator()(float* left, float* right) {
        ext.readBlock(lastLeft, lastRight);
        std::memcpy(left, lastLeft, sizeof lastLeft);
        std::memcpy(right, lastRight, sizeof lastRight);
    }
};

TEST(ExternalInputFifo, InputReachesThePatchEightyEightFramesLaterForAnyHostSize) {
    for (int32_t size : {1, 32, 44, 64, 100, 512, 4097}) {
        ExternalInputFifo ext;
        ext.prepare();
        OutputFifo out;
        PassThrough render{ext};
        std::vector<float> heard;
        float next = 1.0f;
        for (int call = 0; call < 6; ++call) {
            std::vector<float> in(static_cast<std::size_t>(size)), inRight(in.size());
            for (float& x : in) x = next++;
            for (std::size_t i = 0; i < in.size(); ++i) inRight[i] = -in[i];
            ext.push(in.data(), inRight.data(), size);
            std::vector<float> left(in.size()), right(in.size());
            out.fillReplacing(left.data(), right.data(), size, render);
            for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(right[i], -left[i]);
            heard.insert(heard.end(), left.begin(), left.end());
        }
        for (std::size_t i = 0; i < heard.size(); ++i) {
            // 88 frames are two blocks of lead, so heard[88] is the first input sample, 1. Size 1
            // hears just six frames, all of them zeros from the lead.
            const float expected = i < 88 ? 0.0f : static_cast<float>(i - 88 + 1);
            ASSERT_EQ(heard[i], expected) << "host size " << size << " frame " << i;
        }
    }
}

TEST(ExternalInputFifo, ANullChannelPushesZeros) {
    ExternalInputFifo ext;
    ext.prepare();
    std::vector<float> in(64, 0.5f);
    ext.push(in.data(), nullptr, 64);
    ext.push(in.data(), nullptr, 64);
    float left[kBlockSize], right[kBlockSize];
    // The marker shows that the zeros are written by readBlock and not left over from before.
    std::fill(std::begin(right), std::end(right), 9.0f);
    for (int b = 0; b < 3; ++b) ext.readBlock(left, right);  // two blocks of lead, then input
    for (int i = 0; i < kBlockSize; ++i) {
        EXPECT_EQ(left[i], 0.5f);
        EXPECT_EQ(right[i], 0.0f);
    }
}

TEST(ExternalInputFifo, IdleUntilTheFirstPushAndSilentMeanwhile) {
    ExternalInputFifo ext;
    ext.prepare();
    float left[kBlockSize], right[kBlockSize];
    std::fill(std::begin(left), std::end(left), 1.0f);
    std::fill(std::begin(right), std::end(right), 1.0f);
    ext.readBlock(left, right);
    EXPECT_FALSE(ext.active());
    EXPECT_EQ(ext.readIndex(), 0);
    for (int i = 0; i < kBlockSize; ++i) EXPECT_EQ(left[i] + right[i], 0.0f);
}

TEST(ExternalInputFifo, AnUnderrunRepeatsTheLastBlockThenRestartsAtTheNextPush) {
    ExternalInputFifo ext;
    ext.prepare();
    std::vector<float> in(44);
    for (int i = 0; i < 44; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    ext.push(in.data(), in.data(), 44);
    float left[kBlockSize] = {}, right[kBlockSize] = {};
    for (int b = 0; b < 3; ++b) ext.readBlock(left, right);  // lead, lead, the pushed block
    EXPECT_EQ(left[0], 1.0f);
    ext.readBlock(left, right);  // nothing buffered: the block keeps its samples
    EXPECT_EQ(left[43], 44.0f);
    EXPECT_GT(ext.readIndex(), ext.writeIndex());
    ext.push(in.data(), in.data(), 44);  // read is past write: both indexes restart at 0
    EXPECT_EQ(ext.readIndex(), 0);
    // 44 and not 88: the second push lands at the start of the buffer instead of behind the first.
    EXPECT_EQ(ext.writeIndex(), 44);
}

TEST(ExternalInputFifo, OverlongPushesKeepWhatFitsAndNeverOverrun) {
    ExternalInputFifo ext;
    ext.prepare();
    std::vector<float> in(20000, 1.0f);
    ext.push(in.data(), in.data(), 20000);
    EXPECT_EQ(ext.writeIndex(), ExternalInputFifo::kCapacity);
    ext.push(in.data(), in.data(), 100);  // full: nothing fits, nothing breaks
    EXPECT_EQ(ext.writeIndex(), ExternalInputFifo::kCapacity);
    float left[kBlockSize], right[kBlockSize];
    int blocks = 0;
    // The limit ends the loop should the FIFO never go idle. The push of 20000 filled it, so
    // kCapacity is at most 20000 and the expected count at most 20000 / 44 + 1 = 455, well below
    // 1000.
    while (ext.active() && blocks < 1000) {
        ext.readBlock(left, right);
        ++blocks;
    }
    // Reading runs to the end of the buffer, then the FIFO goes idle until the next push.
    EXPECT_EQ(blocks, ExternalInputFifo::kCapacity / kBlockSize + 1);
    EXPECT_EQ(ext.readIndex(), 0);
    ext.push(in.data(), nullptr, -3);
    // A push with a negative count stores nothing, yet it still wakes the FIFO.
    EXPECT_TRUE(ext.active());
    EXPECT_EQ(ext.writeIndex(), 0);
}

}  // namespace
}  // namespace ostinar
