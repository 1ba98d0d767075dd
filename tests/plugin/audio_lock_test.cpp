// Silence while the render is held off or the sample rate is being changed,
// notes kept for the first callback after the hold, an accumulating process
// that adds nothing, a render thread running beside holders, and a render that
// keeps completing blocks while a writer is stuck in the writers' order (run
// this file in the thread-sanitizer build too).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi_object_rig.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::test {
namespace {

class AudioLock : public PluginObjectRig {
protected:
    void SetUp() override {
        PluginObjectRig::SetUp();
        plugin->setParameter(param::IN_TRIGG_ADSR_VCA1, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
        plugin->setParameter(param::INPUT_VCA1, static_cast<float>(outputJack("OUT_OSC1_SAW")));
        plugin->setParameter(param::TEMPS_ATTAQUE_VCA1, 0.0f);
        plugin->setParameter(param::NIVEAU_SUSTAIN_VCA1, 1.0f);
        plugin->setParameter(param::VOLUME_VCA1, 1.0f);
    }
    // Peak magnitude of one callback of `frames` frames, both channels.
    float peak(int frames, bool accumulate = false, float prefill = 0.0f) {
        std::vector<float> left(static_cast<std::size_t>(frames), prefill), right(left);
        float* outputs[2] = {left.data(), right.data()};
        if (accumulate) {
            plugin->process(nullptr, outputs, frames);
        } else {
            plugin->processReplacing(nullptr, outputs, frames);
        }
        float p = 0.0f;
        for (std::size_t i = 0; i < left.size(); ++i)
            p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
        return p;
    }
};

TEST_F(AudioLock, SilentWhileLockedAndQueuedNotesPlayAfterTheRelease) {
    {
        RenderHold lock(plugin->renderGate());
        send({{0, 0x90, 69, 100}});
        for (int i = 0; i < 20; ++i) EXPECT_EQ(peak(512, false, 0.7f), 0.0f);
    }
    peak(512);
    EXPECT_GT(peak(512), 0.05f);
    {
        RenderHold lock(plugin->renderGate());
        EXPECT_EQ(peak(512, false, 0.7f), 0.0f);
    }
}

TEST_F(AudioLock, AccumulatingProcessAddsNothingWhileLockedOrReconfiguring) {
    send({{0, 0x90, 69, 100}});
    peak(4096);
    EXPECT_GT(peak(512, true, 0.25f), 0.3f);
    {
        RenderHold lock(plugin->renderGate());
        EXPECT_EQ(peak(512, true, 0.25f), 0.25f);
    }
    plugin->reconfiguring.store(1);
    EXPECT_EQ(peak(512, true, 0.25f), 0.25f);
    EXPECT_EQ(peak(512, false, 0.25f), 0.0f);
    plugin->reconfiguring.store(0);
    EXPECT_GT(peak(512), 0.05f);
}

TEST_F(AudioLock, RenderBesideLockTakersOutputsSilenceWhileTheyHoldIt) {
    send({{0, 0x90, 69, 100}});
    std::atomic<bool> stop{false};
    std::atomic<int> lockedBlocks{0}, loudLockedBlocks{0}, blocks{0};
    // Odd while a hold is under way: it goes up after the lock is taken and
    // again before it is released, so an unchanged odd value around a render
    // means one hold covered it all.
    std::atomic<int> holdPhase{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop.load()) {
            const int noteEvery = 50;
            if (blocks.load() % noteEvery == 0)
                send({{10, 0x90, 60, 100}, {200, 0x80, 60, 0}, {100, 0xE0, 0, 64}});
            const int phaseBefore = holdPhase.load();
            plugin->processReplacing(nullptr, outputs, 256);
            const int phaseAfter = holdPhase.load();
            ++blocks;
            if (phaseBefore == phaseAfter && phaseBefore % 2 == 1) {
                ++lockedBlocks;
                for (float v : left)
                    if (v != 0.0f) {
                        ++loudLockedBlocks;
                        break;
                    }
            }
        }
    });
    for (int i = 0; i < 20; ++i) {
        {
            RenderHold lock(plugin->renderGate());
            ++holdPhase;
            // What a preset load does under the lock: parameters into the engine.
            for (ParameterId id = 0; id < 40; ++id) plugin->setParameter(id, plugin->getParameter(id));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++holdPhase;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(lockedBlocks.load(), 0);
    EXPECT_EQ(loudLockedBlocks.load(), 0);
}

TEST_F(AudioLock, BlocksKeepCompletingWhileAWriterIsStuckInTheOrderAndItsMidiPlaysOnceItLetsGo) {
    using Clock = std::chrono::steady_clock;
    EXPECT_EQ(peak(4096), 0.0f);
    std::unique_lock<std::mutex> stuckWriter(plugin->applier->writersLock());
    std::atomic<bool> writerStuck{true}, stop{false};
    std::atomic<int> blocksWhileStuck{0};
    std::atomic<long> worstMicros{0};
    std::atomic<float> loudestWhileStuck{0.0f}, loudestAfter{0.0f};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        send({{0, 0x90, 69, 100}, {0, 0xE0, 0, 70}});
        while (!stop.load()) {
            const bool stuckBefore = writerStuck.load();
            const auto start = Clock::now();
            plugin->processReplacing(nullptr, outputs, 256);
            // The writer lets go only after the flag drops: a block that saw it up on both sides
            // ran entirely while the writer was stuck.
            const bool stuck = stuckBefore && writerStuck.load();
            const long micros = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
            float p = 0.0f;
            for (float v : left) p = std::max(p, std::fabs(v));
            if (stuck) {
                ++blocksWhileStuck;
                worstMicros.store(std::max(worstMicros.load(), micros));
                loudestWhileStuck.store(std::max(loudestWhileStuck.load(), p));
            } else if (!stuckBefore) {
                loudestAfter.store(std::max(loudestAfter.load(), p));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    writerStuck.store(false);
    stuckWriter.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.store(true);
    audio.join();
    // A render waiting for the writer would have finished one block in the 400 ms.
    EXPECT_GE(blocksWhileStuck.load(), 10);
    EXPECT_LT(worstMicros.load(), 200000);
    // The note waited, parked, for the order and sounds once the writer lets go.
    EXPECT_EQ(loudestWhileStuck.load(), 0.0f);
    EXPECT_GT(loudestAfter.load(), 0.05f);
}

}  // namespace
}  // namespace ostinar::test
