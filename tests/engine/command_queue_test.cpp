// Commands from writers reach the engine through its queue: in order, at the start of the next
// block, never making the render wait. The render gate between the render and writers that hold
// it off, and the read-outs the editor takes while the render runs. Run this file in the
// thread-sanitizer build too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/command_queue.h"
#include "engine/engine_readouts.h"
#include "engine/render_gate.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

using Clock = std::chrono::steady_clock;

// A master level command: the engine's master gain tells which one was applied last.
EngineCommand masterLevel(float db) {
    ModuleMessage m{};
    m.level = db;
    return EngineCommand::dispatch(m, ModuleCode::Master);
}

float gainOf(float db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// Renders one block as the plug-in's audio callback does.
bool renderOneBlock(SynthEngine& e) {
    RenderScope scope(e.renderGate());
    if (!scope.rendering()) return false;
    float left[kBlockSize], right[kBlockSize];
    int32_t frames = kBlockSize, more = 0;
    e.pullReplacing(left, right, frames, more);
    return true;
}

TEST(RenderGate, AHolderWaitsForTheRenderUnderWayAndARenderNeverStartsWhileHeld) {
    RenderGate gate;
    ASSERT_TRUE(gate.tryEnterRender());
    std::atomic<bool> taken{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        RenderHold hold(gate);
        taken.store(true);
        while (!release.load()) std::this_thread::yield();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken.load());  // the block under way is not cut short
    gate.leaveRender();
    while (!taken.load()) std::this_thread::yield();
    EXPECT_FALSE(gate.tryEnterRender());  // held: the audio side backs out at once
    release.store(true);
    holder.join();
    EXPECT_TRUE(gate.tryEnterRender());
    // A second render (a host overlapping its callbacks) never shares the engine with the first.
    EXPECT_FALSE(gate.tryEnterRender());
    gate.leaveRender();
    EXPECT_TRUE(gate.tryEnterRender());
    gate.leaveRender();
}

TEST(CommandQueue, AFullQueueTakesNothingMoreAndDrainsOldestFirst) {
    CommandQueue q;
    for (std::size_t i = 0; i < CommandQueue::kCapacity; ++i)
        ASSERT_TRUE(q.tryPush(EngineCommand::unplug(static_cast<int32_t>(i))));
    EXPECT_FALSE(q.tryPush(EngineCommand::unplug(-1)));
    int32_t next = 0;
    bool inOrder = true;
    EXPECT_EQ(q.drain([&](EngineCommand& c) { inOrder = inOrder && c.in == next++; }),
              CommandQueue::kCapacity);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(q.tryPush(EngineCommand::unplug(7)));
}

TEST(EngineCommands, PostedChangesWaitForTheNextBlockWhileConnectionsAnswerAtOnce) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_TRUE(renderOneBlock(e));  // the render runs: posts queue for it
    const float before = e.masterGain;
    e.post(masterLevel(-6.0f));
    e.post(masterLevel(-12.0f));
    e.post(EngineCommand::connect(5, 0));
    EXPECT_EQ(e.masterGain, before);
    EXPECT_EQ(e.inputToOutput[0], kNoJack);
    EXPECT_EQ(e.getInputConnection(0), 5);
    ASSERT_TRUE(renderOneBlock(e));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-12.0f));
    EXPECT_EQ(e.inputToOutput[0], 5);
    // A connect into an input that holds a cable is refused, in the answer as in the engine.
    e.post(EngineCommand::connect(6, 0));
    EXPECT_EQ(e.getInputConnection(0), 5);
    e.post(EngineCommand::unplug(0));
    EXPECT_EQ(e.getInputConnection(0), kNoJack);
    ASSERT_TRUE(renderOneBlock(e));
    EXPECT_EQ(e.inputToOutput[0], kNoJack);
}

TEST(EngineCommands, ChangesApplyAtOnceWhileTheRenderIsHeldOffOrHasNeverRun) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    e.post(masterLevel(-3.0f));  // nothing has rendered yet
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-3.0f));
    ASSERT_TRUE(renderOneBlock(e));
    {
        RenderHold hold(e.renderGate());
        e.post(masterLevel(-9.0f));
        EXPECT_FLOAT_EQ(e.masterGain, gainOf(-9.0f));
        EXPECT_FALSE(renderOneBlock(e));
    }
    // A rate change may allocate: it is applied by the writer even while the render runs.
    ModuleMessage rate{};
    rate.sampleRate = 48000.0f;
    e.post(EngineCommand::dispatch(rate, ModuleCode::SampleRate));
    EXPECT_EQ(e.sampleRate, 48000.0f);
}

