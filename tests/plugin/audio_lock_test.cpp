// Silence while the process lock is held or the sample rate is being changed,
// notes kept for the first callback after the lock, an accumulating process
// that adds nothing, and a render thread running beside lock takers (run this
// file in the thread-sanitizer build too).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "midi_object_rig.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar::test {
namespace {

class AudioLock : public PluginObjectRig {
protected:
    void SetUp() override {
        PluginObjectRig::SetUp();
        plugin->setParameter(699, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
        plugin->setParameter(660, static_cast<float>(outputJack("OUT_OSC1_SAW")));
        plugin->setParameter(0, 0.0f);
        plugin->setParameter(5, 1.0f);
        plugin->setParameter(6, 1.0f);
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
        ProcessLockGuard lock(*plugin);
        send({{0, 0x90, 69, 100}});
        for (int i = 0; i < 20; ++i) EXPECT_EQ(peak(512, false, 0.7f), 0.0f);
    }
    peak(512);
    EXPECT_GT(peak(512), 0.05f);
    {
        ProcessLockGuard lock(*plugin);
        EXPECT_EQ(peak(512, false, 0.7f), 0.0f);
    }
}

TEST_F(AudioLock, AccumulatingProcessAddsNothingWhileLockedOrReconfiguring) {
    send({{0, 0x90, 69, 100}});
    peak(4096);
    EXPECT_GT(peak(512, true, 0.25f), 0.3f);
    {
        ProcessLockGuard lock(*plugin);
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
            ProcessLockGuard lock(*plugin);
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

}  // namespace
}  // namespace ostinar::test