// Renders one block on a thread of its own, so the caller is not the render's thread.
bool renderOneBlockElsewhere(SynthEngine& e) {
    bool rendered = false;
    std::thread audio([&] { rendered = renderOneBlock(e); });
    audio.join();
    return rendered;
}

TEST(EngineCommands, AWriterFacingAFullQueueWaitsForTheRenderAndLosesNothing) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_TRUE(renderOneBlockElsewhere(e));
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            if (renderOneBlock(e)) ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int commands = 3 * static_cast<int>(CommandQueue::kCapacity);
    for (int i = 0; i < commands; ++i) e.post(masterLevel(-0.01f * static_cast<float>(i)));
    const long blocksWhilePosting = blocks.load();
    stop.store(true);
    audio.join();
    ASSERT_TRUE(renderOneBlock(e));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-0.01f * static_cast<float>(commands - 1)));
    // More commands than the queue holds: the writer went on only as the render emptied it. One
    // block is all a heavily loaded machine guarantees: a render stalled past the writer's patience
    // counts as stopped, and the writer then applies the rest itself, losing nothing either way.
    EXPECT_GE(blocksWhilePosting, 1);
}

TEST(EngineCommands, ARenderThatStoppedIsWaitedForOnceThenTheWriterAppliesTheQueueItself) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_TRUE(renderOneBlockElsewhere(e));
    const int commands = static_cast<int>(CommandQueue::kCapacity) + 10;
    const auto postBatch = [&](float offsetDb) {
        const auto start = Clock::now();
        for (int i = 0; i < commands; ++i) e.post(masterLevel(offsetDb - 0.01f * static_cast<float>(i)));
        return Clock::now() - start;
    };
    const auto first = postBatch(0.0f);
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-0.01f * static_cast<float>(commands - 1)));
    EXPECT_LT(first, std::chrono::seconds(5));
    // Known to have stopped: no second wait.
    const auto second = postBatch(-20.0f);
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-20.0f - 0.01f * static_cast<float>(commands - 1)));
    EXPECT_LT(second, first);
    // A render that comes back takes the queue again.
    ASSERT_TRUE(renderOneBlockElsewhere(e));
    e.post(masterLevel(-1.0f));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-20.0f - 0.01f * static_cast<float>(commands - 1)));
    ASSERT_TRUE(renderOneBlockElsewhere(e));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-1.0f));
}

TEST(EngineCommands, AWriterOnTheRendersOwnThreadAppliesAFullQueueAtOnceAndLosesNothing) {
    // A host's call between two callbacks: no block can come while it waits.
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_TRUE(renderOneBlock(e));
    const int queued = static_cast<int>(CommandQueue::kCapacity);
    const int commands = queued + 10;
    for (int i = 0; i < commands; ++i) e.post(masterLevel(-0.01f * static_cast<float>(i)));
    // The full queue and the command that found it full were applied at once; the render is not
    // taken for stopped, so what came after waits in the queue for its next block.
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-0.01f * static_cast<float>(queued)));
    ASSERT_TRUE(renderOneBlock(e));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-0.01f * static_cast<float>(commands - 1)));
    // Later changes queue for the next block as before.
    e.post(masterLevel(-1.0f));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-0.01f * static_cast<float>(commands - 1)));
    ASSERT_TRUE(renderOneBlock(e));
    EXPECT_FLOAT_EQ(e.masterGain, gainOf(-1.0f));
}

TEST(EngineReadouts, AFormantBandIsNeverReadHalfPublished) {
    EngineReadouts readouts;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        EngineReadouts::FormantBand bands[EngineReadouts::kFormantBands];
        for (int i = 1; !stop.load(); ++i) {
            for (auto& b : bands) b = {float(i), float(i), float(i)};
            readouts.setFormantBands(bands);
        }
    });
    int torn = 0;
    for (int n = 0; n < 20000; ++n) {
        const EngineReadouts::FormantBand b = readouts.formantBand(n % EngineReadouts::kFormantBands);
        if (b.frequency != b.gain || b.gain != b.width) ++torn;
    }
    stop.store(true);
    owner.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace ostinar
